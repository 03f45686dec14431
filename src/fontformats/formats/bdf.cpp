// Glyph Bitmap Distribution Format 2.1, the X11 and embedded toolchains' text
// format. Each glyph's box (BBX) is placed in the cell whose top left is the
// top left of the font's bounding box, which must fit 8x32: the font's cell
// is 8 x the box's height, and glyphs of a box less than 8 tall may reach to
// the eighth row below its top, as 8x8 fonts of another cell do. A font read
// from a file is written back by replacing only the boxes and bitmaps of the
// glyphs that changed (and appending glyphs for codes it lacked): properties,
// comments and every other glyph stay as they were, byte for byte.
#include <algorithm>
#include <charconv>
#include <map>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>

#include "fontformats/formats_internal.h"

namespace {

constexpr const char* BDF_EXTENSIONS[] = {".bdf", nullptr};

// A new font's header: family twice, then the height three times, the
// bounding box's height and bottom, the height twice, ascent and descent.
constexpr const char* NEW_FONT_HEADER =
    "STARTFONT 2.1\n"
    "FONT -Kalmo-%s-Medium-R-Normal--%d-%d0-75-75-C-80-ISO10646-1\n"
    "SIZE %d 75 75\n"
    "FONTBOUNDINGBOX 8 %d 0 %d\n"
    "STARTPROPERTIES 16\n"
    "FOUNDRY \"Kalmo\"\n"
    "FAMILY_NAME \"%s\"\n"
    "WEIGHT_NAME \"Medium\"\n"
    "SLANT \"R\"\n"
    "SETWIDTH_NAME \"Normal\"\n"
    "ADD_STYLE_NAME \"\"\n"
    "PIXEL_SIZE %d\n"
    "POINT_SIZE %d0\n"
    "RESOLUTION_X 75\n"
    "RESOLUTION_Y 75\n"
    "SPACING \"C\"\n"
    "AVERAGE_WIDTH 80\n"
    "CHARSET_REGISTRY \"ISO10646\"\n"
    "CHARSET_ENCODING \"1\"\n"
    "FONT_ASCENT %d\n"
    "FONT_DESCENT %d\n"
    "ENDPROPERTIES\n";
// The scalable width of an 8-dot advance at H points and 75 dpi: 8 * 72000 / (H * 75),
// 960 at 8 points.
constexpr int SWIDTH_DOTS_POINTS = 8 * 72000 / 75;
// A new font's baseline: above the cell's last row up to 8 rows, then a
// quarter of the cell below it (4 of 16).
constexpr int SMALL_DESCENT = 1;
constexpr int DESCENT_PART = 4;
int new_descent(int height) { return height <= FM_CELL ? SMALL_DESCENT : height / DESCENT_PART; }
int swidth(int height) { return (SWIDTH_DOTS_POINTS + height / 2) / height; }

constexpr long NEW_POINTS = 8, NEW_RESOLUTION = 75;  // a new font's SIZE without properties
constexpr long DECIPOINTS = 10;                      // POINT_SIZE is in tenths of a point
constexpr const char* DEFAULT_FAMILY = "Fixed";  // a new font's FONT and FAMILY_NAME without a name
constexpr const char* BDF_MAGIC = "STARTFONT";
constexpr const char* UNICODE_REGISTRY = "ISO10646";
constexpr int HEX_DIGITS_A_BYTE = 2;
// A new glyph is named uniXXXX up to U+FFFF, then u and its five or six hex digits.
constexpr uint32_t LAST_UNI_NAME = 0xFFFF;
// The X font tools hold codes up to 0xFFFF: bdftopcf drops a glyph above.
constexpr uint32_t LAST_X_CODE = 0xFFFF;
constexpr size_t MIN_GLYPH_BYTES = 30;  // "STARTCHAR\nENCODING 0\nBITMAP\nENDCHAR\n": a bound on CHARS

struct Box {
    int w = 0, h = 0, x = 0, y = 0;
};

// The rows a glyph may reach below the top of a font's box.
int cell_rows(const Box& font_box) { return std::max(font_box.h, FM_CELL); }

// A stretch of the file's bytes.
struct Span {
    size_t begin = 0, end = 0;
};

// Where a glyph's lines are that a rewrite replaces: its BBX line (empty
// when it has none), and from its BITMAP line (or its ENDCHAR line when it
// has none) to its ENDCHAR line. Every other line of the glyph stays.
struct GlyphSpan {
    long number = -1;  // its ENCODING; -1 for none
    size_t start = 0;  // where its STARTCHAR line starts
    Span bbx;
    Span bitmap;
};

struct Layout {
    Box font_box;
    bool have_box = false;
    bool have_chars = false;
    Span font_box_line;
    Span chars_line;
    size_t endfont = 0;  // where the ENDFONT line starts
    bool spans = false;  // keep where each glyph is (for a rewrite; a reading needs none)
    std::vector<GlyphSpan> glyphs;  // in file order
};

// One line: where it is and its first words (views into the file's bytes).
constexpr int MAX_WORDS = 6;  // more than any keyword needs; further words are only counted
struct Line {
    size_t begin = 0;  // offset of its first byte
    size_t next = 0;   // offset after its line ending
    std::string_view word[MAX_WORDS];
    int words = 0;
};

// Splits lines one at a time.
struct Reader {
    FmIn in;
    size_t at = 0;
    size_t number = 0;
    bool next(Line* line) {
        if (at >= in.size()) return false;
        const char* text = reinterpret_cast<const char*>(in.data());
        line->begin = at;
        size_t end = at;
        while (end < in.size() && in[end] != '\n') ++end;
        line->next = end < in.size() ? end + 1 : end;
        size_t stop = end;
        if (stop > at && in[stop - 1] == '\r') --stop;
        line->words = 0;
        size_t i = at;
        while (i < stop) {
            while (i < stop && (text[i] == ' ' || text[i] == '\t')) ++i;
            size_t j = i;
            while (j < stop && text[j] != ' ' && text[j] != '\t') ++j;
            if (j > i) {
                if (line->words < MAX_WORDS) line->word[line->words] = std::string_view(text + i, j - i);
                ++line->words;
            }
            i = j;
        }
        at = line->next;
        ++number;
        return true;
    }
};

bool to_int(std::string_view word, long* value, long low = -1000000, long high = 1000000) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, *value);
    return ec == std::errc() && ptr == end && *value > low && *value < high;
}

