// The editor's font, the one copy of it: every glyph by number, in pages of
// 256 numbers that are made when a glyph first goes there and then kept, so
// that finding, adding and removing a glyph costs the same in any font. Beside
// the glyphs the font keeps what the history needs from each edit: the glyphs
// touched while a step is open, as they were, and how many glyphs differ from
// the saved state.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "canvas/canvas.h"
#include "canvas/canvas_private.h"

namespace {

constexpr uint32_t PAGE_BITS = 8;
constexpr uint32_t PAGE_GLYPHS = 1u << PAGE_BITS;  // 256
constexpr uint32_t PAGE_MASK = PAGE_GLYPHS - 1;
constexpr uint32_t PAGE_COUNT = (CV_LAST_NUMBER >> PAGE_BITS) + 1;
constexpr uint32_t WORD_BITS = 64;
constexpr uint32_t PAGE_WORDS = PAGE_GLYPHS / WORD_BITS;

struct Bits {
    uint64_t words[PAGE_WORDS] = {};
    bool has(uint32_t i) const { return (words[i / WORD_BITS] >> (i % WORD_BITS)) & 1u; }
    void put(uint32_t i, bool on) {
        const uint64_t bit = uint64_t{1} << (i % WORD_BITS);
        words[i / WORD_BITS] = on ? (words[i / WORD_BITS] | bit) : (words[i / WORD_BITS] & ~bit);
    }
};

// The rows of a glyph the page lacks are kept blank.
struct Page {
    Bits present;
    Bits touched;  // in the step open
    uint32_t count = 0;
    std::unique_ptr<uint8_t[]> rows;  // PAGE_GLYPHS x the font's cell height
};

// The saved state: the rows of every page as last saved (null: blank).
using Saved = std::array<std::unique_ptr<uint8_t[]>, PAGE_COUNT>;

struct FontState {
    std::array<std::unique_ptr<Page>, PAGE_COUNT> pages;
    size_t count = 0;
    // Every glyph's rows are CV_GLYPH_ROWS bytes, whatever its cell's height
    // (a trait of the font, which the history puts back with the rest).
    int16_t height = CV_GLYPH_ROWS;
    std::shared_ptr<CvFontTraits> traits;  // null: by position, no code points (the program's start)
    std::unique_ptr<Saved> saved;          // null: nothing saved, every glyph blank
    size_t differing = 0;                  // glyphs whose rows differ from the saved state
    // The step open.
    bool open = false;
    bool failed = false;
    std::vector<CvTouched> touched;
    std::vector<uint8_t> touched_rows;
    std::unique_ptr<Saved> saved_at_open;  // the saved state at open, once the step replaced it
    size_t differing_at_open = 0;
    bool saved_replaced = false;
};
FontState font;

const CvFontTraits NO_TRAITS;

const CvFontTraits& traits() { return font.traits ? *font.traits : NO_TRAITS; }

size_t page_bytes() { return static_cast<size_t>(PAGE_GLYPHS) * static_cast<size_t>(font.height); }

std::vector<CvCodePoint>::const_iterator code_point_at(uint32_t number) {
    const std::vector<CvCodePoint>& all = traits().code_points;
    return std::lower_bound(all.begin(), all.end(), number,
                            [](const CvCodePoint& c, uint32_t n) { return c.number < n; });
}

// The page of `number`, made blank when there is none; null without memory.
Page* page_for(uint32_t number) {
    std::unique_ptr<Page>& page = font.pages[number >> PAGE_BITS];
    if (page) return page.get();
    std::unique_ptr<Page> made(new (std::nothrow) Page);
    if (!made) return nullptr;
    made->rows.reset(new (std::nothrow) uint8_t[page_bytes()]());
    if (!made->rows) return nullptr;
    page = std::move(made);
    return page.get();
}

uint8_t* rows_in(Page* page, uint32_t number) {
    return page->rows.get() + static_cast<size_t>(number & PAGE_MASK) * static_cast<size_t>(font.height);
}

// True when the glyph's rows differ from those last saved.
bool differs_from_saved(uint32_t number, const uint8_t* rows) {
    const size_t height = static_cast<size_t>(font.height);
    const uint8_t* saved = nullptr;
    if (font.saved && (*font.saved)[number >> PAGE_BITS])
        saved = (*font.saved)[number >> PAGE_BITS].get() + static_cast<size_t>(number & PAGE_MASK) * height;
    for (size_t r = 0; r < height; ++r)
        if (rows[r] != (saved ? saved[r] : 0)) return true;
    return false;
}

// Remembers the glyph as it was, the first time the step open touches it.
bool record_touch(Page* page, uint32_t number) {
    const uint32_t i = number & PAGE_MASK;
    if (!font.open || page->touched.has(i)) return true;
    const uint8_t* rows = rows_in(page, number);
    try {
        font.touched.push_back(CvTouched{number, page->present.has(i)});
        try {
            font.touched_rows.insert(font.touched_rows.end(), rows, rows + font.height);
        } catch (const std::bad_alloc&) {
            font.touched.pop_back();
            throw;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    page->touched.put(i, true);
    return true;
}

// The one way a glyph changes: `edit` writes its rows (blank when the font
// lacked it); the font holds it afterwards unless `keep` is false, when the
// rows are made blank. Recorded for the step open; without memory nothing
// is done and the step fails.
template <typename Edit>
void change(uint32_t number, bool keep, bool record, Edit edit) {
    if (number > CV_LAST_NUMBER) return;
    Page* page = keep ? page_for(number) : font.pages[number >> PAGE_BITS].get();
    if (!page) {
        if (keep) font.failed = true;
        return;
    }
    const uint32_t i = number & PAGE_MASK;
    const bool had = page->present.has(i);
    if (!had && !keep) return;
    if (record && !record_touch(page, number)) {
        font.failed = true;
        return;
    }
    uint8_t* rows = rows_in(page, number);
    const bool differed = differs_from_saved(number, rows);
    if (keep)
        edit(rows);
    else
        std::memset(rows, 0, static_cast<size_t>(font.height));
    if (had != keep) {
        page->present.put(i, keep);
        page->count = keep ? page->count + 1 : page->count - 1;
        font.count = keep ? font.count + 1 : font.count - 1;
    }
    const bool differs = differs_from_saved(number, rows);
    font.differing = font.differing + (differs ? 1 : 0) - (differed ? 1 : 0);
}

void put_rows(uint32_t number, const uint8_t* rows, bool record) {
    const size_t height = static_cast<size_t>(font.height);
    change(number, true, record, [&](uint8_t* to) { std::memmove(to, rows, height); });
}

// The touched marks go with the step.
void clear_touched() {
    for (const CvTouched& t : font.touched) font.pages[t.number >> PAGE_BITS]->touched.put(t.number & PAGE_MASK, false);
    std::vector<CvTouched>().swap(font.touched);
    std::vector<uint8_t>().swap(font.touched_rows);
}

// The first glyph of page p at index `from` or after.
bool next_in_page(uint32_t p, uint32_t from, uint32_t* number) {
    const Page* page = font.pages[p].get();
    if (!page || page->count == 0) return false;
    for (uint32_t w = from / WORD_BITS; w < PAGE_WORDS; ++w) {
        uint64_t bits = page->present.words[w];
        if (w == from / WORD_BITS) bits &= ~uint64_t{0} << (from % WORD_BITS);
        if (bits) {
            *number = (p << PAGE_BITS) + w * WORD_BITS + static_cast<uint32_t>(__builtin_ctzll(bits));
            return true;
        }
    }
    return false;
}

// The last glyph of page p before index `before`.
bool previous_in_page(uint32_t p, uint32_t before, uint32_t* number) {
    const Page* page = font.pages[p].get();
    if (!page || page->count == 0 || before == 0) return false;
    for (uint32_t w = (before - 1) / WORD_BITS + 1; w-- > 0;) {
        uint64_t bits = page->present.words[w];
        if (w == (before - 1) / WORD_BITS && (before % WORD_BITS) != 0) bits &= (uint64_t{1} << (before % WORD_BITS)) - 1;
        if (bits) {
            *number = (p << PAGE_BITS) + w * WORD_BITS + (WORD_BITS - 1 - static_cast<uint32_t>(__builtin_clzll(bits)));
            return true;
        }
    }
    return false;
}

}  // namespace

void cv_font_init() { font = FontState{}; }

int16_t cv_font_cell_height() { return traits().height; }

int16_t cv_cells_y() { return std::min<int16_t>(CV_CELLS_Y, static_cast<int16_t>(CV_DOTS_Y / cv_font_cell_height())); }

int16_t cv_shown_dots_y() { return static_cast<int16_t>(cv_cells_y() * cv_font_cell_height()); }

// The traits a step of the history may hold are never changed: a new font
// has traits of its own. Every glyph goes, each a change of the step open.
void cv_font_start(bool by_code, bool table, int16_t height) {
    uint32_t number = 0;
    for (uint32_t from = 0; from <= CV_LAST_NUMBER && cv_font_next_number(from, &number); from = number + 1)
        cv_font_remove(number);
    std::shared_ptr<CvFontTraits> fresh(new (std::nothrow) CvFontTraits);
    if (!fresh) {
        font.failed = true;
        return;
    }
    fresh->by_code = by_code;
    fresh->table = table && !by_code;
    fresh->height = std::clamp(height, CV_DESIGN_CELL_HEIGHT, CV_MAX_CELL_HEIGHT);
    font.traits = std::move(fresh);
}

void cv_font_set_codes(uint32_t number, const std::vector<uint32_t>& codes) {
    try {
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
    } catch (const std::bad_alloc&) {
        font.failed = true;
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

bool cv_font_has(uint32_t number) { return cv_font_rows(number) != nullptr; }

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

// Shared with the history from here on: cv_font_set_codes copies before it writes.
void cv_font_set_traits(CvTraits traits) {
    if (traits != font.traits) font.traits = std::const_pointer_cast<CvFontTraits>(traits);
}

void cv_font_put(uint32_t number, const uint8_t* rows) { put_rows(number, rows, true); }

void cv_font_remove(uint32_t number) {
    change(number, false, true, [](uint8_t*) {});
}

const uint8_t* cv_font_rows(uint32_t number) {
    if (number > CV_LAST_NUMBER) return nullptr;
    Page* page = font.pages[number >> PAGE_BITS].get();
    if (!page || !page->present.has(number & PAGE_MASK)) return nullptr;
    return rows_in(page, number);
}

size_t cv_font_count() { return font.count; }

bool cv_font_by_code() { return traits().by_code; }

uint32_t cv_font_last_number() {
    uint32_t number = 0;
    for (uint32_t p = PAGE_COUNT; p-- > 0;)
        if (previous_in_page(p, PAGE_GLYPHS, &number)) return number;
    return 0;
}

bool cv_font_next_number(uint32_t from, uint32_t* number) {
    if (from > CV_LAST_NUMBER) return false;
    if (next_in_page(from >> PAGE_BITS, from & PAGE_MASK, number)) return true;
    for (uint32_t p = (from >> PAGE_BITS) + 1; p < PAGE_COUNT; ++p)
        if (next_in_page(p, 0, number)) return true;
    return false;
}

bool cv_font_previous_number(uint32_t before, uint32_t* number) {
    if (before > CV_LAST_NUMBER) before = CV_LAST_NUMBER + 1;
    const uint32_t p = before >> PAGE_BITS;
    if (p < PAGE_COUNT && previous_in_page(p, before & PAGE_MASK, number)) return true;
    for (uint32_t q = p; q-- > 0;)
        if (previous_in_page(q, PAGE_GLYPHS, number)) return true;
    return false;
}

// ---- The canvas: a view of the font ------------------------------------------

namespace {

constexpr uint8_t LEFT_DOT_BIT = 0x80;

}  // namespace

int16_t cv_dot(int16_t x, int16_t y) {
    if (y >= cv_shown_dots_y()) return 0;
    const int16_t row = static_cast<int16_t>(y % cv_font_cell_height());
    const uint8_t* rows = cv_font_rows(cv_view_number(x, y));
    return rows && (rows[row] & (LEFT_DOT_BIT >> (x % CV_CELL_DOTS))) ? 1 : 0;
}

// A dot cleared in a glyph the font lacks leaves it out.
void cv_put_dot(int16_t x, int16_t y, int16_t set) {
    if (y >= cv_shown_dots_y()) return;
    const int16_t row = static_cast<int16_t>(y % cv_font_cell_height());
    const uint32_t number = cv_view_number(x, y);
    const uint8_t bit = static_cast<uint8_t>(LEFT_DOT_BIT >> (x % CV_CELL_DOTS));
    if (!set && !cv_font_rows(number)) return;
    change(number, true, true, [&](uint8_t* rows) {
        rows[row] = static_cast<uint8_t>(set ? (rows[row] | bit) : (rows[row] & ~bit));
    });
}

// Cell by cell: each glyph in view is looked up once. The dots below the
// cells shown are clear.
CvCanvas cv_canvas() {
    CvCanvas canvas{};
    const uint32_t first = cv_view_first();
    const int16_t height = cv_font_cell_height();
    const uint32_t shown = CV_ROW_NUMBERS * static_cast<uint32_t>(cv_cells_y());
    for (uint32_t k = 0; k < shown; ++k) {
        const uint8_t* rows = cv_font_rows(first + k);
        if (!rows) continue;
        uint8_t* cell = canvas.dots + (k / CV_ROW_NUMBERS) * static_cast<uint32_t>(height) * CV_STRIDE +
                        (k % CV_ROW_NUMBERS) * CV_CELL_DOTS;
        for (int16_t r = 0; r < height; ++r)
            for (int16_t i = 0; i < CV_CELL_DOTS; ++i)
                cell[r * CV_STRIDE + i] = (rows[r] & (LEFT_DOT_BIT >> i)) ? 1 : 0;
    }
    return canvas;
}

// The glyphs in view that the font holds become blank; the others stay out.
void cv_clear() {
    const uint32_t first = cv_view_first();
    const uint32_t shown = CV_ROW_NUMBERS * static_cast<uint32_t>(cv_cells_y());
    for (uint32_t k = 0; k < shown; ++k)
        if (cv_font_rows(first + k))
            change(first + k, true, true, [](uint8_t* rows) { std::memset(rows, 0, static_cast<size_t>(font.height)); });
}

// ---- What the font tells the history -----------------------------------------

void cv_font_open_step() {
    if (font.open) clear_touched();
    font.open = true;
    font.failed = false;
    font.saved_replaced = false;
    font.saved_at_open.reset();
}

bool cv_font_step_open() { return font.open; }
bool cv_font_step_failed() { return font.failed; }
const std::vector<CvTouched>& cv_font_touched() { return font.touched; }
const std::vector<uint8_t>& cv_font_touched_rows() { return font.touched_rows; }

void cv_font_close_step() {
    clear_touched();
    font.open = false;
    font.failed = false;
    font.saved_replaced = false;
    font.saved_at_open.reset();
}

// The saved state goes back first, so that the count of glyphs that differ
// from it follows each glyph put back.
void cv_font_roll_back() {
    if (font.saved_replaced) {
        font.saved = std::move(font.saved_at_open);
        font.differing = font.differing_at_open;
    }
    const size_t height = static_cast<size_t>(font.height);
    for (size_t t = font.touched.size(); t-- > 0;) {
        const CvTouched& touched = font.touched[t];
        if (touched.had)
            put_rows(touched.number, font.touched_rows.data() + t * height, false);
        else
            change(touched.number, false, false, [](uint8_t*) {});
    }
    cv_font_close_step();
}

bool cv_font_mark_saved() {
    std::unique_ptr<Saved> saved(new (std::nothrow) Saved);
    if (!saved) {
        font.failed = true;
        return false;
    }
    for (uint32_t p = 0; p < PAGE_COUNT; ++p) {
        const Page* page = font.pages[p].get();
        if (!page || page->count == 0) continue;
        (*saved)[p].reset(new (std::nothrow) uint8_t[page_bytes()]);
        if (!(*saved)[p]) {
            font.failed = true;
            return false;
        }
        std::memcpy((*saved)[p].get(), page->rows.get(), page_bytes());
    }
    if (font.open && !font.saved_replaced) {
        font.saved_at_open = std::move(font.saved);
        font.differing_at_open = font.differing;
        font.saved_replaced = true;
    }
    font.saved = std::move(saved);
    font.differing = 0;
    return true;
}

bool cv_font_modified() { return font.differing != 0; }
