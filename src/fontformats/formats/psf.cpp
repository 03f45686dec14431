// PC Screen Fonts, the Linux console's: PSF1 (4-byte header, 256 or 512
// glyphs 8 dots wide, a table of UCS-2 codes) and PSF2 (32-byte header, any
// count and size, a table of UTF-8 codes). A glyph is shown for the codes the
// table lists for it, or without a table for the code equal to its index.
// A font read from a file is written back by replacing only the rows of its
// glyphs in the file's bytes: header, table and everything else stay, but for
// the entries of the table whose codes the font has changed (their sequences
// stay as they came, after the new codes).
#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "fontformats/formats_internal.h"

namespace {

constexpr const char* PSF_EXTENSIONS[] = {".psf", ".psfu", ".psf.gz", ".psfu.gz", nullptr};

constexpr uint8_t PSF1_MAGIC0 = 0x36, PSF1_MAGIC1 = 0x04;
constexpr size_t PSF1_HEADER = 4;
constexpr uint8_t PSF1_MODE512 = 0x01;
constexpr uint8_t PSF1_MODEHASTAB = 0x02;
constexpr uint8_t PSF1_MODESEQ = 0x04;
constexpr uint16_t PSF1_SEPARATOR = 0xFFFF;
constexpr uint16_t PSF1_STARTSEQ = 0xFFFE;
// The glyph counts of a PSF1, and the ones the Linux console loads: a new
// PSF of either version has 256 glyphs, or 512 when more are needed.
constexpr size_t CONSOLE_SMALL = 256, CONSOLE_LARGE = 512;
constexpr uint32_t PSF1_MAX_CODE = 0xFFFF;

constexpr uint8_t PSF2_MAGIC[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr size_t PSF2_HEADER = 32;
constexpr uint32_t PSF2_HAS_UNICODE_TABLE = 0x01;
constexpr uint8_t PSF2_SEPARATOR = 0xFF;
constexpr uint8_t PSF2_STARTSEQ = 0xFE;
// Offsets of the header's little-endian words.
constexpr size_t PSF2_AT_HEADERSIZE = 8, PSF2_AT_FLAGS = 12, PSF2_AT_LENGTH = 16;
constexpr size_t PSF2_AT_CHARSIZE = 20, PSF2_AT_HEIGHT = 24, PSF2_AT_WIDTH = 28;

constexpr uint32_t MAX_CODE = 0x10FFFF;
constexpr int NEW_VERSION = 2;  // a new PSF is a PSF2 unless asked for a PSF1

// The other names of the format, each asking for its version.
struct PsfAlias {
    const char* name;
    int version;
};
constexpr PsfAlias PSF_ALIASES[] = {{"psf1", 1}, {"psf2", 2}};

// What a PSF read keeps beyond its bytes: its version, which a new file
// written from it keeps, and the count of sequences in its table.
struct PsfSource : FmLayout {
    int version = 0;
    size_t sequences_in_table = 0;
    size_t sequences() const override { return sequences_in_table; }
    long field(const char* name) const override { return std::strcmp(name, "version") == 0 ? version : -1; }
    std::string about() const override { return fm_format(" (PSF%d)", version); }
};

uint32_t word_at(const FmIn& in, size_t at) {
    return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
           static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

void put_word(Bytes* out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

// Where the glyphs of a PSF are: checked on reading, trusted on rewriting.
struct Layout {
    int version = 0;
    size_t glyph_offset = 0;
    size_t count = 0;
    size_t charsize = 0;  // bytes a glyph
    size_t row_bytes = 1;
    int width = 0, height = 0;
    bool has_table = false;
    bool sequences = false;  // PSF1 mode bit: the table may hold sequences
};

bool psf1_layout(const FmIn& in, bool any_cell, Layout* layout, std::string* error) {
    if (in.size() < PSF1_HEADER) {
        *error = fm_format("byte 0: PSF1 header cut short: %zu of %zu bytes", in.size(), PSF1_HEADER);
        return false;
    }
    uint8_t mode = in[2];
    layout->version = 1;
    layout->glyph_offset = PSF1_HEADER;
    layout->count = (mode & PSF1_MODE512) ? CONSOLE_LARGE : CONSOLE_SMALL;
    layout->charsize = in[3];
    layout->width = FM_CELL;
    layout->height = in[3];
    layout->has_table = (mode & (PSF1_MODEHASTAB | PSF1_MODESEQ)) != 0;
    layout->sequences = (mode & PSF1_MODESEQ) != 0;
    if (layout->height == 0) {
        *error = "byte 3: glyphs of height 0";
        return false;
    }
    if (layout->height > FM_MAX_HEIGHT && !any_cell) {
        *error = "byte 3: " + fm_cell_refused(FM_CELL, layout->height);
        return false;
    }
    return true;
}

bool psf2_layout(const FmIn& in, bool any_cell, Layout* layout, std::string* error) {
    if (in.size() < PSF2_HEADER) {
        *error = fm_format("byte 0: PSF2 header cut short: %zu of %zu bytes", in.size(), PSF2_HEADER);
        return false;
    }
    uint32_t header = word_at(in, PSF2_AT_HEADERSIZE);
    uint32_t length = word_at(in, PSF2_AT_LENGTH);
    uint32_t charsize = word_at(in, PSF2_AT_CHARSIZE);
    uint32_t height = word_at(in, PSF2_AT_HEIGHT);
    uint32_t width = word_at(in, PSF2_AT_WIDTH);
    if (header < PSF2_HEADER || header > in.size()) {
        *error = fm_format("byte %zu: header size %u is not from %zu to the file's %zu bytes",
                           PSF2_AT_HEADERSIZE, header, PSF2_HEADER, in.size());
        return false;
    }
    if (width == 0 || height == 0) {
        *error = fm_format("byte %zu: glyphs of %ux%u dots", PSF2_AT_HEIGHT, width, height);
        return false;
    }
    if ((width > FM_CELL || height > static_cast<uint32_t>(FM_MAX_HEIGHT)) && !any_cell) {
        *error = fm_at_byte(width > FM_CELL ? PSF2_AT_WIDTH : PSF2_AT_HEIGHT) + ": " + fm_cell_refused(width, height);
        return false;
    }
    uint64_t row_bytes = (static_cast<uint64_t>(width) + 7) / 8;
    if (charsize != row_bytes * height) {
        *error = fm_format("byte %zu: %u bytes a glyph for %ux%u glyphs (%llu expected)", PSF2_AT_CHARSIZE,
                           charsize, width, height, static_cast<unsigned long long>(row_bytes * height));
        return false;
    }
    if (length == 0) {
        *error = fm_format("byte %zu: no glyphs", PSF2_AT_LENGTH);
        return false;
    }
    if (!fm_glyph_count_ok(length, error)) {
        *error = fm_at_byte(PSF2_AT_LENGTH) + ": " + *error;
        return false;
    }
    layout->version = 2;
    layout->glyph_offset = header;
    layout->count = length;
    layout->charsize = charsize;
    layout->row_bytes = static_cast<size_t>(row_bytes);
    layout->width = static_cast<int>(width);
    layout->height = static_cast<int>(height);
    layout->has_table = (word_at(in, PSF2_AT_FLAGS) & PSF2_HAS_UNICODE_TABLE) != 0;
    return true;
}

bool layout_of(const FmIn& in, bool any_cell, Layout* layout, std::string* error) {
    if (in.size() >= 2 && in[0] == PSF1_MAGIC0 && in[1] == PSF1_MAGIC1) return psf1_layout(in, any_cell, layout, error);
    if (in.size() >= sizeof PSF2_MAGIC && std::memcmp(in.data(), PSF2_MAGIC, sizeof PSF2_MAGIC) == 0)
        return psf2_layout(in, any_cell, layout, error);
    *error = "byte 0: no PSF1 or PSF2 magic number";
    return false;
}

// One UTF-8 character at in[*at]; false when it is no valid one.
bool utf8_at(const FmIn& in, size_t end, size_t* at, uint32_t* code) {
    uint8_t b = in[*at];
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || *at + static_cast<size_t>(extra) >= end) return false;
    uint32_t value = extra == 0 ? b : static_cast<uint32_t>(b & (0x3F >> extra));
    for (int i = 1; i <= extra; ++i) {
        uint8_t c = in[*at + static_cast<size_t>(i)];
        if ((c & 0xC0) != 0x80) return false;
        value = value << 6 | (c & 0x3F);
    }
    constexpr uint32_t SMALLEST[] = {0, 0x80, 0x800, 0x10000};
    if (value < SMALLEST[extra] || value > MAX_CODE) return false;
    *at += static_cast<size_t>(extra) + 1;
    *code = value;
    return true;
}

// The table after the glyphs: each glyph's codes up to its separator; the
// sequences after a start-of-sequence mark are combinations, not codes.
bool read_table(const FmIn& in, const Layout& layout, size_t at, FmFont* font, size_t* sequences,
                std::string* error) {
    size_t end = in.size();
    for (size_t g = 0; g < layout.count; ++g) {
        bool in_sequence = false;
        std::vector<uint32_t>& codes = font->glyphs[g].codes;
        while (true) {
            if (at >= end || (layout.version == 1 && at + 1 >= end)) {
                *error = fm_at_byte(at) + ": " + fm_glyph_number(g) + ": Unicode table cut short";
                return false;
            }
            uint32_t code;
            if (layout.version == 1) {
                code = static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8;
                at += 2;
                if (code == PSF1_SEPARATOR) break;
                if (code == PSF1_STARTSEQ) {
                    in_sequence = true;
                    ++*sequences;
                    continue;
                }
            } else {
                if (in[at] == PSF2_SEPARATOR) {
                    ++at;
                    break;
                }
                if (in[at] == PSF2_STARTSEQ) {
                    ++at;
                    in_sequence = true;
                    ++*sequences;
                    continue;
                }
                size_t start = at;
                if (!utf8_at(in, end, &at, &code)) {
                    *error = fm_at_byte(start) + ": " + fm_glyph_number(g) + ": bad UTF-8 in the Unicode table";
                    return false;
                }
            }
            if (!in_sequence && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
        }
    }
    return true;
}

void put_utf8(Bytes* out, uint32_t code) {
    if (code < 0x80) {
        out->push_back(static_cast<uint8_t>(code));
    } else if (code < 0x800) {
        out->push_back(static_cast<uint8_t>(0xC0 | code >> 6));
        out->push_back(static_cast<uint8_t>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(static_cast<uint8_t>(0xE0 | code >> 12));
        out->push_back(static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<uint8_t>(0x80 | (code & 0x3F)));
    } else {
        out->push_back(static_cast<uint8_t>(0xF0 | code >> 18));
        out->push_back(static_cast<uint8_t>(0x80 | ((code >> 12) & 0x3F)));
        out->push_back(static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<uint8_t>(0x80 | (code & 0x3F)));
    }
}


using Rows = std::array<uint8_t, FM_MAX_HEIGHT>;
Rows rows_of(const FmGlyph& glyph) {
    Rows rows;
    std::memcpy(rows.data(), glyph.rows, FM_MAX_HEIGHT);
    return rows;
}

bool is_blank(const FmGlyph& glyph) { return rows_of(glyph) == Rows{}; }

// The places of a new console font from a font numbered by code (BDF, hex,
// PCF). A glyph whose code is below 0x100 keeps that place; the others, in
// code order, join a glyph of the same dots already placed or take the
// first free place; a glyph without a code that has dots takes one too. The
// table records every code. 256 places, 512 when they do not hold the
// glyphs (more than 512 are not written, and counted). When the codes below
// 0x100 that repeat another's dots would make it 512 where 256 hold every
// distinct glyph, those above ASCII join the first instead.
class ConsolePlaces {
  public:
    ConsolePlaces(const FmFont& font, bool share_below_0x100) : font_(font), share_(share_below_0x100) {
        glyphs_.assign(CONSOLE_LARGE, FmGlyph{});
        used_.assign(CONSOLE_LARGE, false);
        const std::vector<FmCodeGlyph> pairs = fm_codes_in_order(font);
        for (const FmCodeGlyph& pair : pairs)
            if (pair.code < CONSOLE_SMALL) place_own(pair);
        for (const FmCodeGlyph& pair : pairs)
            if (pair.code >= CONSOLE_SMALL) place_shared(font.glyphs[pair.glyph], pair.code, true);
        for (const FmGlyph& source : font.unnumbered)
            if (!is_blank(source)) place_shared(source, 0, false);
    }
    size_t count() const { return count_; }
    std::vector<FmGlyph> glyphs() const { return {glyphs_.begin(), glyphs_.begin() + static_cast<long>(count_)}; }

  private:
    static constexpr uint32_t ASCII_END = 0x80;
    void place_own(const FmCodeGlyph& pair) {
        const FmGlyph& source = font_.glyphs[pair.glyph];
        const auto found = by_rows_.find(rows_of(source));
        if (share_ && pair.code >= ASCII_END && found != by_rows_.end()) {
            glyphs_[found->second].codes.push_back(pair.code);
            return;
        }
        put(pair.code, source, true, pair.code);
    }
    void place_shared(const FmGlyph& source, uint32_t code, bool has_code) {
        const auto found = by_rows_.find(rows_of(source));
        if (found != by_rows_.end()) {
            if (has_code) glyphs_[found->second].codes.push_back(code);
            return;
        }
        while (free_ < used_.size() && used_[free_]) ++free_;
        if (free_ == used_.size()) return;  // past what a console loads
        put(free_, source, has_code, code);
    }
    void put(size_t at, const FmGlyph& source, bool has_code, uint32_t code) {
        std::memcpy(glyphs_[at].rows, source.rows, FM_MAX_HEIGHT);
        if (has_code) glyphs_[at].codes.push_back(code);
        used_[at] = true;
        by_rows_.emplace(rows_of(source), at);
        if (at >= CONSOLE_SMALL) count_ = CONSOLE_LARGE;
    }
    const FmFont& font_;
    bool share_;
    std::vector<FmGlyph> glyphs_;
    std::vector<bool> used_;
    std::map<Rows, size_t> by_rows_;  // the first place of each bitmap
    size_t free_ = 0;
    size_t count_ = CONSOLE_SMALL;
};

std::vector<FmGlyph> console_places(const FmFont& font) {
    ConsolePlaces strict(font, false);
    if (strict.count() == CONSOLE_SMALL) return strict.glyphs();
    ConsolePlaces shared(font, true);
    return shared.count() == CONSOLE_SMALL ? shared.glyphs() : strict.glyphs();
}

// The glyphs of a font numbered by position at their places: 256, or 512
// when a place past 0xFF holds dots or a code (the places past 511 are lost).
// A font without a table gets none (a ROM's 0xB3 is no U+00B3), unless its
// numbers are code points.
std::vector<FmGlyph> positions(const FmFont& font) {
    size_t count = CONSOLE_SMALL;
    for (const FmGlyph& glyph : font.glyphs)
        if (glyph.number >= CONSOLE_SMALL && glyph.number < CONSOLE_LARGE && (fm_has_dots(glyph) || !glyph.codes.empty()))
            count = CONSOLE_LARGE;
    std::vector<FmGlyph> glyphs(count);
    for (const FmGlyph& glyph : font.glyphs)
        if (glyph.number < count) {
            glyphs[glyph.number] = glyph;
            // Numbers that are code points without a table (the editor's
            // file) are what the new table says.
            if (!font.unicode && font.numbers_are_code_points) glyphs[glyph.number].codes.assign(1, glyph.number);
        }
    return glyphs;
}

// A new PSF of the glyphs given, `height` rows each, padded with blank
// glyphs to the 256 or 512 a console loads; with a Unicode table of their
// codes, or without one.
bool write_new(const std::vector<FmGlyph>& source, int version, int height, bool table, Bytes* out) {
    const uint8_t rows = static_cast<uint8_t>(height);
    std::vector<FmGlyph> glyphs = source;
    glyphs.resize(glyphs.size() > CONSOLE_SMALL ? CONSOLE_LARGE : CONSOLE_SMALL);
    out->clear();
    if (version == 1) {
        out->push_back(PSF1_MAGIC0);
        out->push_back(PSF1_MAGIC1);
        out->push_back(static_cast<uint8_t>((table ? PSF1_MODEHASTAB : 0) | (glyphs.size() == CONSOLE_LARGE ? PSF1_MODE512 : 0)));
        out->push_back(rows);
    } else {
        out->insert(out->end(), std::begin(PSF2_MAGIC), std::end(PSF2_MAGIC));
        put_word(out, 0);  // version
        put_word(out, PSF2_HEADER);
        put_word(out, table ? PSF2_HAS_UNICODE_TABLE : 0);
        put_word(out, static_cast<uint32_t>(glyphs.size()));
        put_word(out, rows);     // bytes a glyph
        put_word(out, rows);     // height
        put_word(out, FM_CELL);  // width
    }
    for (const FmGlyph& glyph : glyphs) out->insert(out->end(), glyph.rows, glyph.rows + rows);
    if (!table) return true;
    for (const FmGlyph& glyph : glyphs) {
        for (uint32_t code : glyph.codes) {
            if (version == 2) {
                put_utf8(out, code);
            } else if (code <= PSF1_MAX_CODE && code != PSF1_SEPARATOR && code != PSF1_STARTSEQ) {
                out->push_back(static_cast<uint8_t>(code));
                out->push_back(static_cast<uint8_t>(code >> 8));
            }
        }
        if (version == 2) {
            out->push_back(PSF2_SEPARATOR);
        } else {
            out->push_back(static_cast<uint8_t>(PSF1_SEPARATOR));
            out->push_back(static_cast<uint8_t>(PSF1_SEPARATOR >> 8));
        }
    }
    return true;
}


bool detect_psf(const uint8_t* data, size_t size) {
    return (size >= 2 && data[0] == PSF1_MAGIC0 && data[1] == PSF1_MAGIC1) ||
           (size >= sizeof PSF2_MAGIC && std::memcmp(data, PSF2_MAGIC, sizeof PSF2_MAGIC) == 0);
}

bool read_psf(const FmIn& in, const FmReadOptions& options, FmFont* font, std::string* error) {
    Layout layout;
    if (!layout_of(in, options.any_cell, &layout, error)) return false;
    size_t available = in.size() - layout.glyph_offset;
    if (available / layout.charsize < layout.count) {
        size_t cut = available / layout.charsize;
        *error = fm_at_byte(layout.glyph_offset + cut * layout.charsize) + ": " + fm_glyph_number(cut) +
                 fm_format(": glyph table cut short: %zu glyphs of %zu bytes need %zu bytes, the file has %zu",
                           layout.count, layout.charsize, layout.count * layout.charsize, available);
        return false;
    }
    font->glyphs.resize(layout.count);
    size_t rows = std::min(static_cast<size_t>(layout.height), static_cast<size_t>(FM_MAX_HEIGHT));
    for (size_t g = 0; g < layout.count; ++g) {
        font->glyphs[g].number = static_cast<uint32_t>(g);
        const uint8_t* glyph = in.data() + layout.glyph_offset + g * layout.charsize;
        for (size_t r = 0; r < rows; ++r) font->glyphs[g].rows[r] = glyph[r * layout.row_bytes];
    }
    size_t table = layout.glyph_offset + layout.count * layout.charsize;
    auto source = std::make_shared<PsfSource>();
    if (layout.has_table && !read_table(in, layout, table, font, &source->sequences_in_table, error)) return false;
    font->unicode = layout.has_table;
    font->width = layout.width;
    font->height = layout.height;
    source->version = layout.version;
    font->source.layout = std::move(source);
    return true;
}

bool write_psf(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string*) {
    int version = options.psf_version;
    const PsfSource* source = fm_layout<PsfSource>(font.source);
    if (version == 0) version = source ? source->version : NEW_VERSION;
    // A font numbered by position keeps its glyphs in their places (as many
    // as a console loads); one numbered by code is laid out for the console.
    // Either way the glyphs past the 512 a console loads are not written.
    if (font.numbering == FM_BY_POSITION)
        return write_new(positions(font), version, font.height, font.unicode || font.numbers_are_code_points, out);
    return write_new(console_places(font), version, font.height, true, out);
}

// One glyph's entry of a PSF table: its bytes up to its sequences or its
// separator, and of its sequences (from the first start-of-sequence mark to
// the separator).
struct TableEntry {
    Bytes codes;
    Bytes sequences;
};

// The entries of a table that read_table has read whole.
std::vector<TableEntry> table_entries(const Bytes& bytes, const Layout& layout, size_t at) {
    std::vector<TableEntry> entries(layout.count);
    const size_t unit = layout.version == 1 ? 2 : 1;
    const uint32_t separator = layout.version == 1 ? PSF1_SEPARATOR : PSF2_SEPARATOR;
    const uint32_t mark = layout.version == 1 ? PSF1_STARTSEQ : PSF2_STARTSEQ;
    for (TableEntry& entry : entries) {
        const size_t start = at;
        size_t sequences = 0;
        for (;; at += unit) {
            const uint32_t value = layout.version == 1 ? static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8) : bytes[at];
            if (value == mark && sequences == 0) sequences = at;
            if (value == separator) break;
        }
        const size_t codes_end = sequences ? sequences : at;
        entry.codes.assign(bytes.begin() + static_cast<ptrdiff_t>(start), bytes.begin() + static_cast<ptrdiff_t>(codes_end));
        entry.sequences.assign(bytes.begin() + static_cast<ptrdiff_t>(codes_end), bytes.begin() + static_cast<ptrdiff_t>(at));
        at += unit;
    }
    return entries;
}

// The codes of one entry in the table's encoding.
Bytes entry_codes(const std::vector<uint32_t>& codes, int version) {
    Bytes out;
    for (uint32_t code : codes) {
        if (version == 2) {
            put_utf8(&out, code);
        } else if (code <= PSF1_MAX_CODE && code != PSF1_SEPARATOR && code != PSF1_STARTSEQ) {
            out.push_back(static_cast<uint8_t>(code));
            out.push_back(static_cast<uint8_t>(code >> 8));
        }
    }
    return out;
}

// The table of a rewritten PSF when the font's codes are not the file's: the
// entries of the glyphs whose codes changed made anew, the others as they
// were; a file without a table gets one. False when none is needed.
bool rewrite_table(const FmFont& font, const Layout& layout, size_t table, Bytes* out, std::string* error) {
    if (!font.unicode) return false;
    const Bytes& bytes = font.source.bytes;
    FmFont read;
    read.glyphs.resize(layout.count);
    size_t sequences = 0;
    if (layout.has_table && !read_table(bytes, layout, table, &read, &sequences, error)) return false;
    bool changed = false;
    for (const FmGlyph& glyph : font.glyphs)
        changed = changed || (glyph.number < layout.count && glyph.codes != read.glyphs[glyph.number].codes);
    if (!changed) return false;
    std::vector<TableEntry> entries = layout.has_table ? table_entries(bytes, layout, table)
                                                       : std::vector<TableEntry>(layout.count);
    for (const FmGlyph& glyph : font.glyphs)
        if (glyph.number < layout.count && glyph.codes != read.glyphs[glyph.number].codes)
            entries[glyph.number].codes = entry_codes(glyph.codes, layout.version);
    out->resize(table);
    if (layout.version == 1)
        (*out)[2] = static_cast<uint8_t>((*out)[2] | PSF1_MODEHASTAB);
    else
        (*out)[PSF2_AT_FLAGS] = static_cast<uint8_t>((*out)[PSF2_AT_FLAGS] | PSF2_HAS_UNICODE_TABLE);
    for (const TableEntry& entry : entries) {
        out->insert(out->end(), entry.codes.begin(), entry.codes.end());
        out->insert(out->end(), entry.sequences.begin(), entry.sequences.end());
        if (layout.version == 2) {
            out->push_back(PSF2_SEPARATOR);
        } else {
            out->push_back(static_cast<uint8_t>(PSF1_SEPARATOR & 0xFF));
            out->push_back(static_cast<uint8_t>(PSF1_SEPARATOR >> 8));
        }
    }
    return true;
}

// A PSF of the other version asked for is written anew.
bool rewrite_psf(const FmFont& font, const FmWriteOptions& options, Bytes* out, std::string* error) {
    const PsfSource* source = fm_layout<PsfSource>(font.source);
    if (options.psf_version != 0 && (!source || options.psf_version != source->version))
        return write_psf(font, options, out, error);
    const Bytes& bytes = font.source.bytes;
    Layout layout;
    if (!layout_of(bytes, false, &layout, error)) return false;
    const size_t table = layout.glyph_offset + layout.count * layout.charsize;
    if (table > bytes.size()) {
        *error = "the glyphs no longer match the file they were read from";
        return false;
    }
    *out = bytes;
    for (const FmGlyph& glyph : font.glyphs)
        if (glyph.number < layout.count)
            std::memcpy(out->data() + layout.glyph_offset + glyph.number * layout.charsize, glyph.rows,
                        static_cast<size_t>(layout.height));
    error->clear();
    if (!rewrite_table(font, layout, table, out, error) && !error->empty()) return false;
    return true;
}

bool alias_psf(const char* name, FmWriteOptions* options) {
    for (const PsfAlias& alias : PSF_ALIASES)
        if (std::strcmp(alias.name, name) == 0) {
            if (options) options->psf_version = alias.version;
            return true;
        }
    return false;
}

}  // namespace

extern const FmFormatRow fm_format_psf = {
    .name = "psf",
    .extensions = PSF_EXTENSIONS,
    .numbering = FM_BY_POSITION,
    .order = 20,
    .about = "PSF1 and PSF2 with a Unicode table, gzip; 8x1 to 8x32",
    .detect = detect_psf,
    .read = read_psf,
    .write = write_psf,
    .rewrite = rewrite_psf,
    .holds = "a console font holds 512 glyphs",
    .lays_out_codes = true,
    .keeps_glyph_count = true,
    .gzip = true,
    .alias = alias_psf,
};
