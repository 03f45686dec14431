// The editor's font: every glyph by number, kept in ascending order, and its
// exchange with the canvas, which holds the dots of the six rows in view.
#include <algorithm>
#include <cstring>
#include <memory>

#include "canvas/canvas.h"
#include "canvas/canvas_private.h"

namespace {

constexpr uint8_t LEFT_DOT_BIT = 0x80;

struct FontState {
    std::vector<CvGlyph> glyphs;  // ascending number
    std::shared_ptr<CvFontTraits> traits;  // null: by position, no code points (the program's start)
};
FontState font;

const CvFontTraits NO_TRAITS;

const CvFontTraits& traits() { return font.traits ? *font.traits : NO_TRAITS; }

std::vector<CvCodePoint>::const_iterator code_point_at(uint32_t number) {
    const std::vector<CvCodePoint>& all = traits().code_points;
    return std::lower_bound(all.begin(), all.end(), number,
                            [](const CvCodePoint& c, uint32_t n) { return c.number < n; });
}

std::vector<CvGlyph>::iterator find_at_or_after(uint32_t number) {
    return std::lower_bound(font.glyphs.begin(), font.glyphs.end(), number,
                            [](const CvGlyph& g, uint32_t n) { return g.number < n; });
}

// Canvas offset of the top-left dot of cell k of the view (k = number - first).
int cell_offset(uint32_t k) {
    return static_cast<int>((k / CV_CELLS_X) * CV_CELL_DOTS * CV_STRIDE + (k % CV_CELLS_X) * CV_CELL_DOTS);
}

void pack_cell(const uint8_t* canvas, uint32_t k, uint8_t rows[CV_GLYPH_ROWS]) {
    const uint8_t* row = canvas + cell_offset(k);
    for (int r = 0; r < CV_GLYPH_ROWS; ++r, row += CV_STRIDE) {
        rows[r] = 0;
        for (int i = 0; i < CV_CELL_DOTS; ++i)
            if (row[i] != 0) rows[r] = static_cast<uint8_t>(rows[r] | (LEFT_DOT_BIT >> i));
    }
}

bool blank(const uint8_t rows[CV_GLYPH_ROWS]) {
    for (int r = 0; r < CV_GLYPH_ROWS; ++r)
        if (rows[r]) return false;
    return true;
}

}  // namespace

void cv_font_init() { font = FontState{}; }

// The traits a step of the history may hold are never changed: a new font
// has traits of its own.
void cv_font_start(bool by_code, bool table) {
    font.glyphs.clear();
    font.traits = std::make_shared<CvFontTraits>();
    font.traits->by_code = by_code;
    font.traits->table = table && !by_code;
}

void cv_font_set_codes(uint32_t number, const std::vector<uint32_t>& codes) {
    if (!font.traits || font.traits.use_count() > 1) font.traits = std::make_shared<CvFontTraits>(traits());
    std::vector<CvCodePoint>& all = font.traits->code_points;
    auto at = all.begin() + (code_point_at(number) - all.cbegin());
    const bool found = at != all.end() && at->number == number;
    if (codes.empty()) {
        if (found) all.erase(at);
    } else if (found) {
        at->codes = codes;
    } else {
        all.insert(at, CvCodePoint{number, codes});
    }
}

std::vector<uint32_t> cv_font_codes(uint32_t number) {
    auto at = code_point_at(number);
    if (at == traits().code_points.end() || at->number != number) return {};
    return at->codes;
}

bool cv_font_code_point(uint32_t number, uint32_t* code_point) {
    auto at = code_point_at(number);
    if (at == traits().code_points.end() || at->number != number) return false;
    *code_point = at->codes.front();
    return true;
}

bool cv_font_has_codes() { return traits().table || !traits().code_points.empty(); }

bool cv_font_has_table() { return traits().table; }

bool cv_font_has(uint32_t number) {
    cv_view_store();
    auto at = find_at_or_after(number);
    return at != font.glyphs.end() && at->number == number;
}

const CvGlyph* cv_font_glyph_beside(uint32_t number, bool forward) {
    if (forward) {
        if (number >= CV_LAST_NUMBER) return nullptr;
        auto at = find_at_or_after(number + 1);
        return at == font.glyphs.end() ? nullptr : &*at;
    }
    auto at = find_at_or_after(number);
    return at == font.glyphs.begin() ? nullptr : &*(at - 1);
}

