// The font canvas and the editor cursor, the editor's font (every glyph by
// number) and the view the canvas shows of it, the canvas display (magnified
// grid, labels, actual-size preview, cursor mark, frames), the history, the
// info line and dot edit mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "input/task.h"

// ---- Font canvas ------------------------------------------------------------
constexpr int16_t CV_CELLS_X = 16;               // glyph cells across
constexpr int16_t CV_CELLS_Y = 6;                // glyph cells down
constexpr int16_t CV_CELL_DOTS = 8;              // a cell is 8 x 8 dots
constexpr int16_t CV_DOTS_X = CV_CELLS_X * CV_CELL_DOTS;  // 128
constexpr int16_t CV_DOTS_Y = CV_CELLS_Y * CV_CELL_DOTS;  // 48
constexpr int16_t CV_STRIDE = CV_DOTS_X;         // dots of a row of the canvas
constexpr int CV_WORK_BYTES = 20000;

// Allocates the work buffer and the pull-down's save-under buffer
// (ui_alloc_save_under), in this order; 0 at the first allocation that
// fails. The canvas itself is a view of the font and needs none.
int16_t cv_alloc();
// Every dot of the canvas clear: the glyphs in view become blank (paints nothing).
void cv_clear();
// Puts the canvas module back to its state at program start: cursor at
// (0, 0), full limits, an empty font, the work buffer (if held) cleared, the
// right button setting dots, no history, no title sent. Buffers already
// obtained are kept.
void cv_init();
// The canvas: the dots of the six rows of sixteen glyphs in view, as the
// design lays them out (dot (x, y) at [y * CV_STRIDE + x], 1 set), computed
// from the font. It is a copy: the font is changed only through the edits.
struct CvCanvas {
    uint8_t dots[CV_DOTS_X * CV_DOTS_Y];
    uint8_t operator[](int offset) const { return dots[offset]; }
    const uint8_t* begin() const { return dots; }
    const uint8_t* end() const { return dots + sizeof dots; }
};
CvCanvas cv_canvas();
// Dot (x, y) of the canvas: 1 set, 0 clear (a glyph the font lacks is blank).
int16_t cv_dot(int16_t x, int16_t y);
// Stores dot (x, y) into its glyph without painting it (cv_set_dot and
// cv_clear_dot paint as well). A glyph the font lacks joins it only once it
// has a dot.
void cv_put_dot(int16_t x, int16_t y, int16_t set);
uint8_t* cv_work_buffer();

// Cursor limits: left and top inclusive, right and bottom exclusive.
void cv_set_limits(int16_t left, int16_t top, int16_t right, int16_t bottom);
void cv_full_limits();
void cv_get_limits(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom);
int16_t cv_allowed(int16_t x, int16_t y);
// The editor cursor at (0, 0) and the full limits.
void cv_home();
int16_t cv_cursor_x();
int16_t cv_cursor_y();

// ---- The font: every glyph by number -------------------------------------------
// The editor's font is the one copy of the font: every glyph of the file it
// came from by its number there (position or code), sparsely, up to
// CV_LAST_NUMBER, each the font's cell height of row bytes (top first, bit 7
// leftmost; a cell is 8 dots wide). The canvas is a view of six rows of
// sixteen numbers onto it. Every edit is one of the functions below (or a
// dot of the canvas display); none of the getters writes.
constexpr uint32_t CV_LAST_NUMBER = 0x10FFFF;
constexpr int16_t CV_DESIGN_CELL_HEIGHT = CV_CELL_DOTS;  // the 8 x 8 cell of fonts up to 8 x 8
constexpr int16_t CV_MAX_CELL_HEIGHT = 32;               // a taller font's cell: 8 x its height, up to 8 x 32
// The row bytes a glyph has in the font: its cell's rows, then blank ones.
constexpr int16_t CV_GLYPH_ROWS = CV_MAX_CELL_HEIGHT;
// A glyph as the font holds it: rows points to CV_GLYPH_ROWS bytes, valid
// until the font is next changed.
struct CvGlyph {
    uint32_t number;
    const uint8_t* rows;
};
// Empties the font. by_code: numbered by code, so paging skips empty rows;
// table: numbered by position with a Unicode table that gives the glyphs'
// characters (else a glyph's number is its character); height: the cell's
// rows (CV_DESIGN_CELL_HEIGHT to CV_MAX_CELL_HEIGHT).
void cv_font_start(bool by_code, bool table = false, int16_t height = CV_DESIGN_CELL_HEIGHT);
// The rows of a glyph's cell: the font's cell height, 8 dots wide.
int16_t cv_font_cell_height();
// The rows of cells the canvas shows: as many as fit in its CV_DOTS_Y dots
// down, at most CV_CELLS_Y (6 of 8 x 8, 3 of 8 x 16, 1 of 8 x 32).
int16_t cv_cells_y();
// The canvas dots down that the cells shown cover; those below them are
// outside the grid, where the cursor never goes.
int16_t cv_shown_dots_y();
// Adds the glyph, or replaces the rows of the one with its number (rows:
// CV_GLYPH_ROWS bytes, blank below the cell). The canvas shows it at once.
void cv_font_put(uint32_t number, const uint8_t* rows);
// Takes the glyph out of the font; nothing when it lacks it.
void cv_font_remove(uint32_t number);
// The rows of the glyph, null when the font lacks it.
const uint8_t* cv_font_rows(uint32_t number);
// The number of glyphs the font holds.
size_t cv_font_count();
// The first number at or after `from`, the last before `before`; false when none.
bool cv_font_next_number(uint32_t from, uint32_t* number);
bool cv_font_previous_number(uint32_t before, uint32_t* number);
// Every glyph in ascending number: for (const CvGlyph& glyph : cv_font_glyphs()).
class CvGlyphs {
public:
    class Iterator {
    public:
        explicit Iterator(bool end, uint32_t number = 0) : end_(end), number_(number) {}
        CvGlyph operator*() const { return CvGlyph{number_, cv_font_rows(number_)}; }
        Iterator& operator++() {
            end_ = number_ == CV_LAST_NUMBER || !cv_font_next_number(number_ + 1, &number_);
            return *this;
        }
        bool operator!=(const Iterator& other) const {
            return end_ != other.end_ || (!end_ && number_ != other.number_);
        }