bool box_of(const Line& line, Box* box) {
    long v[4];
    if (line.words != 5) return false;
    for (int i = 0; i < 4; ++i)
        if (!to_int(line.word[i + 1], &v[i])) return false;
    *box = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])};
    return box->w >= 0 && box->h >= 0;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A property's value without its quotes, upper-cased.
std::string unquoted_upper(std::string_view word) {
    std::string value;
    for (char c : word)
        if (c != '"') value += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return value;
}

std::string where(size_t line, size_t glyph, const std::string& name) {
    return fm_at_line(line) + ": " + fm_glyph_number(glyph) + " (" + fm_quoted(name) + ")";
}

bool is_glyph_end(std::string_view word) { return word == "ENDCHAR" || word == "STARTCHAR" || word == "ENDFONT"; }

// The bitmap rows after a BITMAP line into the glyph's cell (the top-left
// 8x8 dots of a larger box when any cell is read).
bool bitmap_rows(Reader* reader, const Box& font_box, const Box& box, bool any_cell, const std::string& name,
                 size_t g, FmGlyph* glyph, std::string* error) {
    Line line;
    int top = font_box.y + font_box.h - 1;
    int row0 = top - box.y - box.h + 1;
    int col0 = box.x - font_box.x;
    const int rows = cell_rows(font_box);
    if (!any_cell && box.w > 0 && box.h > 0 &&
        (box.w > FM_CELL || box.h > rows || row0 < 0 || row0 + box.h > rows || col0 < 0 || col0 + box.w > FM_CELL)) {
        *error = where(reader->number, g, name) +
                 fm_format(": BBX %d %d %d %d beyond the 8x%d cell", box.w, box.h, box.x, box.y, rows);
        return false;
    }
    int digits = (box.w + 7) / 8 * HEX_DIGITS_A_BYTE;
    for (int r = 0; r < box.h; ++r) {
        bool more = reader->next(&line);
        if (!more || line.words != 1 || is_glyph_end(line.word[0])) {
            *error = where(reader->number, g, name) + fm_format(": %d bitmap rows where BBX says %d", r, box.h);
            return false;
        }
        std::string_view hex = line.word[0];
        if (static_cast<int>(hex.size()) < digits) {
            *error = where(reader->number, g, name) +
                     fm_format(": bitmap row of %zu hex digits, %d dots need %d", hex.size(), box.w, digits);
            return false;
        }
        int value = 0;
        for (size_t i = 0; i < hex.size(); ++i) {
            int v = hex_value(hex[i]);
            if (v < 0) {
                *error = where(reader->number, g, name) + ": bad hex digit '" + fm_quoted(std::string(1, hex[i])) + "'";
                return false;
            }
            if (i < static_cast<size_t>(HEX_DIGITS_A_BYTE)) value = value << 4 | v;
        }
        int row = row0 + r;
        if (box.w > 0 && row >= 0 && row < std::min(rows, FM_MAX_HEIGHT) && col0 >= 0 && col0 < FM_CELL) {
            int kept = value & (0xFF << (FM_CELL - std::min(box.w, FM_CELL))) & 0xFF;
            glyph->rows[row] = static_cast<uint8_t>(glyph->rows[row] | (kept >> col0));
        }
    }
    return true;
}

