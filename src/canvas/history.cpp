// The history of the font: each step keeps only the glyphs an action changed,
// as they were and as they became, so that undo and redo put them back and
// repaint only the dots that differ. Beside it the saved state, the font as
// last loaded, saved or initialized, which tells whether it is modified.
#include <cstring>
#include <string>

#include "canvas/canvas.h"
#include "canvas/canvas_private.h"
#include "input/input.h"

namespace {

struct Change {
    uint32_t number;
    uint8_t before[CV_GLYPH_ROWS];
    uint8_t after[CV_GLYPH_ROWS];
    bool had = false;  // the font held the glyph before
    bool has = false;  // and after
};

struct Step {
    std::vector<Change> changes;  // ascending number
    CvTraits traits_before, traits_after;  // the numbering and code points (shared, mostly one)
    bool named = false;           // a Load or an Initialize: the file name and source go with it
    bool in_file = false;         // an edit whose result a Save has written since
    std::string name_before, name_after;
    CvSource source_before, source_after;
};

struct HistoryState {
    std::vector<Step> steps;           // the oldest first
    size_t back = 0;                   // steps that can be undone: steps[0 .. back)
    std::vector<CvGlyph> begun;        // the font at begin
    CvTraits begun_traits;
    CvSource begun_source;             // the owner's source at begin
    std::vector<CvGlyph> saved;        // as last loaded, saved or initialized
    CvHistoryHooks hooks = {nullptr, nullptr, nullptr, nullptr};
};
HistoryState history;

const uint8_t BLANK[CV_GLYPH_ROWS] = {};

void notify() {
    if (history.hooks.changed) history.hooks.changed();
}

// Walks two fonts in step: f(number, rows before or null, rows after or null).
template <typename F>
void walk(const std::vector<CvGlyph>& a, const std::vector<CvGlyph>& b, F f) {
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && a[i].number < b[j].number)) {
            f(a[i].number, a[i].rows, nullptr);
            ++i;
        } else if (i == a.size() || b[j].number < a[i].number) {
            f(b[j].number, nullptr, b[j].rows);
            ++j;
        } else {
            f(a[i].number, a[i].rows, b[j].rows);
            ++i;
            ++j;
        }
    }
}

std::vector<Change> changes_since_begin() {
    std::vector<Change> changes;
    walk(history.begun, cv_font_glyphs(), [&](uint32_t number, const uint8_t* was, const uint8_t* is) {
        if (was && is && std::memcmp(was, is, CV_GLYPH_ROWS) == 0) return;
        Change change{number, {}, {}, was != nullptr, is != nullptr};
        std::memcpy(change.before, was ? was : BLANK, CV_GLYPH_ROWS);
        std::memcpy(change.after, is ? is : BLANK, CV_GLYPH_ROWS);
        changes.push_back(change);
    });
    return changes;
}

int16_t record(Step step) {
    step.traits_before = history.begun_traits;
    step.traits_after = cv_font_traits();
    if (step.changes.empty()) {
        notify();
        return 0;
    }
    history.steps.resize(history.back);  // what could have been redone goes
    history.steps.push_back(std::move(step));
    if (history.steps.size() > static_cast<size_t>(CV_HISTORY_STEPS)) history.steps.erase(history.steps.begin());
    history.back = history.steps.size();
    notify();
    return 1;
}

// The glyphs of a step as they were (undo) or became (redo). The view first
// moves to the first of them unless one of them is shown; the canvas then
// takes the shown glyphs, dot by dot.
void apply(const Step& step, bool undo) {
    bool shown = false;
    for (const Change& change : step.changes) shown = shown || cv_view_shows(change.number);
    if (!shown) cv_view_show_number(step.changes.front().number);
    cv_view_store();
    for (const Change& change : step.changes) {
        if (undo ? change.had : change.has)
            cv_font_put(change.number, undo ? change.before : change.after);
        else
            cv_font_remove(change.number);
    }
    cv_font_set_traits(undo ? step.traits_before : step.traits_after);
    uint8_t* canvas = cv_canvas();
    const std::vector<uint8_t> was(canvas, canvas + CV_STRIDE * CV_DOTS_Y);
    cv_view_fetch();
    bool hidden = false;
    for (int16_t y = 0; y < CV_DOTS_Y; ++y)
        for (int16_t x = 0; x < CV_DOTS_X; ++x) {
            const uint8_t dot = canvas[y * CV_STRIDE + x];
            if ((dot != 0) == (was[static_cast<size_t>(y * CV_STRIDE + x)] != 0)) continue;
            if (!hidden) {
                ptr_hide();
                hidden = true;
            }
            if (dot)
                cv_set_dot(x, y);
            else
                cv_clear_dot(x, y);
        }
    if (hidden) ptr_show();
    if (step.named && history.hooks.put_name)
        history.hooks.put_name((undo ? step.name_before : step.name_after).c_str());
    if (step.named && history.hooks.put_source) history.hooks.put_source(undo ? step.source_before : step.source_after);
    cv_info_update();  // the code points may be others
    notify();
}

}  // namespace

void cv_history_init() { history = HistoryState{}; }

void cv_history_reset(const CvHistoryHooks& hooks) {
    history = HistoryState{};
    history.hooks = hooks;
    history.saved = cv_font_glyphs();
}

CvSource owner_source() { return history.hooks.source ? history.hooks.source() : nullptr; }

void cv_history_begin() {
    history.begun = cv_font_glyphs();
    history.begun_traits = cv_font_traits();
    history.begun_source = owner_source();
}

int16_t cv_history_commit() {
    Step step;
    step.changes = changes_since_begin();
    return record(std::move(step));
}

int16_t cv_history_commit_named(const char* name_before, const char* name_after) {
    Step step;
    step.changes = changes_since_begin();
    step.named = true;
    step.name_before = name_before;
    step.name_after = name_after;
    step.source_before = history.begun_source;
    step.source_after = owner_source();
    return record(std::move(step));
}

int16_t cv_undo() {
    if (history.back == 0) return 0;
    --history.back;
    apply(history.steps[history.back], true);
    return 1;
}

int16_t cv_redo() {
    if (history.back == history.steps.size()) return 0;
    apply(history.steps[history.back], false);
    ++history.back;
    return 1;
}

void cv_history_notify() { notify(); }

void cv_mark_saved() {
    history.saved = cv_font_glyphs();
    notify();
}

void cv_history_saved() {
    for (size_t i = history.back; i > 0 && !history.steps[i - 1].named; --i) history.steps[i - 1].in_file = true;
}

int16_t cv_history_unsaved() {
    for (const Step& step : history.steps)
        if (!step.named && !step.in_file) return 1;
    return 0;
}

int16_t cv_modified() {
    if (!cv_canvas()) return 0;
    bool differs = false;
    walk(history.saved, cv_font_glyphs(), [&](uint32_t, const uint8_t* was, const uint8_t* is) {
        if (!differs) differs = std::memcmp(was ? was : BLANK, is ? is : BLANK, CV_GLYPH_ROWS) != 0;
    });
    return differs ? 1 : 0;
}
