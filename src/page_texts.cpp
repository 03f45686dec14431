// What the browser page shows beside the screen, from the program itself, so
// that its Help panel says what this build does, and what it asks before the
// page is left. Linked into the page's program only and exported by name (the
// link's EXPORTED_FUNCTIONS); the texts may be called before main runs.
#include <string>

#include "canvas/canvas.h"
#include "fontformats/fontformats.h"
#include "ui/ui.h"

// The help of every place as plain text: UTF8ToString(Module._kalmo_help_text()).
extern "C" const char* kalmo_help_text() { return ui_help_text(); }

// The formats Open reads and Save writes, a line each.
extern "C" const char* kalmo_formats_text() {
    static const std::string text = fm_formats_listing();
    return text.c_str();
}

// 1 while the undo history holds an edit no Save has written (of a font
// loaded over since, or undone): leaving the page loses it. (The font on
// screen modified, the title says so with its "*".)
extern "C" int kalmo_unsaved_work() { return cv_history_unsaved(); }