    private:
        bool end_;
        uint32_t number_;
    };
    Iterator begin() const {
        uint32_t first = 0;
        return cv_font_next_number(0, &first) ? Iterator(false, first) : Iterator(true);
    }
    Iterator end() const { return Iterator(true); }
};
inline CvGlyphs cv_font_glyphs() { return CvGlyphs{}; }
bool cv_font_by_code();
// The Unicode code points the font maps a glyph to (its table's entry, or
// codes given with Ctrl+U), in their order; none takes the glyph out of the
// mapping. Kept until the next cv_font_start.
void cv_font_set_codes(uint32_t number, const std::vector<uint32_t>& codes);
// The code points of the glyph; empty when it has none.
std::vector<uint32_t> cv_font_codes(uint32_t number);
// True when the font maps glyphs to code points: it has a table, or Ctrl+U
// gave a glyph codes.
bool cv_font_has_codes();
bool cv_font_has_table();
// The glyph of a character: the first glyph the font maps it to; in a font
// whose glyphs' numbers are their characters (no table), else the glyph of
// that number. False when the font has no such glyph.
bool cv_font_glyph_of(uint32_t code_point, uint32_t* number);

// ---- The view ---------------------------------------------------------------------
constexpr uint32_t CV_ROW_NUMBERS = CV_CELLS_X;  // numbers of a row of cells
constexpr uint32_t CV_DESIGN_FIRST = 0x20;       // the first number the view shows at start
// The number of the glyph at the top-left of the view (0x20 at the design's rows).
uint32_t cv_view_first();
// The number of the glyph that canvas dot (x, y) belongs to.
uint32_t cv_view_number(int16_t x, int16_t y);
// Back to the design's rows; draws nothing.
void cv_view_home();
// The keys of the canvas at the main menu, in Dot mode and at the Edit bar:
// undo and redo, PgUp, PgDn (with SHIFT one row), Home, Ctrl+G (Go to), Tab
// and Shift+Tab (the next and previous glyph with dots), Ctrl+U (the glyph's
// codes) and F2 (the info line).
enum CvKeyResult : int16_t {
    CV_KEY_NONE,  // not a key of the canvas
    CV_KEY_DONE,  // done; the header band is as it was
    CV_KEY_BAND,  // done, and the header band was used: the caller draws its own again
};
InTask<CvKeyResult> cv_key(uint16_t code);
// True for the codes cv_key takes.
bool cv_is_key(uint16_t code);

// ---- Info line ----------------------------------------------------------------
// One line beside the preview: the number of the glyph under the editor
// cursor, its character or code point, and the dot's column and row in it.
// Off at start; F2 or the configuration's INFO turns it on.
void cv_set_info(int16_t on);
// Draws the line afresh when it is on (every cursor move and redraw does).
void cv_info_update();
// F2 turns the line on (drawn) or off (cleared): at the main menu, in Dot
// mode, at the Edit bar and while choosing or placing a rectangle. True when
// the code was F2.
bool cv_info_key(uint16_t code);

// ---- Canvas display ---------------------------------------------------------
// A rectangle of dots, both corners included.
struct CvRect {
    int16_t x1, y1, x2, y2;
};

