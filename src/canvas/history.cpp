// The history of the font: each step keeps only the glyphs an action changed,
// as they were and as they became, which the font reports as each edit first
// touches a glyph; undo and redo put them back and repaint only the dots that
// differ. The saved state (the font as last loaded, saved or initialized) is
// kept by the font, which counts the glyphs that differ from it.
#include <cstring>
#include <deque>
#include <new>
#include <string>

#include "canvas/canvas.h"
#include "canvas/canvas_private.h"
#include "input/input.h"
#include "ui/ui.h"

namespace {

struct Change {
    uint32_t number;
    bool had;  // the font held the glyph before
    bool has;  // and after
};

struct Step {
    std::vector<Change> changes;
    std::vector<uint8_t> rows;  // each change's rows before, then after: the cell height each
    uint32_t first = 0;         // the lowest number changed
    CvTraits traits_before, traits_after;  // the numbering and code points (shared, mostly one)
    bool named = false;                    // a Load or an Initialize: the file name and source go with it
    bool in_file = false;                  // an edit whose result a Save has written since
    std::string name_before, name_after;
    CvSource source_before, source_after;
    size_t bytes = 0;  // what the step holds, for the history's bound
};

constexpr size_t NAME_BYTES = 256;  // more than any file name the owner holds

struct HistoryState {
    std::deque<Step> steps;  // the oldest first
    size_t back = 0;         // steps that can be undone: steps[0 .. back)
    size_t bytes = 0;        // of every step
    CvTraits begun_traits;
    CvTraits saved_traits;  // the code points as last loaded, saved or initialized
    CvSource begun_source;  // the owner's source at begin
    char begun_name[NAME_BYTES] = {};
    bool untold = false;    // a step failed for want of memory, and the user is not told yet  // and its file name
    CvHistoryHooks hooks = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};
// Made at its first use: the start-up may run before the statics of this
// file are constructed (a deque is not constant-initialized).
HistoryState& state() {
    static HistoryState held;
    return held;
}

void notify() {
    if (state().hooks.changed) state().hooks.changed();
}

CvSource owner_source() { return state().hooks.source ? state().hooks.source() : nullptr; }

// The glyphs touched since begin that differ now from what they were.
void collect_changes(Step* step) {
    const std::vector<CvTouched>& touched = cv_font_touched();
    const std::vector<uint8_t>& was = cv_font_touched_rows();
    const size_t height = static_cast<size_t>(CV_GLYPH_ROWS);
    const std::vector<uint8_t> blank(height, 0);
    auto changed = [&](size_t t) {
        const uint8_t* now = cv_font_rows(touched[t].number);
        if (touched[t].had != (now != nullptr)) return true;
        return now && std::memcmp(now, was.data() + t * height, height) != 0;
    };
    size_t count = 0;
    for (size_t t = 0; t < touched.size(); ++t) count += changed(t) ? 1 : 0;
    step->changes.reserve(count);
    step->rows.reserve(count * 2 * height);
    for (size_t t = 0; t < touched.size(); ++t) {
        if (!changed(t)) continue;
        const uint8_t* now = cv_font_rows(touched[t].number);
        if (step->changes.empty() || touched[t].number < step->first) step->first = touched[t].number;
        step->changes.push_back(Change{touched[t].number, touched[t].had, now != nullptr});
        step->rows.insert(step->rows.end(), was.begin() + static_cast<ptrdiff_t>(t * height),
                          was.begin() + static_cast<ptrdiff_t>((t + 1) * height));
        step->rows.insert(step->rows.end(), now ? now : blank.data(), (now ? now : blank.data()) + height);
    }
    step->bytes = sizeof(Step) + step->changes.capacity() * sizeof(Change) + step->rows.capacity() +
                  step->name_before.capacity() + step->name_after.capacity();
}

// Memory ran out: the step is undone as if it never was, and the user is
// to be told (tell).
void fail(bool named, const char* name_before) {
    cv_font_roll_back();
    cv_font_set_traits(state().begun_traits);
    if (named && state().hooks.put_name) state().hooks.put_name(name_before);
    if (named && state().hooks.put_source) state().hooks.put_source(state().begun_source);
    ptr_hide();
    cv_redraw();
    ptr_show();
    state().untold = true;
}

// The message of a step that failed for want of memory, once.
InTask<> tell() {
    if (!state().untold) co_return;
    state().untold = false;
    co_await ui_message(CV_NO_MEMORY);
    notify();
}

// The oldest steps go while there are too many or they hold too much.
void trim() {
    while (state().steps.size() > 1 && (state().steps.size() > static_cast<size_t>(CV_HISTORY_STEPS) ||
                                        state().bytes > CV_HISTORY_BYTES)) {
        state().bytes -= state().steps.front().bytes;
        state().steps.pop_front();
        --state().back;
    }
}

// The step open becomes one of the history: 1, or 0 when it changed
// nothing, or -1 when memory ran out (it is then undone, the user yet to be told).
int16_t commit_now(bool named, const char* name_before, const char* name_after) {
    if (!cv_font_step_open()) {
        notify();
        return 0;
    }
    try {
        if (cv_font_step_failed()) throw std::bad_alloc();
        Step step;
        step.traits_before = state().begun_traits;
        step.traits_after = cv_font_traits();
        if (named) {
            step.named = true;
            step.name_before = name_before;
            step.name_after = name_after;
            step.source_before = state().begun_source;
            step.source_after = owner_source();
        }
        collect_changes(&step);
        if (step.named && step.source_after != step.source_before && state().hooks.source_bytes)
            step.bytes += state().hooks.source_bytes(step.source_after);
        // A step that changed only code points (Ctrl+U) is a step too.
        if (step.changes.empty() && (named || step.traits_before == step.traits_after)) {
            cv_font_close_step();
            notify();
            return 0;
        }
        const size_t bytes = step.bytes;
        state().steps.push_back(std::move(step));
        // What could have been redone goes (a move of the steps, no memory).
        const auto redo = state().steps.begin() + static_cast<ptrdiff_t>(state().back);
        for (auto at = redo; at + 1 != state().steps.end(); ++at) state().bytes -= at->bytes;
        state().steps.erase(redo, state().steps.end() - 1);
        state().bytes += bytes;
        state().back = state().steps.size();
    } catch (const std::bad_alloc&) {
        fail(named, name_before);
        return -1;
    }
    cv_font_close_step();
    trim();
    notify();
    return 1;
}

InTask<int16_t> commit(bool named, const char* name_before, const char* name_after) {
    const int16_t result = commit_now(named, name_before, name_after);
    co_await tell();
    co_return result;
}

// An open step is ended before the history moves.
void end_open_step() {
    if (!cv_font_step_open()) return;
    if (cv_font_touched().empty())
        cv_font_close_step();
    else
        commit_now(false, "", "");  // a failure is told after the undo or redo (cv_history_tell)
}

// Paints the dots of a shown glyph that differ between two of its states.
bool repaint(uint32_t number, const uint8_t* from, const uint8_t* to, size_t height, bool hidden) {
    constexpr uint8_t LEFT_DOT_BIT = 0x80;
    const uint32_t k = number - cv_view_first();
    const int16_t cell = cv_font_cell_height();
    const int16_t x0 = static_cast<int16_t>((k % CV_ROW_NUMBERS) * CV_CELL_DOTS);
    const int16_t y0 = static_cast<int16_t>((k / CV_ROW_NUMBERS) * static_cast<uint32_t>(cell));
    for (int16_t r = 0; r < cell && static_cast<size_t>(r) < height; ++r) {
        if (from[r] == to[r]) continue;
        for (int16_t i = 0; i < CV_CELL_DOTS; ++i) {
            const uint8_t bit = static_cast<uint8_t>(LEFT_DOT_BIT >> i);
            if ((from[r] & bit) == (to[r] & bit)) continue;
            if (!hidden) {
                ptr_hide();
                hidden = true;
            }
            if (to[r] & bit)
                cv_paint_on(static_cast<int16_t>(x0 + i), static_cast<int16_t>(y0 + r));
            else
                cv_paint_off(static_cast<int16_t>(x0 + i), static_cast<int16_t>(y0 + r));
        }
    }
    return hidden;
}

// The glyphs of a step as they were (undo) or became (redo), each put back
// once. The view first moves to the first of them unless one of them is
// shown; the dots that differ of the shown ones are then painted.
void apply(const Step& step, bool undo) {
    bool shown = false;
    for (const Change& change : step.changes) shown = shown || cv_view_shows(change.number);
    if (!shown && !step.changes.empty()) cv_view_show_number(step.first);
    const size_t height = static_cast<size_t>(CV_GLYPH_ROWS);
    const CvTraits& traits = undo ? step.traits_before : step.traits_after;
    // A font of another cell is another grid: drawn afresh once it is back.
    const bool regrid = (traits ? traits->height : CV_DESIGN_CELL_HEIGHT) != cv_font_cell_height();
    bool hidden = false;
    for (size_t c = 0; c < step.changes.size(); ++c) {
        const Change& change = step.changes[c];
        const uint8_t* before = step.rows.data() + 2 * c * height;
        const uint8_t* after = before + height;
        if (undo ? change.had : change.has)
            cv_font_put(change.number, undo ? before : after);
        else
            cv_font_remove(change.number);
        if (!regrid && cv_view_shows(change.number))
            hidden = repaint(change.number, undo ? after : before, undo ? before : after, height, hidden);
    }
    cv_font_set_traits(traits);
    if (regrid) {
        if (!hidden) ptr_hide();
        hidden = true;
        cv_redraw();
    }
    if (hidden) ptr_show();
    if (step.named && state().hooks.put_name)
        state().hooks.put_name((undo ? step.name_before : step.name_after).c_str());
    if (step.named && state().hooks.put_source) state().hooks.put_source(undo ? step.source_before : step.source_after);
    cv_info_update();  // the code points may be others
    notify();
}

}  // namespace