// One glyph from its STARTCHAR line (read) to its ENDCHAR; its place in the
// file goes to `span`, its code to *code (-1 for none).
bool parse_glyph(Reader* reader, const Line& start, const Box& font_box, bool any_cell, size_t g, FmGlyph* glyph,
                 long* code, GlyphSpan* span, std::string* error) {
    std::string name(start.words > 1 ? start.word[1] : std::string_view());
    size_t start_line = reader->number;
    Box box = font_box;
    bool have_encoding = false;
    Line line;
    while (true) {
        if (!reader->next(&line)) {
            *error = where(start_line, g, name) + ": no ENDCHAR";
            return false;
        }
        if (line.words == 0) continue;
        std::string_view k = line.word[0];
        if (k == "STARTCHAR" || k == "ENDFONT") {
            *error = where(start_line, g, name) + ": no ENDCHAR before " + fm_at_line(reader->number);
            return false;
        }
        if (k == "ENCODING") {
            if (line.words < 2 || !to_int(line.word[1], code, -2, static_cast<long>(FM_MAX_NUMBER) + 1)) {
                *error = where(reader->number, g, name) + ": bad ENCODING";
                return false;
            }
            have_encoding = true;
            // A glyph without a code keeps the index it is given, else its place.
            long index = static_cast<long>(g);
            if (*code < 0 && line.words >= 3 && to_int(line.word[2], &index, -1, static_cast<long>(FM_MAX_NUMBER) + 1))
                glyph->number = static_cast<uint32_t>(index);
            else
                glyph->number = static_cast<uint32_t>(g);
        } else if (k == "BBX") {
            if (!box_of(line, &box)) {
                *error = where(reader->number, g, name) + ": bad BBX";
                return false;
            }
            span->bbx = {line.begin, line.next};
        } else if (k == "BITMAP") {
            span->bitmap.begin = line.begin;
            if (!bitmap_rows(reader, font_box, box, any_cell, name, g, glyph, error)) return false;
        } else if (k == "ENDCHAR") {
            span->bitmap.end = line.begin;
            if (span->bitmap.begin == 0) span->bitmap.begin = line.begin;
            break;
        }
    }
    if (!have_encoding) {
        *error = where(start_line, g, name) + ": no ENCODING";
        return false;
    }
    return true;
}

