// Glyph Bitmap Distribution Format 2.1, the X11 and embedded toolchains' text
// format. Each glyph's box (BBX) is placed in the 8x8 cell whose top left is
// the top left of the font's bounding box, which must fit 8x8. A font read
// from a file is written back by replacing only the boxes and bitmaps of the
// glyphs that changed (and appending glyphs for codes it lacked): properties,
// comments and every other glyph stay as they were, byte for byte.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "fontformats/formats_internal.h"

namespace {

// Used for new fonts only, and the CHARS line follows it directly. The 16 after STARTPROPERTIES is
// the number of property lines up to ENDPROPERTIES, and FONT_ASCENT 7 plus FONT_DESCENT 1 make the
// box height of 8, so these change together.
constexpr const char* NEW_FONT_HEADER =
    "STARTFONT 2.1\n"
    "FONT -Kalmo-Fixed-Medium-R-Normal--8-80-75-75-C-80-ISO10646-1\n"
    "SIZE 8 75 75\n"
    "FONTBOUNDINGBOX 8 8 0 -1\n"
    "STARTPROPERTIES 16\n"
    "FOUNDRY \"Kalmo\"\n"
    "FAMILY_NAME \"Fixed\"\n"
    "WEIGHT_NAME \"Medium\"\n"
    "SLANT \"R\"\n"
    "SETWIDTH_NAME \"Normal\"\n"
    "ADD_STYLE_NAME \"\"\n"
    "PIXEL_SIZE 8\n"
    "POINT_SIZE 80\n"
    "RESOLUTION_X 75\n"
    "RESOLUTION_Y 75\n"
    "SPACING \"C\"\n"
    "AVERAGE_WIDTH 80\n"
    "CHARSET_REGISTRY \"ISO10646\"\n"
    "CHARSET_ENCODING \"1\"\n"
    "FONT_ASCENT 7\n"
    "FONT_DESCENT 1\n"
    "ENDPROPERTIES\n";
// The scalable width of an 8-dot advance at 8 points and 75 dpi: 8 * 72000 / (80 * 75).
constexpr int SWIDTH = 960;
// Must agree with the FONTBOUNDINGBOX and FONT_DESCENT lines of NEW_FONT_HEADER.
constexpr int NEW_BOX_BOTTOM = -1;  // the baseline above the cell's last row
constexpr const char* UNICODE_REGISTRY = "ISO10646";
constexpr int HEX_DIGITS_A_BYTE = 2;
// Only limits how much parse() reserves; a font with more glyphs than that still loads, the
// vectors just grow.
constexpr size_t MIN_GLYPH_BYTES = 30;  // "STARTCHAR\nENCODING 0\nBITMAP\nENDCHAR\n": a bound on CHARS

// Size in dots, then the offset of the lower left corner from the origin, with y counted upwards
// as BDF does.
struct Box {
    int w = 0, h = 0, x = 0, y = 0;
};

// Where a glyph's text is: from its BBX (or BITMAP) line to its ENDCHAR line.
struct Span {
    // Byte offsets, the end exclusive. In a glyph's span a begin of 0 means "not found yet", which
    // works because offset 0 belongs to the STARTFONT line.
    size_t begin = 0, end = 0;
};

// Offsets into the very bytes that were parsed, so it is of use only with those. glyph_spans runs
// parallel to the font's glyphs: the same index means the same glyph.
struct Layout {
    Box font_box;
    Span font_box_line;
    Span chars_line;
    size_t endfont = 0;  // where the ENDFONT line starts
    std::vector<Span> glyph_spans;
};

// One line: where it is and its first words (views into the file's bytes).
constexpr int MAX_WORDS = 6;  // more than any keyword needs; further words are only counted
// Check `words` before reading word[i]: entries past the count keep what an earlier line left
// there, and the count itself can exceed MAX_WORDS.
struct Line {
    size_t begin = 0;  // offset of its first byte
    size_t next = 0;   // offset after its line ending
    std::string_view word[MAX_WORDS];
    int words = 0;
};

// Splits lines one at a time.
struct Reader {
    const Bytes& in;
    size_t at = 0;
    // Counts the lines read so far, so after next() it is the current line's number, from 1, for
    // error texts.
    size_t number = 0;
    bool next(Line* line) {
        if (at >= in.size()) return false;
        const char* text = reinterpret_cast<const char*>(in.data());
        line->begin = at;
        size_t end = at;
        while (end < in.size() && in[end] != '\n') ++end;
        // The line ending belongs to the line, so a span built from begin and next replaces whole
        // lines. A last line without a newline ends at the end of the input.
        line->next = end < in.size() ? end + 1 : end;
        size_t stop = end;
        // A CR before the newline is kept out of the words but stays inside the line's span.
        if (stop > at && in[stop - 1] == '\r') --stop;
        line->words = 0;
        size_t i = at;
        while (i < stop) {
            while (i < stop && (text[i] == ' ' || text[i] == '\t')) ++i;
            size_t j = i;
            while (j < stop && text[j] != ' ' && text[j] != '\t') ++j;
            if (j > i) {
                // Words past the sixth still count, so a test for an exact number of words rejects
                // an overlong line.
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

// The whole word must be a number: "12x" and "+5" fail. The limits leave room for sums of a few
// such values in an int, which the box arithmetic in parse() relies on.
bool to_int(std::string_view word, long* value) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, *value);
    return ec == std::errc() && ptr == end && *value > -1000000 && *value < 1000000;
}

// Takes the keyword and exactly four integers; a zero width or height is allowed, a negative one
// is not.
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
    // Quotes are dropped wherever they stand, so "iso10646" with or without them compares equal to
    // UNICODE_REGISTRY.
    std::string value;
    for (char c : word)
        if (c != '"') value += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return value;
}

std::string where(size_t line, size_t glyph, const std::string& name) {
    return fm_at_line(line) + ": " + fm_glyph_number(glyph) + " (" + name + ")";
}

// Fills the font and the layout in one pass and stops at the first error, when both may be partly
// filled. Keywords it does not know are passed over, and nothing after ENDFONT is read. Reading
// uses the glyphs; rewrite_in_place() parses the kept bytes again for the offsets.
bool parse(const Bytes& in, FmFont* font, Layout* layout, std::string* error) {
    Reader reader{in};
    Line line;
    if (!reader.next(&line) || line.words == 0 || line.word[0] != "STARTFONT") {
        *error = "line 1: no STARTFONT";
        return false;
    }
    bool have_box = false, have_chars = false, in_properties = false;
    long chars = 0;
    while (reader.next(&line)) {
        if (line.words == 0) continue;
        std::string_view key = line.word[0];
        // Until ENDPROPERTIES each line is a property, so one named like a keyword is not taken
        // for that keyword.
        if (in_properties) {
            if (key == "ENDPROPERTIES") in_properties = false;
            if (key == "CHARSET_REGISTRY" && line.words > 1)
                font->unicode = unquoted_upper(line.word[1]) == UNICODE_REGISTRY;
            continue;
        }
        if (key == "COMMENT") continue;
        if (key == "STARTPROPERTIES") {
            in_properties = true;
        } else if (key == "FONTBOUNDINGBOX") {
            if (!box_of(line, &layout->font_box)) {
                *error = fm_at_line(reader.number) + ": bad FONTBOUNDINGBOX";
                return false;
            }
            if (layout->font_box.w > FM_CELL || layout->font_box.h > FM_CELL) {
                *error = fm_at_line(reader.number) + fm_format(": font bounding box %dx%d is larger than 8x8",
                                                              layout->font_box.w, layout->font_box.h);
                return false;
            }
            layout->font_box_line = {line.begin, line.next};
            have_box = true;
        } else if (key == "CHARS") {
            if (line.words != 2 || !to_int(line.word[1], &chars) || chars < 0) {
                *error = fm_at_line(reader.number) + ": bad CHARS";
                return false;
            }
            layout->chars_line = {line.begin, line.next};
            have_chars = true;
            // The count comes from the file, so the reserve is also bounded by the file's size:
            // 3,000 bytes reserve at most 100 glyphs whatever CHARS says.
            font->glyphs.reserve(static_cast<size_t>(std::min(chars, static_cast<long>(in.size() / MIN_GLYPH_BYTES))));
            layout->glyph_spans.reserve(font->glyphs.capacity());
        } else if (key == "STARTCHAR") {
            // The font's box has to be known first, as it places the glyph in the cell and stands
            // in for a missing BBX.
            if (!have_box) {
                *error = fm_at_line(reader.number) + ": STARTCHAR before FONTBOUNDINGBOX";
                return false;
            }
            // The glyph is added only once it is complete, so the present size is its index.
            size_t g = font->glyphs.size();
            std::string name(line.words > 1 ? line.word[1] : std::string_view());
            size_t start_line = reader.number;
            FmGlyph glyph;
            Box box = layout->font_box;
            bool have_encoding = false, done = false;
            Span span;
            while (!done) {
                if (!reader.next(&line)) {
                    *error = where(start_line, g, name) + ": no ENDCHAR";
                    return false;
                }
                if (line.words == 0) continue;
                std::string_view k = line.word[0];
                if (k == "STARTCHAR" || k == "ENDFONT") {
                    *error = where(start_line, g, name) + ": no ENDCHAR before " + fm_at_line(reader.number);
                    return false;
                }
                if (k == "ENCODING") {
                    long code;
                    if (line.words < 2 || !to_int(line.word[1], &code) || code < -1 || code > 0x10FFFF) {
                        *error = where(reader.number, g, name) + ": bad ENCODING";
                        return false;
                    }
                    // -1 stands for a glyph without a code and adds none. Further ENCODING lines
                    // in the same glyph each add their code.
                    if (code >= 0) glyph.codes.push_back(static_cast<uint32_t>(code));
                    have_encoding = true;
                } else if (k == "BBX") {
                    if (!box_of(line, &box)) {
                        *error = where(reader.number, g, name) + ": bad BBX";
                        return false;
                    }
                    span.begin = line.begin;
                } else if (k == "BITMAP") {
                    // Without a BBX line the replaced text starts at BITMAP, so a rewrite puts its
                    // own BBX there.
                    if (span.begin == 0) span.begin = line.begin;
                    // The y of the font box's top row, from which the cell's rows count down. With
                    // a font box of 8x8 at 0,-1 it is -1 + 8 - 1 = 6; a glyph 5x7 at y -1 then
                    // starts at row 6 + 1 - 7 + 1 = 1.
                    int top = layout->font_box.y + layout->font_box.h - 1;
                    int row0 = top - box.y - box.h + 1;
                    int col0 = box.x - layout->font_box.x;
                    // A box without area draws nothing, so its position does not matter. Others
                    // are held to the 8x8 cell, not to the font's box, which may be smaller; the
                    // row index and the shift below depend on this.
                    if (box.w > 0 && box.h > 0 &&
                        (box.w > FM_CELL || box.h > FM_CELL || row0 < 0 || row0 + box.h > FM_CELL || col0 < 0 ||
                         col0 + box.w > FM_CELL)) {
                        *error = where(reader.number, g, name) +
                                 fm_format(": BBX %d %d %d %d beyond the 8x8 cell", box.w, box.h, box.x, box.y);
                        return false;
                    }
                    // Rows are padded to whole bytes: 5 dots take (5 + 7) / 8 = 1 byte, so 2
                    // digits.
                    int digits = (box.w + 7) / 8 * HEX_DIGITS_A_BYTE;
                    for (int r = 0; r < box.h; ++r) {
                        bool more = reader.next(&line);
                        // Meeting the next keyword here means too few rows; without this test
                        // ENDCHAR would be reported as a bad hex digit.
                        if (!more || line.words != 1 || line.word[0] == "ENDCHAR" ||
                            line.word[0] == "STARTCHAR" || line.word[0] == "ENDFONT") {
                            *error = where(reader.number, g, name) +
                                     fm_format(": %d bitmap rows where BBX says %d", r, box.h);
                            return false;
                        }
                        std::string_view hex = line.word[0];
                        if (static_cast<int>(hex.size()) < digits) {
                            *error = where(reader.number, g, name) +
                                     fm_format(": bitmap row of %zu hex digits, %d dots need %d", hex.size(), box.w,
                                               digits);
                            return false;
                        }
                        int value = 0;
                        for (size_t i = 0; i < hex.size(); ++i) {
                            int v = hex_value(hex[i]);
                            if (v < 0) {
                                *error = where(reader.number, g, name) + fm_format(": bad hex digit '%c'", hex[i]);
                                return false;
                            }
                            // Longer rows are accepted: digits after the first byte are checked
                            // but add no dots, as a box is at most 8 wide.
                            if (i < static_cast<size_t>(HEX_DIGITS_A_BYTE)) value = value << 4 | v;
                        }
                        if (box.w > 0) {
                            // Clears the padding bits right of the box, then moves the dots to
                            // their column. For width 5 the mask is 0xF8, so 0x8F becomes 0x88,
                            // and at column 2 that is 0x22.
                            int kept = value & (0xFF << (FM_CELL - box.w)) & 0xFF;
                            glyph.rows[row0 + r] = static_cast<uint8_t>(glyph.rows[row0 + r] | (kept >> col0));
                        }
                    }
                } else if (k == "ENDCHAR") {
                    // The ENDCHAR line itself stays outside the span, so a rewritten body must not
                    // contain one.
                    span.end = line.begin;
                    done = true;
                }
            }
            if (!have_encoding) {
                *error = where(start_line, g, name) + ": no ENCODING";
                return false;
            }
            // With neither BBX nor BITMAP the span is empty, and a rewrite inserts the body just
            // before ENDCHAR.
            if (span.begin == 0) span.begin = span.end;
            layout->glyph_spans.push_back(span);
            font->glyphs.push_back(std::move(glyph));
        } else if (key == "ENDFONT") {
            if (!have_chars) {
                *error = fm_at_line(reader.number) + ": no CHARS line";
                return false;
            }
            // A wrong count is an error, so a rewrite can start from the number of glyphs read.
            if (static_cast<size_t>(chars) != font->glyphs.size()) {
                *error = fm_at_line(reader.number) +
                         fm_format(": CHARS says %ld glyphs, the font has %zu", chars, font->glyphs.size());
                return false;
            }
            layout->endfont = line.begin;
            font->width = layout->font_box.w;
            font->height = layout->font_box.h;
            return true;
        }
    }
    *error = fm_at_line(reader.number + 1) + ": no ENDFONT";
    return false;
}

// BBX, BITMAP and the rows of one glyph, in a box of the cell's full size.
std::string glyph_body(const FmGlyph& glyph, const Box& cell) {
    std::string text = fm_format("BBX %d %d %d %d\nBITMAP\n", cell.w, cell.h, cell.x, cell.y);
    for (uint8_t row : glyph.rows) text += fm_format("%02X\n", row);
    return text;
}

// The name and the ENCODING line follow from the code: 65 gives U+0041 in a Unicode font and
// char65 in another, both with ENCODING 65. A negative encoding gives "glyph" and the index, the
// only case in which the index is used.
std::string glyph_block(const FmGlyph& glyph, long encoding, long index, bool unicode, const Box& cell) {
    std::string name = encoding < 0 ? fm_format("glyph%ld", index)
                       : unicode    ? fm_format("U+%04lX", encoding)
                                    : fm_format("char%ld", encoding);
    std::string text = "STARTCHAR " + name + "\n";
    text += encoding < 0 ? fm_format("ENCODING -1 %ld\n", index) : fm_format("ENCODING %ld\n", encoding);
    text += fm_format("SWIDTH %d 0\nDWIDTH %d 0\n", SWIDTH, FM_CELL);
    return text + glyph_body(glyph, cell) + "ENDCHAR\n";
}

// Gathers the replacements as spans of the original text, then copies the text around them.
// font.bytes must be the file the glyphs came from, with the glyphs still in file order and new
// ones after them, because old and new are paired by index.
bool rewrite_in_place(const FmFont& font, Bytes* out, std::string* error) {
    FmFont base;
    Layout layout;
    if (!parse(font.bytes, &base, &layout, error)) return false;
    if (font.glyphs.size() < base.glyphs.size()) {
        *error = "the glyphs no longer match the file they were read from";
        return false;
    }
    // Every rewritten glyph fills the whole cell below the box's top left.
    const Box& fb = layout.font_box;
    // The lower edge moves so that the top left stays put: a font box 6x7 at y -1 has its top row
    // at 5, and the cell's y becomes -1 + 7 - 8 = -2, whose top row is again 5.
    Box cell = {FM_CELL, FM_CELL, fb.x, fb.y + fb.h - FM_CELL};
    struct Edit {
        Span span;
        std::string text;
    };
    std::vector<Edit> edits;
    bool changed = false;
    for (size_t g = 0; g < base.glyphs.size(); ++g) {
        // Only the dots are compared, so a glyph with the same rows keeps its text.
        if (std::memcmp(font.glyphs[g].rows, base.glyphs[g].rows, FM_CELL) == 0) continue;
        edits.push_back({layout.glyph_spans[g], glyph_body(font.glyphs[g], cell)});
        changed = true;
    }
    std::string added;
    size_t count = base.glyphs.size();
    // A glyph gets one block for each of its codes, so the count goes up by blocks, and a new
    // glyph without codes adds nothing.
    for (size_t g = base.glyphs.size(); g < font.glyphs.size(); ++g)
        for (uint32_t code : font.glyphs[g].codes) {
            added += glyph_block(font.glyphs[g], static_cast<long>(code), 0, font.unicode, cell);
            ++count;
        }
    if (!added.empty()) {
        edits.push_back({layout.chars_line, fm_format("CHARS %zu\n", count)});
        // An empty span replaces nothing: the new blocks go in right before the ENDFONT line.
        edits.push_back({{layout.endfont, layout.endfont}, added});
        changed = true;
    }
    // Rewritten glyphs are 8x8, so a smaller font box has to grow with them. As its top left does
    // not move, untouched glyphs land in the same dots when the file is read again.
    if (changed && (fb.w != cell.w || fb.h != cell.h))
        edits.push_back({layout.font_box_line,
                         fm_format("FONTBOUNDINGBOX %d %d %d %d\n", cell.w, cell.h, cell.x, cell.y)});
    // The copy below only moves forward, while the edits were gathered glyphs first and header
    // lines last.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.span.begin < b.span.begin; });
    out->clear();
    // The first original byte not yet copied or replaced.
    size_t at = 0;
    for (const Edit& edit : edits) {
        out->insert(out->end(), font.bytes.begin() + static_cast<long>(at),
                    font.bytes.begin() + static_cast<long>(edit.span.begin));
        fm_append(out, edit.text);
        at = edit.span.end;
    }
    // The rest after the last edit; with no edits this is the whole file, unchanged.
    out->insert(out->end(), font.bytes.begin() + static_cast<long>(at), font.bytes.end());
    return true;
}

}  // namespace

// The layout is dropped here, as a later rewrite works it out again from the kept bytes.
bool fm_read_bdf(const Bytes& in, FmFont* font, std::string* error) {
    Layout layout;
    return parse(in, font, &layout, error);
}

// A new font: each glyph once for each of its codes, in the order of the
// codes, then the glyphs without a code by their index (blank ones, such as
// the unused places of a console font, are left out).
bool fm_write_bdf(const FmFont& font, Bytes* out, std::string* error) {
    // Only a font that came from BDF has text to preserve; any other is written from scratch
    // below.
    if (font.format == FM_BDF && !font.bytes.empty()) return rewrite_in_place(font, out, error);
    const Box cell = {FM_CELL, FM_CELL, 0, NEW_BOX_BOTTOM};
    std::vector<FmCodeGlyph> codes = fm_codes_in_order(font);
    // The glyphs are collected first because the CHARS line before them needs their final count.
    std::string body;
    size_t count = 0;
    for (const FmCodeGlyph& pair : codes) {
        body += glyph_block(font.glyphs[pair.glyph], static_cast<long>(pair.code), 0, true, cell);
        ++count;
    }
    static const uint8_t blank[FM_CELL] = {};
    for (size_t g = 0; g < font.glyphs.size(); ++g)
        if (font.glyphs[g].codes.empty() && std::memcmp(font.glyphs[g].rows, blank, FM_CELL) != 0) {
            // The index goes into both the name and the ENCODING line: glyph 5 becomes "glyph5"
            // with "ENCODING -1 5".
            body += glyph_block(font.glyphs[g], -1, static_cast<long>(g), true, cell);
            ++count;
        }
    out->clear();
    fm_append(out, NEW_FONT_HEADER);
    fm_append(out, fm_format("CHARS %zu\n", count));
    fm_append(out, body);
    fm_append(out, "ENDFONT\n");
    return true;
}