void cv_history_init() {
    state().steps.clear();
    state().back = 0;
    state().bytes = 0;
    state().begun_traits = nullptr;
    state().saved_traits = nullptr;
    state().begun_source = nullptr;
    state().hooks = CvHistoryHooks{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    state().begun_name[0] = '\0';
}

void cv_history_reset(const CvHistoryHooks& hooks) {
    cv_history_init();
    state().hooks = hooks;
    cv_font_close_step();
    cv_font_mark_saved();
    state().saved_traits = cv_font_traits();
}

void cv_history_begin() {
    end_open_step();
    cv_font_open_step();
    state().begun_traits = cv_font_traits();
    state().begun_source = owner_source();
    const char* name = state().hooks.name ? state().hooks.name() : "";
    std::strncpy(state().begun_name, name, NAME_BYTES - 1);
    state().begun_name[NAME_BYTES - 1] = '\0';
}

InTask<> cv_history_out_of_memory() {
    if (cv_font_step_open()) {
        fail(true, state().begun_name);
    } else {
        ptr_hide();
        cv_redraw();
        ptr_show();
        state().untold = true;
    }
    co_await tell();
}

InTask<> cv_history_tell() { return tell(); }

InTask<int16_t> cv_history_commit() { return commit(false, "", ""); }

InTask<int16_t> cv_history_commit_named(const char* name_before, const char* name_after) {
    return commit(true, name_before, name_after);
}

int16_t cv_undo() {
    end_open_step();
    if (state().back == 0) return 0;
    --state().back;
    apply(state().steps[state().back], true);
    return 1;
}

int16_t cv_redo() {
    end_open_step();
    if (state().back == state().steps.size()) return 0;
    apply(state().steps[state().back], false);
    ++state().back;
    return 1;
}

void cv_history_notify() { notify(); }

void cv_mark_saved() {
    cv_font_mark_saved();
    state().saved_traits = cv_font_traits();
    notify();
}

void cv_history_saved() {
    for (size_t i = state().back; i > 0 && !state().steps[i - 1].named; --i) state().steps[i - 1].in_file = true;
}

int16_t cv_history_unsaved() {
    for (const Step& step : state().steps)
        if (!step.named && !step.in_file) return 1;
    return 0;
}

int16_t cv_modified() { return cv_font_modified() || state().saved_traits != cv_font_traits() ? 1 : 0; }