// A font line outside the glyphs and properties: false with error set when it is bad.
bool font_line(const Reader& reader, const Line& line, bool any_cell, FmFont* font, Layout* layout, long* chars,
               std::string* error) {
    std::string_view key = line.word[0];
    if (key == "FONTBOUNDINGBOX") {
        if (!box_of(line, &layout->font_box)) {
            *error = fm_at_line(reader.number) + ": bad FONTBOUNDINGBOX";
            return false;
        }
        if ((layout->font_box.w > FM_CELL || layout->font_box.h > FM_MAX_HEIGHT) && !any_cell) {
            *error = fm_at_line(reader.number) + fm_format(": font bounding box %dx%d is larger than %dx%d",
                                                          layout->font_box.w, layout->font_box.h, FM_CELL,
                                                          FM_MAX_HEIGHT);
            return false;
        }
        layout->font_box_line = {line.begin, line.next};
        layout->have_box = true;
    } else if (key == "CHARS") {
        // Any count a file within the ceiling can hold (every code's glyph too).
        if (line.words != 2 || !to_int(line.word[1], chars, -1, static_cast<long>(FM_MAX_FILE_BYTES)) || *chars < 0) {
            *error = fm_at_line(reader.number) + ": bad CHARS";
            return false;
        }
        layout->chars_line = {line.begin, line.next};
        layout->have_chars = true;
        size_t bound = std::min({static_cast<size_t>(*chars), reader.in.size() / MIN_GLYPH_BYTES, FM_MAX_GLYPHS});
        font->glyphs.reserve(bound);
        if (layout->spans) layout->glyphs.reserve(bound);
    }
    return true;
}

bool parse(const FmIn& in, bool any_cell, FmFont* font, Layout* layout, std::string* error) {
    Reader reader{in};
    Line line;
    if (!reader.next(&line) || line.words == 0 || line.word[0] != "STARTFONT") {
        *error = "line 1: no STARTFONT";
        return false;
    }
    bool in_properties = false;
    long chars = 0;
    size_t glyphs = 0;
    while (reader.next(&line)) {
        if (line.words == 0) continue;
        std::string_view key = line.word[0];
        if (in_properties) {
            if (key == "ENDPROPERTIES") in_properties = false;
            if (key == "CHARSET_REGISTRY" && line.words > 1)
                font->unicode = unquoted_upper(line.word[1]) == UNICODE_REGISTRY;
            continue;
        }
        if (key == "COMMENT") continue;
        if (key == "STARTPROPERTIES") {
            in_properties = true;
        } else if (key == "STARTCHAR") {
            if (!layout->have_box) {
                *error = fm_at_line(reader.number) + ": STARTCHAR before FONTBOUNDINGBOX";
                return false;
            }
            FmGlyph glyph;
            GlyphSpan span;
            span.start = line.begin;
            long code = -1;
            if (!parse_glyph(&reader, line, layout->font_box, any_cell, glyphs++, &glyph, &code, &span, error))
                return false;
            span.number = code;
            if (layout->spans) layout->glyphs.push_back(span);
            if (code < 0) {
                font->unnumbered.push_back(std::move(glyph));
                continue;
            }
            glyph.number = static_cast<uint32_t>(code);
            font->glyphs.push_back(std::move(glyph));
        } else if (key == "ENDFONT") {
            if (!layout->have_chars) {
                *error = fm_at_line(reader.number) + ": no CHARS line";
                return false;
            }
            if (static_cast<size_t>(chars) != glyphs) {
                *error = fm_at_line(reader.number) + fm_format(": CHARS says %ld glyphs, the font has %zu", chars, glyphs);
                return false;
            }
            layout->endfont = line.begin;
            font->width = layout->font_box.w;
            font->height = layout->font_box.h;
            return true;
        } else if (!font_line(reader, line, any_cell, font, layout, &chars, error)) {
            return false;
        }
    }
    *error = fm_at_line(reader.number + 1) + ": no ENDFONT";
    return false;
}

// BBX, BITMAP and the rows of one glyph, in a box of the cell's full size.
std::string glyph_body(const FmGlyph& glyph, const Box& cell) {
    std::string text = fm_format("BBX %d %d %d %d\nBITMAP\n", cell.w, cell.h, cell.x, cell.y);
    for (int r = 0; r < cell.h; ++r) text += fm_format("%02X\n", glyph.rows[r]);
    return text;
}

// numbered false: a glyph without a code, written as ENCODING -1 with its index.
std::string glyph_block(const FmGlyph& glyph, bool numbered, bool unicode, const Box& cell) {
    std::string name = !numbered                      ? fm_format("glyph%u", glyph.number)
                       : !unicode                     ? fm_format("char%u", glyph.number)
                       : glyph.number <= LAST_UNI_NAME ? fm_format("uni%04X", glyph.number)
                                                       : fm_format("u%X", glyph.number);
    std::string text = "STARTCHAR " + name + "\n";
    text += numbered ? fm_format("ENCODING %u\n", glyph.number) : fm_format("ENCODING -1 %u\n", glyph.number);
    text += fm_format("SWIDTH %d 0\nDWIDTH %d 0\n", swidth(cell.h), FM_CELL);
    return text + glyph_body(glyph, cell) + "ENDCHAR\n";
}

