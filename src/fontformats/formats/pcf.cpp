// X11's Portable Compiled Format (read only): a table of contents, then
// tables of which three are read: the metrics, the bitmaps and the encodings
// (and the properties, for the charset). Glyphs are numbered by their code,
// (byte1 << 8) | byte2, as BDF numbers them; each glyph is placed in the cell
// of the font's bounding box (the union of the glyphs' boxes), as a BDF of
// it is read.
#include <algorithm>
#include <cstring>

#include "fontformats/formats_internal.h"

namespace {

// The functions below take plain PCF bytes from the first byte on; none of them unpacks gzip,
// though a name ending in .pcf.gz is listed here.
constexpr const char* PCF_EXTENSIONS[] = {".pcf", ".pcf.gz", nullptr};

constexpr uint8_t PCF_MAGIC[] = {0x01, 'f', 'c', 'p'};
// Four 32-bit words: type, format, size and offset, in the order of Table's fields.
constexpr size_t TOC_ENTRY_BYTES = 16;
constexpr size_t MAX_TABLES = 64;  // far more than the nine types

// Each table type is a single bit, but open_table compares the whole word, so these are used as
// plain identifiers and not as a mask.
constexpr uint32_t PCF_PROPERTIES = 1u << 0;
constexpr uint32_t PCF_ACCELERATORS = 1u << 1;
constexpr uint32_t PCF_BDF_ACCELERATORS = 1u << 8;
// The accelerators' flags before the font's ascent and descent.
constexpr size_t ACCELERATOR_FLAG_BYTES = 8;
constexpr uint32_t PCF_METRICS = 1u << 2;
constexpr uint32_t PCF_BITMAPS = 1u << 3;
constexpr uint32_t PCF_BDF_ENCODINGS = 1u << 5;

// A table's format word.
constexpr uint32_t GLYPH_PAD_MASK = 3u;
constexpr uint32_t BYTE_ORDER_MSB = 1u << 2;
constexpr uint32_t BIT_ORDER_MSB = 1u << 3;
// The field is a power of two: 0, 1, 2 and 3 stand for units of 1, 2, 4 and 8 bytes.
constexpr uint32_t SCAN_UNIT_SHIFT = 4, SCAN_UNIT_MASK = 3u;
constexpr uint32_t COMPRESSED_METRICS = 0x100;
// A compressed metric is an unsigned byte with this added: 0x80 is 0, 0x7F is -1, 0x88 is 8, so
// the range is -128 to 127.
constexpr int COMPRESSED_BIAS = 0x80;
constexpr size_t COMPRESSED_METRIC_BYTES = 5;
constexpr size_t METRIC_BYTES = 12;
// The bitmaps table states its data size once for each of the four row paddings; the format word's
// pad bits pick the one that applies.
constexpr size_t BITMAP_SIZES = 4;
// Marks an empty slot in the encodings table, and also a font without a default character.
constexpr uint16_t NO_GLYPH = 0xFFFF;
constexpr int BYTE_BITS = 8;
constexpr const char* REGISTRY = "CHARSET_REGISTRY";
constexpr const char* UNICODE_REGISTRY = "ISO10646";
constexpr const char* FONT_NAME = "FONT";
constexpr const char* NOT_LISTED = "RESOLUTION";
constexpr const char* DEFAULT_CHAR = "DEFAULT_CHAR";
constexpr const char* FONT_ASCENT = "FONT_ASCENT";
constexpr const char* FONT_DESCENT = "FONT_DESCENT";

// The field order matters: table_of_contents fills a Table by position, from the words of a
// contents entry.
struct Table {
    uint32_t type = 0, format = 0, size = 0, offset = 0;
};

// A glyph's box: bearings from the origin, width, and rows above and below the baseline.
struct Metric {
    int left = 0, right = 0, ascent = 0, descent = 0;
};

// Reads one table's words in its byte order; any read past its end sets `bad`.
struct Cursor {
    // Must stay the first member: the readers build a cursor as Cursor{in} and let open_table set
    // the rest.
    FmIn in;
    size_t at = 0, end = 0;
    bool msb = false;
    // Stays set once set, and later reads then return 0 without moving, so a caller may read a run
    // of words and test it once afterwards. It must do so before trusting them, since 0 is also a
    // valid value.
    bool bad = false;
    // The test of at > end comes first because end - at is unsigned and would wrap. That case does
    // arise: a table of fewer than 4 bytes starts past its end, and callers also move `at` by
    // hand.
    bool need(size_t n) {
        if (bad || at > end || n > end - at) bad = true;
        return !bad;
    }
    uint32_t u32() {
        if (!need(4)) return 0;
        const uint8_t* p = in.data() + at;
        at += 4;
        return msb ? static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                         static_cast<uint32_t>(p[2]) << 8 | p[3]
                   : static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
                         static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
    uint16_t u16() {
        if (!need(2)) return 0;
        const uint8_t* p = in.data() + at;
        at += 2;
        return static_cast<uint16_t>(msb ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
    }
    // Through int16_t to get the sign: 0xFFFE is read as -2, not 65534.
    int s16() { return static_cast<int16_t>(u16()); }
    uint8_t u8() {
        if (!need(1)) return 0;
        return in[at++];
    }
};

// The contents and the format words are little-endian whatever byte order a table's body uses.
// There is no bounds check here: the caller must know that four bytes follow `at`.
uint32_t le32(const FmIn& in, size_t at) {
    return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
           static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

bool table_of_contents(const FmIn& in, std::vector<Table>* tables, std::string* error) {
    if (in.size() < sizeof PCF_MAGIC + 4) {
        *error = "byte 0: PCF header cut short";
        return false;
    }
    uint32_t count = le32(in, 4);
    // The entries follow 8 bytes of magic and count, so 3 tables need 8 + 3 * 16 = 56 bytes. This
    // check is what lets the loop below call le32 unchecked.
    if (count > MAX_TABLES || 8 + count * TOC_ENTRY_BYTES > in.size()) {
        *error = fm_format("byte 4: %u tables do not fit the file", count);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        size_t at = 8 + i * TOC_ENTRY_BYTES;
        Table t{le32(in, at), le32(in, at + 4), le32(in, at + 8), le32(in, at + 12)};
        // At least 4 bytes must follow the offset, because open_table reads the format word there
        // without a check of its own.
        if (t.offset > in.size() || in.size() - t.offset < 4) {
            *error = fm_at_byte(at) + fm_format(": table %u lies outside the file", i);
            return false;
        }
        // The compilers' sizes may run past the end: a table ends there at the latest.
        t.size = std::min<uint32_t>(t.size, static_cast<uint32_t>(in.size() - t.offset));
        tables->push_back(t);
    }
    return true;
}

// A cursor at the start of the table of `type`, past its format word.
bool open_table(const FmIn& in, const std::vector<Table>& tables, uint32_t type, const char* what, Cursor* cursor,
                uint32_t* format, std::string* error) {
    // The first table of a type wins if it is listed twice. The format is taken from the table
    // itself, not from its contents entry, and decides the byte order of all later reads through
    // the cursor.
    for (const Table& t : tables)
        if (t.type == type) {
            *format = le32(in, t.offset);
            cursor->at = t.offset + 4;
            cursor->end = static_cast<size_t>(t.offset) + t.size;
            cursor->msb = (*format & BYTE_ORDER_MSB) != 0;
            return true;
        }
    *error = std::string("no ") + what + " table";
    return false;
}

// Gives one Metric per glyph in file order; that index is the glyph number which read_codes looks
// up and by which read_bitmaps pairs offsets, boxes and codes.
bool read_metrics(const FmIn& in, const std::vector<Table>& tables, std::vector<Metric>* metrics,
                  std::string* error) {
    Cursor c{in};
    uint32_t format = 0;
    if (!open_table(in, tables, PCF_METRICS, "metrics", &c, &format, error)) return false;
    bool compressed = (format & COMPRESSED_METRICS) != 0;
    // The count itself is narrower in the compressed form: 16 bits instead of 32.
    size_t count = compressed ? c.u16() : c.u32();
    size_t each = compressed ? COMPRESSED_METRIC_BYTES : METRIC_BYTES;
    // Dividing the room left, rather than multiplying the count, keeps a huge count from
    // overflowing. It has to pass before the resize, so memory is bounded by the table's size.
    if (c.bad || count > (c.end - c.at) / each || !fm_glyph_count_ok(count, error)) {
        *error = fm_at_byte(c.at) + fm_format(": %zu glyph metrics do not fit their table", count);
        return false;
    }
    metrics->resize(count);
    for (size_t g = 0; g < count; ++g) {
        Metric& m = (*metrics)[g];
        if (compressed) {
            m.left = c.u8() - COMPRESSED_BIAS;
            m.right = c.u8() - COMPRESSED_BIAS;
            // The advance is not kept but must be read, or ascent and descent would come from the
            // wrong bytes.
            c.u8();  // the advance
            m.ascent = c.u8() - COMPRESSED_BIAS;
            m.descent = c.u8() - COMPRESSED_BIAS;
        } else {
            m.left = c.s16();
            m.right = c.s16();
            c.s16();
            m.ascent = c.s16();
            m.descent = c.s16();
            c.u16();  // attributes
        }
        // Many glyphs may share one bitmap: each is held to the largest cell
        // read before its bits are touched, so reading costs what the file's size does.
        if (m.right - m.left > FM_MAX_CELL || m.ascent + m.descent > FM_MAX_CELL) {
            *error = fm_glyph_number(g) + fm_format(": bitmap of %dx%d dots, larger than the %dx%d of any cell read",
                                                    m.right - m.left, m.ascent + m.descent, FM_MAX_CELL, FM_MAX_CELL);
            return false;
        }
    }
    return true;
}

// Each glyph's code from the encodings table (-1 for none).
bool read_codes(const FmIn& in, const std::vector<Table>& tables, size_t glyphs, std::vector<long>* codes,
                uint16_t* default_char, std::string* error) {
    Cursor c{in};
    uint32_t format = 0;
    if (!open_table(in, tables, PCF_BDF_ENCODINGS, "encodings", &c, &format, error)) return false;
    // The declarators are initialised from left to right, which is the file's order: the byte2
    // range comes before the byte1 range.
    int min2 = c.s16(), max2 = c.s16(), min1 = c.s16(), max1 = c.s16();
    *default_char = c.u16();
    // Reads past the end give zeros, which would pass as the range 0 to 0, hence the test of
    // c.bad. Limits of 0 to 0xFF keep a code within 16 bits and the loops within 65536 slots.
    if (c.bad || min2 > max2 || min1 > max1 || min2 < 0 || max2 > 0xFF || min1 < 0 || max1 > 0xFF) {
        *error = fm_at_byte(c.at) + ": bad encoding ranges";
        return false;
    }
    codes->assign(glyphs, -1);
    // One slot for each pair, byte2 running fastest, including pairs without a glyph: those hold
    // NO_GLYPH and still take two bytes.
    for (int b1 = min1; b1 <= max1; ++b1)
        for (int b2 = min2; b2 <= max2; ++b2) {
            uint16_t glyph = c.u16();
            // Tested before the slot is used, since a failed read returns 0 and that would name
            // the first glyph.
            if (c.bad) {
                *error = fm_at_byte(c.at) + ": encodings table cut short";
                return false;
            }
            // A glyph reached from several codes keeps the first, which is the lowest. Byte1 0x01
            // and byte2 0x41 give 0x0141. Slots naming a glyph beyond the metrics are passed over.
            if (glyph != NO_GLYPH && glyph < glyphs && (*codes)[glyph] < 0) (*codes)[glyph] = b1 << BYTE_BITS | b2;
        }
    return true;
}

// The bits of a byte in the other order.
uint8_t reversed(uint8_t b) {
    uint8_t r = 0;
    // Bit i goes to bit 7 - i: 0x01 becomes 0x80 and 0xC0 becomes 0x03.
    for (int i = 0; i < BYTE_BITS; ++i)
        if (b & (1 << i)) r = static_cast<uint8_t>(r | (0x80 >> i));
    return r;
}

// One glyph's rows into its place in the cell, bit 7 the leftmost dot.
void place_glyph(const uint8_t* bits, size_t row_bytes, uint32_t format, const Metric& m, const Metric& box,
                 FmGlyph* glyph) {
    // Dots are added with OR, so the glyph must come in blank. The caller has already checked that
    // all rows of the bitmap lie inside the data.
    size_t unit = size_t{1} << ((format >> SCAN_UNIT_SHIFT) & SCAN_UNIT_MASK);
    // When byte and bit order disagree, the bytes of each scan unit are stored back to front: with
    // 4-byte units, 00 00 00 3C must become 3C 00 00 00 to put the leftmost dots first. If both
    // are least significant first, the bytes are in place and just the bits need turning.
    bool swap = ((format & BYTE_ORDER_MSB) != 0) != ((format & BIT_ORDER_MSB) != 0) && unit > 1;
    bool invert = (format & BIT_ORDER_MSB) == 0;
    int height = m.ascent + m.descent, width = m.right - m.left;
    // Aligns baselines and origins: in a box with ascent 14, a glyph with ascent 10 starts at row
    // 4; in a box whose left is -1, a glyph with left 0 starts at column 1.
    int row0 = box.ascent - m.ascent, col0 = m.left - box.left;
    // A copy to reorder in, since the input is const and several glyphs may point at the same
    // bits.
    std::vector<uint8_t> row(row_bytes);
    // Only the rows that land in the model's cell are read.
    const int first = std::max(0, -row0), last = std::min(height, FM_MAX_HEIGHT - row0);
    for (int r = first; r < last; ++r) {
        std::memcpy(row.data(), bits + static_cast<size_t>(r) * row_bytes, row_bytes);
        if (swap)
            for (size_t u = 0; u + unit <= row_bytes; u += unit) std::reverse(row.begin() + static_cast<long>(u),
                                                                              row.begin() + static_cast<long>(u + unit));
        if (invert)
            for (uint8_t& b : row) b = reversed(b);
        int y = row0 + r;
        if (y < 0 || y >= FM_MAX_HEIGHT) continue;
        // Clips to the 8 columns a row byte has. This keeps cx within 0 to 7, as the shift below
        // needs; dots further right are dropped, which happens when any_cell lets in a wider box.
        for (int x = std::max(0, -col0); x < std::min(width, FM_CELL - col0); ++x) {
            int cx = col0 + x;
            if (row[static_cast<size_t>(x / BYTE_BITS)] & (0x80 >> (x % BYTE_BITS)))
                glyph->rows[y] = static_cast<uint8_t>(glyph->rows[y] | (0x80 >> cx));
        }
    }
}

// The union of the glyphs' boxes.
Metric font_box(const std::vector<Metric>& metrics) {
    Metric box{0, 0, 0, 0};
    bool first = true;
    for (const Metric& m : metrics) {
        // Glyphs without dots, such as a space of zero width, have no say in the box. If all are
        // like that, the box stays 0x0.
        if (m.right - m.left <= 0 || m.ascent + m.descent <= 0) continue;
        // Starts from the first real glyph and not from zeros: if every glyph has left 1, the box
        // begins at 1 and no empty column is added.
        if (first) box = m;
        box.left = std::min(box.left, m.left);
        box.right = std::max(box.right, m.right);
        box.ascent = std::max(box.ascent, m.ascent);
        box.descent = std::max(box.descent, m.descent);
        first = false;
    }
    return box;
}

// After the count come one offset per glyph, four data sizes, then the data that the offsets count
// from. Needs metrics and codes of equal length, and the box from font_box over the same metrics.
bool read_bitmaps(const FmIn& in, const std::vector<Table>& tables, const std::vector<Metric>& metrics,
                  const std::vector<long>& codes, const Metric& box, FmFont* font, std::string* error) {
    Cursor c{in};
    uint32_t format = 0;
    if (!open_table(in, tables, PCF_BITMAPS, "bitmaps", &c, &format, error)) return false;
    size_t count = c.u32();
    // Checked before the offsets vector is allocated, so a false count cannot ask for more than
    // the table holds.
    if (c.bad || count != metrics.size() || count > (c.end - c.at) / 4) {
        *error = fm_at_byte(c.at) + fm_format(": %zu bitmaps for %zu glyph metrics", count, metrics.size());
        return false;
    }
    std::vector<uint32_t> offsets(count);
    for (uint32_t& o : offsets) o = c.u32();
    uint32_t sizes[BITMAP_SIZES];
    for (uint32_t& s : sizes) s = c.u32();
    uint32_t pad = format & GLYPH_PAD_MASK;
    size_t data = c.at, data_size = sizes[pad];
    if (c.bad || data_size > c.end - data) {
        *error = fm_at_byte(data) + ": bitmap data cut short";
        return false;
    }
    size_t pad_bytes = size_t{1} << pad;
    for (size_t g = 0; g < count; ++g) {
        const Metric& m = metrics[g];
        int width = m.right - m.left, height = m.ascent + m.descent;
        // Rows are rounded up to the padding: 10 dots take 2 bytes when padded to 1, and 4 bytes
        // when padded to 4. A width of zero or less has to be caught first, as the cast would turn
        // a negative one into a huge number.
        size_t row_bytes = width > 0 ? (static_cast<size_t>(width) + BYTE_BITS * pad_bytes - 1) / (BYTE_BITS * pad_bytes) * pad_bytes : 0;
        size_t bytes = height > 0 ? row_bytes * static_cast<size_t>(height) : 0;
        // Comparing the offset first keeps the subtraction from wrapping. Glyphs without dots are
        // held to the offset check too.
        if (offsets[g] > data_size || bytes > data_size - offsets[g]) {
            *error = fm_glyph_number(g) + ": bitmap outside the bitmap data";
            return false;
        }
        FmGlyph glyph;
        if (bytes > 0) place_glyph(in.data() + data + offsets[g], row_bytes, format, m, box, &glyph);
        // A glyph without a code is kept apart and gets its position in the file as its number,
        // which may equal a real code in font->glyphs.
        if (codes[g] < 0) {
            glyph.number = static_cast<uint32_t>(g);
            font->unnumbered.push_back(glyph);
            continue;
        }
        glyph.number = static_cast<uint32_t>(codes[g]);
        font->glyphs.push_back(glyph);
    }
    return true;
}

// The properties table as a BDF lists it: in the file's order, FONT first,
// without RESOLUTION (the compiler's own); no table, or a damaged one, is no
// properties.
void read_properties(const FmIn& in, const std::vector<Table>& tables, std::vector<FmProperty>* out) {
    Cursor c{in};
    uint32_t format = 0;
    std::string ignored;
    if (!open_table(in, tables, PCF_PROPERTIES, "properties", &c, &format, &ignored)) return;
    size_t count = c.u32();
    // A property takes 9 bytes: name offset, one flag byte, value. Nothing is put in `out` until
    // all the checks have passed, so a damaged table leaves it untouched.
    if (c.bad || count > (c.end - c.at) / 9) return;
    struct Property {
        uint32_t name;
        bool is_string;
        uint32_t value;
    };
    std::vector<Property> properties(count);
    for (Property& p : properties) {
        p.name = c.u32();
        p.is_string = c.u8() != 0;
        p.value = c.u32();
    }
    // Since 9 * count and count leave the same remainder by 4, count alone gives the padding: 3
    // properties take 27 bytes and 1 more makes 28.
    if (count % 4) c.at += 4 - count % 4;  // padded to a word
    size_t strings_size = c.u32();
    if (c.bad || strings_size > c.end - c.at) return;
    const char* strings = reinterpret_cast<const char*>(in.data() + c.at);
    // An offset past the strings gives an empty string, so a property with such a name is dropped
    // below. strnlen stops at the end of the strings if the last one has no terminator.
    auto string_at = [&](uint32_t offset) {
        if (offset >= strings_size) return std::string();
        const char* s = strings + offset;
        return std::string(s, strnlen(s, strings_size - offset));
    };
    for (const Property& p : properties) {
        FmProperty property{string_at(p.name), p.is_string ? string_at(p.value)
                                                           : std::to_string(static_cast<int32_t>(p.value)),
                            p.is_string};
        if (property.name == NOT_LISTED || property.name.empty()) continue;
        if (property.name == FONT_NAME)
            out->insert(out->begin(), std::move(property));
        else
            out->push_back(std::move(property));
    }
}

// The font's ascent and descent from its accelerators; false without them.
bool read_ascent(const FmIn& in, const std::vector<Table>& tables, int* ascent, int* descent) {
    Cursor c{in};
    uint32_t format = 0;
    std::string ignored;
    // The BDF accelerators are preferred, and the plain ones are used when that table is absent.
    // If it is present but too short, the result is false, with no second try.
    if (!open_table(in, tables, PCF_BDF_ACCELERATORS, "accelerators", &c, &format, &ignored) &&
        !open_table(in, tables, PCF_ACCELERATORS, "accelerators", &c, &format, &ignored))
        return false;
    // May step past the end of a short table; the next read then sets `bad`.
    c.at += ACCELERATOR_FLAG_BYTES;
    *ascent = static_cast<int32_t>(c.u32());
    *descent = static_cast<int32_t>(c.u32());
    return !c.bad;
}

// What the compiler took out of the properties into its tables, put back as
// a BDF has them: DEFAULT_CHAR, FONT_DESCENT, FONT_ASCENT.
void add_compiled_properties(const FmIn& in, const std::vector<Table>& tables, uint16_t default_char, FmFont* font) {
    // A property the file does list wins over the compiled value, so none appears twice through
    // this.
    auto add = [&](const char* name, long value) {
        for (const FmProperty& p : font->properties)
            if (p.name == name) return;
        font->properties.push_back({name, std::to_string(value), false});
    };
    // A font with no properties stays without them, instead of gaining a list of just these three.
    if (font->properties.empty()) return;
    if (default_char != NO_GLYPH) add(DEFAULT_CHAR, default_char);
    int ascent = 0, descent = 0;
    if (read_ascent(in, tables, &ascent, &descent)) {
        add(FONT_DESCENT, descent);
        add(FONT_ASCENT, ascent);
    }
}

// Whether CHARSET_REGISTRY is ISO10646.
bool unicode_registry(const std::vector<FmProperty>& properties) {
    // The first string property of that name decides, and the comparison is exact, including case.
    for (const FmProperty& p : properties)
        if (p.is_string && p.name == REGISTRY) return p.value == UNICODE_REGISTRY;
    return false;
}


bool detect_pcf(const uint8_t* data, size_t size) {
    return size >= sizeof PCF_MAGIC && std::memcmp(data, PCF_MAGIC, sizeof PCF_MAGIC) == 0;
}

// The order is fixed by what each step needs: the metrics give the glyph count for the codes and
// the box for the bitmaps, and the properties must be read before the compiled ones are added and
// the registry is looked up.
bool read_pcf(const FmIn& in, const FmReadOptions& options, FmFont* font, std::string* error) {
    std::vector<Table> tables;
    std::vector<Metric> metrics;
    std::vector<long> codes;
    uint16_t default_char = NO_GLYPH;
    if (!table_of_contents(in, &tables, error) || !read_metrics(in, tables, &metrics, error) ||
        !read_codes(in, tables, metrics.size(), &codes, &default_char, error))
        return false;
    Metric box = font_box(metrics);
    font->width = box.right - box.left;
    font->height = box.ascent + box.descent;
    // Refused before any bitmap is read. With any_cell a larger box passes: width and height keep
    // its true size, while place_glyph stores just its top-left 8x32 dots.
    if (!options.any_cell && (font->width > FM_CELL || font->height > FM_MAX_HEIGHT)) {
        *error = fm_format("font bounding box %dx%d is larger than %dx%d", font->width, font->height, FM_CELL,
                           FM_MAX_HEIGHT);
        return false;
    }
    if (!read_bitmaps(in, tables, metrics, codes, box, font, error)) return false;
    read_properties(in, tables, &font->properties);
    add_compiled_properties(in, tables, default_char, font);
    font->unicode = unicode_registry(font->properties);
    return true;
}

}  // namespace

// Without extern, a const at namespace scope would be local to this file and the row could not be
// named from another.
extern const FmFormatRow fm_format_pcf = {
    .name = "pcf",
    .extensions = PCF_EXTENSIONS,
    .numbering = FM_BY_CODE,
    .order = 40,
    .about = "X11's compiled bitmap fonts, gzip; 8x1 to 8x32; read only",
    .detect = detect_pcf,
    .read = read_pcf,
};