// Centre of the dot's square in the magnified grid.
void cv_dot_to_screen(int16_t x, int16_t y, int16_t* sx, int16_t* sy);
// Paint, then store 1 (set) or 0 (clear). The caller hides the pointer.
void cv_set_dot(int16_t x, int16_t y);
void cv_clear_dot(int16_t x, int16_t y);
// All or nothing: an allowed target becomes the cursor and gets the mark.
void cv_move_cursor_to(int16_t x, int16_t y);
void cv_move_cursor_by(int16_t dx, int16_t dy);
// cv_move_cursor_by with the dx, dy of a motion code: what every mode does
// with the motion codes it polls.
void cv_move_cursor_by_motion(uint16_t code);
void cv_paint_on(int16_t x, int16_t y);
void cv_paint_off(int16_t x, int16_t y);
void cv_paint_all();
void cv_draw_grid();
// Clears below the header band and draws grid, labels, dots and cursor mark.
void cv_redraw();
void cv_show_cursor();
// XOR outline through the centres of the corner dots, colour 12.
void cv_xor_frame(const CvRect& rect);

// ---- History: undo and redo ------------------------------------------------
// A step keeps the glyphs an action changed, anywhere in the font, as they
// were and as they became: the font tells the history which glyphs each edit
// touched, so a step costs what it changed, whatever the font's size. A step
// is recorded only when an action changed a glyph; beyond CV_HISTORY_STEPS,
// or CV_HISTORY_BYTES of glyphs, names and records, the oldest steps are
// dropped first (the newest is always kept).
constexpr int16_t CV_HISTORY_STEPS = 1000;
constexpr size_t CV_HISTORY_BYTES = size_t{256} << 20;
// When memory runs out during a step (an edit, its record, a Load), the step
// fails: the font, its name and the history are put back as they were before
// it, the canvas is drawn again and this message is shown.
constexpr const char* CV_NO_MEMORY = "Not enough memory.";

// What the history tells its owner: a step of Load or Initialize carries the
// file name before and after it, which undo and redo hand back through
// put_name, and what else goes with the font (the file it came from), taken
// through source as a token the history does not look into and handed back
// through put_source; changed follows every change of the font or of the
// saved state; name tells the file name at begin, which a step that fails
// for want of memory puts back; source_bytes tells what a source holds, which
// counts in CV_HISTORY_BYTES for the step that brought it. Any of them may be
// null.
using CvSource = std::shared_ptr<const void>;
struct CvHistoryHooks {
    void (*put_name)(const char* name);
    void (*changed)();
    CvSource (*source)();
    void (*put_source)(const CvSource& source);
    const char* (*name)();
    size_t (*source_bytes)(const CvSource& source);
};
// Forgets every step: the font as it is becomes the saved state. Called once
// the start-up font is on the canvas.
void cv_history_reset(const CvHistoryHooks& hooks);
// Before an action that may change the font: the glyphs it touches from
// here on are recorded as they were (a step still open is committed first).
void cv_history_begin();
// After it: one step when a glyph touched differs from what it was at begin
// (what could have been redone is then dropped); 1 when a step was recorded,
// 0 when none, -1 when the step failed for want of memory (see CV_NO_MEMORY).
InTask<int16_t> cv_history_commit();
// The same for a Load or an Initialize, with the file names before and after it.
InTask<int16_t> cv_history_commit_named(const char* name_before, const char* name_after);
// Memory ran out in the action under way (std::bad_alloc reached the main
// loop): the step open fails as CV_NO_MEMORY says, the name at its begin put
// back; with no step open the canvas is drawn again and the message shown.
InTask<> cv_history_out_of_memory();
// The message of a step that failed for want of memory when an undo or a
// redo committed it (they commit a step still open), once; nothing else.
InTask<> cv_history_tell();
// Puts back the glyphs before the latest step, or those the latest undo took
// away, in time linear in their number (a step still open is committed
// first). When none of them is shown the view first moves to the row of the
// first, as Go to does; else only the dots that differ are repainted. The
// cursor stays. 0 when there is nothing to undo or redo.
int16_t cv_undo();
int16_t cv_redo();
// The font as it is now is what the file holds: after a Load, a Save or Initialize.
void cv_mark_saved();
// 1 while any glyph differs from the saved state (a glyph missing is blank);
// the font keeps the count as it changes, so asking costs nothing.
int16_t cv_modified();
// After a Save: the edits of the font saved (those since it was loaded or
// initialized, up to the step undone to) are in a file.
void cv_history_saved();
// 1 while the history holds an edit no Save has written: one of a font
// loaded over since, or one undone. Leaving then loses it.
int16_t cv_history_unsaved();

// ---- Dot edit mode ----------------------------------------------------------
InTask<> dot_edit();
// Sets the right-button erase flag (the configuration file does).
void dot_set_right_erase(int16_t on);