struct Edit {
    Span span;
    std::string text;
};

// The edits of the glyphs whose dots changed: their BBX line and bitmap.
void glyph_edits(const FmFont& font, const FmFont& base, const Layout& layout, const Box& cell,
                 std::vector<Edit>* edits) {
    std::string box_line = fm_format("BBX %d %d %d %d\n", cell.w, cell.h, cell.x, cell.y);
    std::set<uint32_t> seen;  // only the first glyph of a code is the font's
    for (const GlyphSpan& span : layout.glyphs) {
        if (span.number < 0) continue;
        uint32_t number = static_cast<uint32_t>(span.number);
        if (!seen.insert(number).second) continue;
        const FmGlyph* now = fm_glyph_at(font, number);
        const FmGlyph* was = fm_glyph_at(base, number);
        if (!now || !was || std::memcmp(now->rows, was->rows, FM_MAX_HEIGHT) == 0) continue;
        std::string bitmap = "BITMAP\n";
        for (int r = 0; r < cell.h; ++r) bitmap += fm_format("%02X\n", now->rows[r]);
        if (span.bbx.end > span.bbx.begin)
            edits->push_back({span.bbx, box_line});
        else
            bitmap = box_line + bitmap;
        edits->push_back({span.bitmap, bitmap});
    }
}


bool rewrite_bdf(const FmFont& font, const FmWriteOptions&, Bytes* out, std::string* error) {
    const Bytes& bytes = font.source.bytes;
    FmFont base;
    Layout layout;
    layout.spans = true;
    if (!parse(bytes, false, &base, &layout, error)) return false;
    fm_sort_glyphs(&base);
    // Every rewritten glyph fills the whole cell below the box's top left.
    const Box& fb = layout.font_box;
    const int rows = std::min(cell_rows(fb), FM_MAX_HEIGHT);
    Box cell = {FM_CELL, rows, fb.x, fb.y + fb.h - rows};
    std::vector<Edit> edits;
    glyph_edits(font, base, layout, cell, &edits);
    bool changed = !edits.empty();
    // A glyph added goes before the first glyph of the file with a larger
    // code (or none), so that a file in code order stays so.
    std::map<size_t, std::string> added;
    size_t count = layout.glyphs.size();
    for (const FmGlyph& glyph : font.glyphs)
        if (!fm_glyph_at(base, glyph.number)) {
            size_t at = layout.endfont;
            for (const GlyphSpan& span : layout.glyphs)
                if (span.number < 0 || static_cast<uint32_t>(span.number) > glyph.number) {
                    at = span.start;
                    break;
                }
            added[at] += glyph_block(glyph, true, font.unicode, cell);
            ++count;
        }
    if (!added.empty()) {
        edits.push_back({layout.chars_line, fm_format("CHARS %zu\n", count)});
        for (const auto& [at, text] : added) edits.push_back({{at, at}, text});
        changed = true;
    }
    if (changed && (fb.w != cell.w || fb.h != cell.h))
        edits.push_back({layout.font_box_line,
                         fm_format("FONTBOUNDINGBOX %d %d %d %d\n", cell.w, cell.h, cell.x, cell.y)});
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.span.begin < b.span.begin; });
    out->clear();
    size_t at = 0;
    for (const Edit& edit : edits) {
        out->insert(out->end(), bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(edit.span.begin));
        fm_append(out, edit.text);
        at = edit.span.end;
    }
    out->insert(out->end(), bytes.begin() + static_cast<long>(at), bytes.end());
    return true;
}

bool detect_bdf(const uint8_t* data, size_t size) {
    size_t i = 0;
    while (i < size && (data[i] == '\n' || data[i] == '\r' || data[i] == ' ' || data[i] == '\t')) ++i;
    size_t magic = std::strlen(BDF_MAGIC);
    return size - i >= magic && std::memcmp(data + i, BDF_MAGIC, magic) == 0;
}

