// The transforms at the Edit bar end to end, on a 512-glyph console font
// saved and read back: each key on one glyph, on three glyphs chosen (each
// in its own cell), on a rectangle off the cell edges as one picture (kept
// or refused with a beep), on every glyph after the question answered Yes
// or No; each is one undo step.
#include <gtest/gtest.h>

#include "areaedit_support.h"
#include "transform/transform.h"
#include "ui/ui.h"

namespace {

using namespace fontfile_test;
using namespace areaedit_test;

constexpr int DOTS_X = 128;
constexpr int DOTS_Y = 48;
constexpr uint32_t FIRST_SHOWN = 0x20;

// The keys of each transform at the Edit bar.
struct TransformKeys {
    TfTransform transform;
    const char* keys;
};
const TransformKeys KEYS[] = {
    {TF_ROTATE_RIGHT, "\"r\""}, {TF_ROTATE_LEFT, "\"l\""},         {TF_ROTATE_180, "\"u\""},
    {TF_TRANSPOSE, "\"t\""},    {TF_SHIFT_LEFT, "\"w\"; left"},    {TF_SHIFT_RIGHT, "\"w\"; right"},
    {TF_SHIFT_UP, "\"w\"; up"}, {TF_SHIFT_DOWN, "\"w\"; down"},    {TF_INVERT, "\"i\""},
    {TF_BOLD, "\"B\""},         {TF_OUTLINE, "\"o\""},
};
static_assert(sizeof KEYS / sizeof KEYS[0] == TF_COUNT);

std::string go(int dx, int dy) { return steps({repeat("right", dx), repeat("down", dy)}); }

// At the main menu, cursor at (0, 0): the rectangle (x1, y1)-(x2, y2) chosen
// for the keys, the cursor left at its far corner.
std::string transform_script(const std::string& keys, int x1, int y1, int x2, int y2) {
    return steps({go(x1, y1), "\"e\"", keys, go(x2 - x1, y2 - y1), "return"});
}

// The glyphs shown at start, as a canvas of one byte a dot.
struct Canvas {
    std::vector<uint8_t> dots = std::vector<uint8_t>(DOTS_X * DOTS_Y, 0);
    explicit Canvas(const Glyphs& g) {
        for (uint32_t k = 0; k < 96; ++k) {
            auto at = g.find(FIRST_SHOWN + k);
            if (at == g.end()) continue;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    dot(static_cast<int>(k % 16) * 8 + x, static_cast<int>(k / 16) * 8 + y) =
                        (static_cast<uint8_t>(at->second[static_cast<size_t>(y)]) >> (7 - x)) & 1;
        }
    }
    uint8_t& dot(int x, int y) { return dots[static_cast<size_t>(y * DOTS_X + x)]; }
    TfDots rect(int x1, int y1, int x2, int y2) { return TfDots{&dot(x1, y1), x2 - x1 + 1, y2 - y1 + 1, DOTS_X}; }
    // The glyphs with the shown ones as the canvas holds them.
    Glyphs into(Glyphs g) {
        for (uint32_t k = 0; k < 96; ++k) {
            std::string rows(8, '\0');
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    if (dot(static_cast<int>(k % 16) * 8 + x, static_cast<int>(k / 16) * 8 + y))
                        rows[static_cast<size_t>(y)] = static_cast<char>(rows[static_cast<size_t>(y)] | (0x80 >> x));
            if (g.count(FIRST_SHOWN + k) || rows != std::string(8, '\0')) g[FIRST_SHOWN + k] = rows;
        }
        return g;
    }
};

std::string transformed(TfTransform t, std::string rows) {
    tf_apply_rows(t, reinterpret_cast<uint8_t*>(rows.data()), 8, 8);
    return rows;
}

int beeps(const std::string& log) {
    int n = 0;
    for (size_t at = 0; (at = log.find("beep\n", at)) != std::string::npos; ++at) ++n;
    return n;
}

// Glyph "A" (0x41), alone in its cell: each transform changes it and
// nothing else, in one undo step.
TEST(AreaEditTransform, EachKeyOnOneGlyph) {
    for (const TransformKeys& k : KEYS) {
        SCOPED_TRACE(tf_name(k.transform));
        const Saved r = run_with_undo(transform_script(k.keys, 8, 16, 15, 23));
        Glyphs want = original();
        want[0x41] = transformed(k.transform, want[0x41]);
        EXPECT_TRUE(r.done == want);
        EXPECT_TRUE(r.undone == original());
        EXPECT_TRUE(r.redone == want);
    }
}

// "A" to "C" chosen: each turned in its own cell; the dots chosen across
// cells give the same as each glyph alone.
TEST(AreaEditTransform, ThreeGlyphsEachInItsCell) {
    for (const TransformKeys& k : KEYS) {
        const TfTransform t = k.transform;
        SCOPED_TRACE(tf_name(t));
        const Saved r = run_with_undo(transform_script(k.keys, 8, 16, 31, 23));
        Glyphs want = original();
        for (uint32_t n : {0x41u, 0x42u, 0x43u}) want[n] = transformed(t, want[n]);
        EXPECT_TRUE(r.done == want);
        EXPECT_TRUE(r.undone == original());
    }
}

// Off the cell edges the rectangle is one picture: a shift wraps inside it,
// a quarter turn of a square keeps it; a quarter turn of a rectangle that is
// not square beeps and changes nothing.
TEST(AreaEditTransform, ARectangleOffTheCellEdgesIsOnePicture) {
    struct Case {
        TfTransform transform;
        int x1, y1, x2, y2;
        bool kept;
    };
    const Case cases[] = {
        {TF_SHIFT_LEFT, 10, 17, 21, 21, true},  {TF_INVERT, 3, 5, 40, 30, true},
        {TF_ROTATE_180, 10, 17, 21, 21, true},  {TF_OUTLINE, 9, 17, 30, 22, true},
        {TF_ROTATE_RIGHT, 9, 17, 14, 22, true}, {TF_TRANSPOSE, 4, 4, 11, 11, true},
        {TF_SHIFT_RIGHT, 10, 17, 21, 21, true}, {TF_SHIFT_UP, 10, 17, 21, 30, true},
        {TF_SHIFT_DOWN, 2, 3, 50, 12, true},    {TF_BOLD, 9, 17, 30, 22, true},
        {TF_ROTATE_LEFT, 20, 20, 29, 29, true}, {TF_TRANSPOSE, 0, 16, 23, 23, true},
        {TF_ROTATE_LEFT, 9, 17, 21, 21, false}, {TF_ROTATE_RIGHT, 9, 17, 30, 22, false},
        {TF_TRANSPOSE, 9, 17, 21, 21, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(tf_name(c.transform)) + " " + std::to_string(c.x1) + "," + std::to_string(c.y1));
        const Saved r = run_with_undo(transform_script(KEYS[c.transform].keys, c.x1, c.y1, c.x2, c.y2));
        Canvas canvas(original());
        const bool on_cells = c.x1 % 8 == 0 && (c.x2 + 1) % 8 == 0;  // each cell turned alone
        if (on_cells) {
            for (int x = 0; x < 24; x += 8) tf_apply_dots(c.transform, canvas.rect(x, 16, x + 7, 23));
        } else {
            EXPECT_EQ(tf_apply_dots(c.transform, canvas.rect(c.x1, c.y1, c.x2, c.y2)), c.kept);
        }
        EXPECT_TRUE(r.done == canvas.into(original()));
        EXPECT_TRUE(r.undone == original());
        EXPECT_EQ(beeps(r.log), c.kept ? 0 : 1);
    }
}

// A, then a transform's keys: the question names the glyph count; Yes
// changes every glyph in one undo step, No (or Esc) none.
TEST(AreaEditTransform, EveryGlyphAfterTheQuestion) {
    for (const TransformKeys& k : KEYS) {
        const TfTransform t = k.transform;
        SCOPED_TRACE(tf_name(t));
        Session s;
        write_file(s.path(FONT), font_bytes());
        s.run(steps({"\"e\"", "\"a\"", KEYS[t].keys, s.shot("question"), "\"y\"", save_as("yes.psf"), "\"e\"",
                     "\"a\"", KEYS[t].keys, "\"n\"", save_as("no.psf"), "ctrl+z", "\"e\"", save_as("undone.psf"),
                     "\"e\"", "\"a\"", KEYS[t].keys, "esc", save_as("esc.psf")}),
              {FONT});
        ASSERT_EQ(s.result.status, 0) << s.result.err;
        EXPECT_TRUE(band_is(s.snap("question"), band("All 512 glyphs : OK?", "No  Yes")));
        Glyphs want;
        for (const auto& [n, rows] : original()) want[n] = transformed(t, rows);
        EXPECT_TRUE(glyphs_of(read_file(s.path("yes.psf"))) == want);
        EXPECT_TRUE(glyphs_of(read_file(s.path("no.psf"))) == want);
        EXPECT_TRUE(glyphs_of(read_file(s.path("undone.psf"))) == original());
        EXPECT_TRUE(glyphs_of(read_file(s.path("esc.psf"))) == original());
    }
}

// While choosing, the title names the transform; W asks for its arrow key.
TEST(AreaEditTransform, TheTitleNamesTheTransform) {
    Session s;
    s.run(steps({"\"e\"", "\"r\"", s.shot("rotate"), "esc", "\"w\"", s.shot("shift"), "down", s.shot("down"), "esc",
                 "\"a\"", s.shot("all")}));
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(band_is(s.snap("rotate"), band("Rotate right", "End (or Enter)")));
    EXPECT_TRUE(band_is(s.snap("shift"), band("Shift", "Arrow key (or Esc)")));
    EXPECT_TRUE(band_is(s.snap("down"), band("Shift down", "End (or Enter)")));
    EXPECT_TRUE(band_is(s.snap("all"), band("All glyphs", "Transform key (or Esc)")));
}

// kalmo --help and the Edit bar's F1 page list each transform's keys on a
// line of its own, --help beside the name kalmo-convert gives it.
TEST(AreaEditTransform, HelpListsEachTransformWithItsKeys) {
    const RunResult r = run_kalmo({"--help"});
    ASSERT_EQ(r.status, 0);
    const std::string page = ui_help_text();  // every F1 page as text, the Edit bar's after "Edit\n"
    const std::string edit = page.substr(page.find("\nEdit\n"), page.find("\nEdit: choosing") - page.find("\nEdit\n"));
    for (const auto& [keys, name] : std::vector<std::pair<std::string, std::string>>{
             {"R", "rotate-right"}, {"L", "rotate-left"}, {"U", "rotate-180"}, {"T", "transpose"},
             {"W, then Left", "shift-left"}, {"W, then Right", "shift-right"}, {"W, then Up", "shift-up"},
             {"W, then Down", "shift-down"}, {"I", "invert"}, {"B", "bold"}, {"O", "outline"}}) {
        const std::string line = "\n  " + keys + std::string(22 - keys.size(), ' ') + name + "\n";
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
        EXPECT_NE(edit.find("\n  " + keys + std::string(30 - keys.size(), ' ') + name + ": "), std::string::npos)
            << keys << edit;
    }
    EXPECT_NE(r.out.find("\n  A, then the keys      the same on every glyph"), std::string::npos) << r.out;
}

}  // namespace