// The first glyph in number order whose codes hold the character; else, in a
// font without a table, the glyph numbered so.
bool cv_font_glyph_of(uint32_t code_point, uint32_t* number) {
    for (const CvCodePoint& mapped : traits().code_points)
        if (std::find(mapped.codes.begin(), mapped.codes.end(), code_point) != mapped.codes.end()) {
            *number = mapped.number;
            return true;
        }
    if (traits().table || !cv_font_has(code_point)) return false;
    *number = code_point;
    return true;
}

CvTraits cv_font_traits() { return font.traits; }

// Shared with the history from here on: cv_font_map copies before it writes.
void cv_font_set_traits(CvTraits traits) {
    if (traits != font.traits) font.traits = std::const_pointer_cast<CvFontTraits>(traits);
}

void cv_font_put(uint32_t number, const uint8_t rows[CV_GLYPH_ROWS]) {
    if (number > CV_LAST_NUMBER) return;
    auto at = font.glyphs.end();
    if (font.glyphs.empty() || font.glyphs.back().number < number) {
        at = font.glyphs.insert(at, CvGlyph{number, {}});  // a file's glyphs come mostly in order
    } else {
        at = find_at_or_after(number);
        if (at == font.glyphs.end() || at->number != number) at = font.glyphs.insert(at, CvGlyph{number, {}});
    }
    std::memcpy(at->rows, rows, CV_GLYPH_ROWS);
}

void cv_font_remove(uint32_t number) {
    auto at = find_at_or_after(number);
    if (at != font.glyphs.end() && at->number == number) font.glyphs.erase(at);
}

bool cv_font_get(uint32_t number, uint8_t rows[CV_GLYPH_ROWS]) {
    auto at = find_at_or_after(number);
    if (at == font.glyphs.end() || at->number != number) {
        std::memset(rows, 0, CV_GLYPH_ROWS);
        return false;
    }
    std::memcpy(rows, at->rows, CV_GLYPH_ROWS);
    return true;
}

const std::vector<CvGlyph>& cv_font_glyphs() {
    cv_view_store();
    return font.glyphs;
}

bool cv_font_by_code() { return traits().by_code; }

uint32_t cv_font_last_number() { return font.glyphs.empty() ? 0 : font.glyphs.back().number; }

bool cv_font_next_number(uint32_t from, uint32_t* number) {
    auto at = find_at_or_after(from);
    if (at == font.glyphs.end()) return false;
    *number = at->number;
    return true;
}

bool cv_font_previous_number(uint32_t before, uint32_t* number) {
    auto at = find_at_or_after(before);
    if (at == font.glyphs.begin()) return false;
    *number = (at - 1)->number;
    return true;
}

// A shown glyph the font lacks joins it only once it has a dot.
void cv_view_store() {
    const uint8_t* canvas = cv_canvas();
    if (!canvas) return;
    const uint32_t first = cv_view_first();
    for (uint32_t k = 0; k < CV_ROW_NUMBERS * CV_CELLS_Y; ++k) {
        uint8_t rows[CV_GLYPH_ROWS];
        pack_cell(canvas, k, rows);
        auto at = find_at_or_after(first + k);
        if (at != font.glyphs.end() && at->number == first + k)
            std::memcpy(at->rows, rows, CV_GLYPH_ROWS);
        else if (!blank(rows))
            cv_font_put(first + k, rows);
    }
}

void cv_view_fetch() {
    uint8_t* canvas = cv_canvas();
    if (!canvas) return;
    const uint32_t first = cv_view_first();
    for (uint32_t k = 0; k < CV_ROW_NUMBERS * CV_CELLS_Y; ++k) {
        uint8_t rows[CV_GLYPH_ROWS];
        cv_font_get(first + k, rows);
        uint8_t* row = canvas + cell_offset(k);
        for (int r = 0; r < CV_GLYPH_ROWS; ++r, row += CV_STRIDE)
            for (int i = 0; i < CV_CELL_DOTS; ++i) row[i] = (rows[r] & (LEFT_DOT_BIT >> i)) ? 1 : 0;
    }
}