bool read_bdf(const FmIn& in, const FmReadOptions& options, FmFont* font, std::string* error) {
    Layout layout;
    return parse(in, options.any_cell, font, &layout, error);
}

// A new font: one glyph a code, in the order of the codes, then the glyphs
// without a code that have dots; named by options.name (else "Fixed").
// A property's value as BDF writes it: a string quoted, its quotes doubled.
std::string property_value(const FmProperty& p) {
    if (!p.is_string) return p.value;
    std::string text = "\"";
    for (char c : p.value) text += c == '"' ? std::string("\"\"") : std::string(1, c);
    return text + "\"";
}

// The header of a new font whose properties came with it (from a PCF): its
// FONT name, its SIZE from POINT_SIZE and the resolutions, the new cell's
// box, and every property but FONT in their order.
std::string header_of(const std::vector<FmProperty>& properties, const Box& cell) {
    std::string name = fm_format("-Kalmo-%s-Medium-R-Normal--8-80-75-75-C-80-ISO10646-1", DEFAULT_FAMILY);
    long size[3] = {NEW_POINTS, NEW_RESOLUTION, NEW_RESOLUTION};
    const char* size_names[3] = {"POINT_SIZE", "RESOLUTION_X", "RESOLUTION_Y"};
    std::string listed;
    size_t count = 0;
    for (const FmProperty& p : properties) {
        if (p.name == "FONT") {
            name = p.value;
            continue;
        }
        for (int i = 0; i < 3; ++i)
            if (!p.is_string && p.name == size_names[i]) {
                char* end = nullptr;
                long value = std::strtol(p.value.c_str(), &end, 10);
                if (*end == '\0') size[i] = i == 0 ? value / DECIPOINTS : value;
            }
        listed += p.name + " " + property_value(p) + "\n";
        ++count;
    }
    return fm_format("STARTFONT 2.1\nFONT %s\nSIZE %ld %ld %ld\nFONTBOUNDINGBOX %d %d %d %d\nSTARTPROPERTIES %zu\n",
                     name.c_str(), size[0], size[1], size[2], cell.w, cell.h, cell.x, cell.y, count) +
           listed + "ENDPROPERTIES\n";
}

bool write_bdf(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string*) {
    const int height = font.height, descent = new_descent(height);
    const Box cell = {FM_CELL, height, 0, -descent};
    std::string body;
    size_t count = font.glyphs.size();
    // A font of its own properties says its charset; any other is written as Unicode.
    const bool unicode = font.properties.empty() || font.unicode;
    for (const FmGlyph& glyph : font.glyphs) body += glyph_block(glyph, true, unicode, cell);
    for (const FmGlyph& glyph : font.unnumbered)
        if (fm_has_dots(glyph)) {
            body += glyph_block(glyph, false, unicode, cell);
            ++count;
        }
    std::string family = options.name.empty() ? std::string(DEFAULT_FAMILY) : options.name;
    out->clear();
    if (font.properties.empty())
        fm_append(out, fm_format(NEW_FONT_HEADER, family.c_str(), height, height, height, height, -descent,
                                 family.c_str(), height, height, height - descent, descent));
    else
        fm_append(out, header_of(font.properties, cell));
    fm_append(out, fm_format("CHARS %zu\n", count));
    fm_append(out, body);
    fm_append(out, "ENDFONT\n");
    return true;
}

std::string caveat_bdf(const FmFont& written) {
    size_t beyond = 0;
    for (const FmGlyph& glyph : written.glyphs) beyond += glyph.number > LAST_X_CODE;
    return beyond ? fm_format("%zu glyphs above U+FFFF: the X font tools drop them", beyond) : "";
}

}  // namespace

extern const FmFormatRow fm_format_bdf = {
    .name = "bdf",
    .extensions = BDF_EXTENSIONS,
    .numbering = FM_BY_CODE,
    .order = 30,
    .about = "BDF 2.1; 8x1 to 8x32, the bounding box's height",
    .detect = detect_bdf,
    .read = read_bdf,
    .write = write_bdf,
    .rewrite = rewrite_bdf,
    .holds = "a glyph without a code has no place",
    .caveat = caveat_bdf,
};
