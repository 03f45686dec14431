// The Edit menu end to end: scripted sessions on the real program. The canvas
// is read back from the actual-size preview in the snap; the screen after an
// operation is compared with a run that only moved the cursor to the same
// place, with the dots the operation changed repainted.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "support/kalmo_run.h"

namespace {

constexpr int DOTS_X = 128;
constexpr int DOTS_Y = 48;
constexpr int SET = 14 & 7;  // colour 14 as the three planes show it

using Dots = std::vector<uint8_t>;  // DOTS_X * DOTS_Y, 1 for a set dot

struct Rect {
    int x1, y1, x2, y2;
};

// ---- Scripts ----------------------------------------------------------------

std::string join(const std::vector<std::string>& steps) {
    std::string s;
    for (const std::string& step : steps) {
        if (step.empty()) continue;
        if (!s.empty()) s += "; ";
        s += step;
    }
    return s;
}

std::string repeat(const std::string& step, int n) {
    std::vector<std::string> steps(static_cast<size_t>(n < 0 ? 0 : n), step);
    return join(steps);
}

// Arrow keys moving the cursor by (dx, dy), one dot each.
std::string go(int dx, int dy) {
    return join({repeat(dx < 0 ? "left" : "right", dx < 0 ? -dx : dx),
                 repeat(dy < 0 ? "up" : "down", dy < 0 ? -dy : dy)});
}

std::string key(const std::string& text) { return "\"" + text + "\""; }

const std::string LEFT_CLICK = "hold left; release left";
const std::string RIGHT_CLICK = "hold right; release right";

// ---- Reading the screen -------------------------------------------------------

// A dot's place in Dots.
size_t index_of(int x, int y) { return static_cast<size_t>(y * DOTS_X + x); }

int preview_x(int x) { return 20 + x; }
int preview_y(int y) { return 30 + y + 4 * (y / 8); }

Dots canvas_of(const Screen& s) {
    Dots d(DOTS_X * DOTS_Y, 0);
    for (int y = 0; y < DOTS_Y; ++y)
        for (int x = 0; x < DOTS_X; ++x) d[index_of(x, y)] = s.at(preview_x(x), preview_y(y)) == SET;
    return d;
}

// The screen `before` with every dot that differs between the two canvases
// painted over. Painting swaps colour 0 and SET under the pointer as well,
// since the pointer is drawn by XOR.
Screen repainted(Screen s, const Dots& from, const Dots& to) {
    for (int y = 0; y < DOTS_Y; ++y)
        for (int x = 0; x < DOTS_X; ++x) {
            if (from[index_of(x, y)] == to[index_of(x, y)]) continue;
            for (int py = 4 * y + 151; py <= 4 * y + 153; ++py)
                for (int px = 4 * x + 21; px <= 4 * x + 23; ++px) s.set(px, py, s.at(px, py) ^ SET);
            s.set(preview_x(x), preview_y(y), s.at(preview_x(x), preview_y(y)) ^ SET);
        }
    return s;
}

std::string first_dot_difference(const Dots& got, const Dots& want) {
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return "dot (" + std::to_string(i % DOTS_X) + "," + std::to_string(i / DOTS_X) + ") is " +
                   std::to_string(got[i]);
    return "";
}

// Pixels that differ from row `top` down.
int differences_below(const Screen& a, const Screen& b, int top, std::string* first) {
    Screen ca = a, cb = b;
    ca.fill(0, 0, 639, top - 1, 0);
    cb.fill(0, 0, 639, top - 1, 0);
    return count_differences(ca, cb, first);
}

void expect_same_screen(const Screen& got, const Screen& want) {
    std::string first;
    EXPECT_EQ(count_differences(got, want, &first), 0) << "first: " << first;
}

// The header band (0, 0)-(511, 19) as it should read: the title and the
// prompt in white on black, in the built-in font.
Screen header_band(const std::string& title, const std::string& prompt) {
    Screen s;
    const std::pair<const std::string*, int> lines[] = {{&title, 0}, {&prompt, 10}};
    for (const auto& [text, y] : lines)
        for (size_t i = 0; i < text->size(); ++i) {
            const uint8_t* glyph = gr_glyph(static_cast<uint8_t>((*text)[i]));
            for (int row = 0; row < 8; ++row)
                for (int bit = 0; bit < 8; ++bit)
                    if (glyph[row] & (0x80 >> bit)) s.set(8 * static_cast<int>(i) + bit, y + 1 + row, 7);
        }
    return s;
}

void expect_header(const Screen& got, const std::string& title, const std::string& prompt) {
    Screen band = got;
    band.fill(512, 0, 639, 399, 0);
    band.fill(0, 20, 511, 399, 0);
    std::string first;
    EXPECT_EQ(count_differences(band, header_band(title, prompt), &first), 0) << "first: " << first;
}

// ---- What the operations should do -------------------------------------------

Rect spanning(int ax, int ay, int cx, int cy) {
    return Rect{std::min(ax, cx), std::min(ay, cy), std::max(ax, cx), std::max(ay, cy)};
}

Dots transferred(Dots d, const Rect& r, int dx, int dy, bool move) {
    const Dots was = d;
    if (move)
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x) d[index_of(x, y)] = 0;
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x) d[index_of(x + dx, y + dy)] = was[index_of(x, y)];
    return d;
}

Dots mirrored(Dots d, const Rect& r, bool left_right) {
    const Dots was = d;
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x) {
            const int from_x = left_right ? r.x1 + r.x2 - x : x;
            const int from_y = left_right ? y : r.y1 + r.y2 - y;
            d[index_of(x, y)] = was[index_of(from_x, from_y)];
        }
    return d;
}

Dots filled(Dots d, const Rect& r, uint8_t value) {
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x) d[index_of(x, y)] = value;
    return d;
}

// Runs `before` (the cursor moved to where `after` leaves it, in the Edit
// menu) and `after` (the operation). The canvas after must be `model` of the
// canvas before, and the screen the one before with the changed dots
// repainted: no frame left, the Edit bar drawn again, the pointer once.
// Returns the canvas before, for checks of the case's own.
Dots expect_operation(const std::string& before, const std::string& after,
                      const std::function<Dots(const Dots&)>& model, Dots* result = nullptr) {
    const Screen s0 = run_and_snap(before);
    const Screen s1 = run_and_snap(after);
    const Dots d0 = canvas_of(s0), d1 = canvas_of(s1);
    const Dots want = model(d0);
    EXPECT_EQ(first_dot_difference(d1, want), "");
    expect_same_screen(s1, repainted(s0, d0, d1));
    if (result) *result = d1;
    return d0;
}

// Row y = 0 from x = 0 drawn in dot mode as 1 0 0 0 0; the cursor back at (0, 0).
const std::string ROW_10000 = join({key("d"), key("z"), "right", key("x"), "right", key("x"), "right",
                                    key("x"), "right", key("x"), go(-4, 0), "esc"});

// ---- Tests ---------------------------------------------------------------------

TEST(areaedit_session, FillAndDeleteOneDotWithEveryConfirmation) {
    const std::vector<std::string> confirmations = {"return", key("e"), key("E"), LEFT_CLICK};
    for (const std::string& confirm : confirmations) {
        SCOPED_TRACE(confirm);
        expect_operation(join({key("e"), go(3, 2)}), join({key("e"), go(3, 2), key("f"), confirm}),
                         [](const Dots& d) { return filled(d, Rect{3, 2, 3, 2}, 1); });
    }
    const std::string dot_set = join({key("d"), go(5, 4), key("z"), "esc", key("e")});
    expect_operation(dot_set, join({dot_set, key("d"), "return"}),
                     [](const Dots& d) { return filled(d, Rect{5, 4, 5, 4}, 0); });
}

TEST(areaedit_session, FillAndDeleteARectangle) {
    expect_operation(join({key("e"), go(20, 13)}), join({key("e"), go(25, 20), key("F"), go(-5, -7), "return"}),
                     [](const Dots& d) { return filled(d, Rect{20, 13, 25, 20}, 1); });
    expect_operation(join({key("e"), go(30, 30)}), join({key("e"), go(8, 16), key("D"), go(22, 14), "return"}),
                     [](const Dots& d) { return filled(d, Rect{8, 16, 30, 30}, 0); });
}

TEST(areaedit_session, PullDownChoiceActsLikeItsLetter) {
    const std::string corner = go(10, 17);
    const Screen by_key = run_and_snap(join({key("e"), corner, key("h"), go(12, 4), "return"}));
    const Screen by_menu = run_and_snap(join({key("e"), corner, "return", "down", "down", "return", go(12, 4), "return"}));
    expect_same_screen(by_menu, by_key);

    Dots after;
    const Dots before = expect_operation(join({key("e"), go(22, 21)}),
                                         join({key("e"), corner, key("h"), go(12, 4), "return"}),
                                         [](const Dots& d) { return mirrored(d, Rect{10, 17, 22, 21}, true); },
                                         &after);
    EXPECT_NE(before, after) << "the default font should not be symmetric there";
}

TEST(areaedit_session, CancelledPullDownLeavesTheBarWorking) {
    const Screen bar = run_and_snap(join({key("e"), go(3, 3)}));
    expect_same_screen(run_and_snap(join({key("e"), go(3, 3), "return", "esc"})), bar);
    expect_operation(join({key("e"), go(3, 3)}), join({key("e"), go(3, 3), "return", "esc", key("f"), "return"}),
                     [](const Dots& d) { return filled(d, Rect{3, 3, 3, 3}, 1); });
}

TEST(areaedit_session, OverlappingCopyAndMoveUseTheSourceAsItWas) {
    struct Case {
        const char* letter;
        bool move;
        std::vector<uint8_t> row;
    };
    const std::vector<Case> cases = {{"c", false, {1, 1, 0, 0, 0}}, {"m", true, {0, 1, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        Dots after;
        const Dots before = expect_operation(
            join({ROW_10000, key("e"), go(4, 0)}),
            join({ROW_10000, key("e"), key(c.letter), go(3, 0), "return", "right", "return"}),
            [&](const Dots& d) { return transferred(d, Rect{0, 0, 3, 0}, 1, 0, c.move); }, &after);
        EXPECT_EQ(Dots(before.begin(), before.begin() + 5), (Dots{1, 0, 0, 0, 0}));
        EXPECT_EQ(Dots(after.begin(), after.begin() + 5), c.row);
    }
}

TEST(areaedit_session, MirrorsTurnTheRectangleInPlace) {
    struct Case {
        const char* letter;
        int ax, ay, cx, cy;
    };
    const std::vector<Case> cases = {
        {"h", 10, 17, 22, 21},   // 13 x 5
        {"v", 35, 24, 33, 18},   // 3 x 7, chosen from the bottom right
        {"H", 0, 0, 127, 47},    // the whole canvas: glyph columns exchanged
        {"V", 40, 8, 40, 8},     // one dot: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        const bool left_right = c.letter[0] == 'h' || c.letter[0] == 'H';
        const Rect r = spanning(c.ax, c.ay, c.cx, c.cy);
        expect_operation(join({key("e"), go(c.cx, c.cy)}),
                         join({key("e"), go(c.ax, c.ay), key(c.letter), go(c.cx - c.ax, c.cy - c.ay), "return"}),
                         [&](const Dots& d) { return mirrored(d, r, left_right); });
    }
}

TEST(areaedit_session, PlacementKeepsTheDestinationOnTheCanvas) {
    // The rectangle (10, 10)-(20, 15), chosen from one corner to the other;
    // the placement starts where the choice ended.
    struct Case {
        const char* name;
        const char* letter;
        int ax, ay, cx, cy;  // anchor and the corner where the choice ends
        std::string place;   // cursor moves while placing
        int fx, fy;          // where the cursor ends
    };
    const std::vector<Case> cases = {
        {"stops at x 10 and y 5", "c", 10, 10, 20, 15, go(-15, -15), 10, 5},
        {"copied to (20,10)-(30,15)", "c", 10, 10, 20, 15, go(10, 0), 30, 15},
        {"moved to the far corner", "m", 10, 10, 20, 15, go(120, 40), 127, 47},
        {"chosen up and left, copied to the far corner", "c", 20, 15, 10, 10, go(120, 40), 117, 42},
        {"chosen up and left, moved to the origin", "m", 20, 15, 10, 10, go(-15, -15), 0, 0},
        // Mouse motion of several dots at once is refused as a whole at the limit.
        {"mouse steps", "m", 10, 10, 20, 15, "move 8 0; move 0 -16; move -96 0; move -16 0", 19, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool move = c.letter[0] == 'm';
        const int dx = c.fx - c.cx, dy = c.fy - c.cy;
        const Rect r = spanning(c.ax, c.ay, c.cx, c.cy);
        expect_operation(join({key("e"), go(c.fx, c.fy)}),
                         join({key("e"), go(c.ax, c.ay), key(c.letter), go(c.cx - c.ax, c.cy - c.ay), "return",
                               c.place, "return"}),
                         [&](const Dots& d) { return transferred(d, r, dx, dy, move); });
    }
}

// The rectangle (10, 10)-(15, 13) chosen for `letter`, from (10, 10).
std::string choosing(const std::string& letter) { return join({go(10, 10), key(letter), go(5, 3)}); }

// Walking the cursor far up and left reaches (0, 0) only with the full limits.
const std::string WALK_HOME = go(-40, -40);

TEST(areaedit_session, PlacedWithoutMovingLeavesTheCanvasAlone) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"c", "return"}, {"m", "return"}, {"m", key("p")}, {"c", LEFT_CLICK}};
    const Screen before = run_and_snap(join({key("e"), go(15, 13)}));
    const Screen home = run_and_snap(key("e"));
    for (const auto& [letter, place] : cases) {
        SCOPED_TRACE(letter + " " + place);
        const std::string placed = join({key("e"), choosing(letter), "return", place});
        expect_same_screen(run_and_snap(placed), before);
        expect_same_screen(run_and_snap(join({placed, WALK_HOME})), home);
    }
}

TEST(areaedit_session, CancelLeavesTheCanvasAndTheFullLimits) {
    std::vector<std::string> cancels;
    for (const char* letter : {"c", "m", "h", "v", "f", "d"}) {
        cancels.push_back(join({choosing(letter), "esc"}));
        cancels.push_back(join({choosing(letter), RIGHT_CLICK}));
    }
    for (const char* letter : {"c", "m"}) {
        cancels.push_back(join({choosing(letter), "return", "esc"}));
        cancels.push_back(join({choosing(letter), "return", go(3, 2), "esc"}));
        cancels.push_back(join({choosing(letter), "return", go(-4, -1), RIGHT_CLICK}));
    }
    const Screen before = run_and_snap(key("e"));
    for (const std::string& cancel : cancels) {
        SCOPED_TRACE(cancel);
        expect_same_screen(run_and_snap(join({key("e"), cancel, WALK_HOME})), before);
    }
}

TEST(areaedit_session, EscapeToTopReachesTheMainMenu) {
    // SHIFT held down with Esc or with a right click; walking home afterwards
    // shows that the full limits are back.
    const std::vector<std::string> escapes = {"shift+esc", "hold shift; esc; release shift",
                                              "hold shift; hold right; release right; release shift"};
    const std::vector<std::string> steps = {
        join({key("e"), go(10, 10), key("c"), go(4, 4)}),
        join({key("e"), go(10, 10), key("f"), go(4, 4)}),
        join({key("e"), go(10, 10), key("m"), go(4, 4), "return", go(2, 2)}),
    };
    const Screen main_menu = run_and_snap("");
    for (const std::string& escape : escapes)
        for (const std::string& step : steps) {
            SCOPED_TRACE(step + "; " + escape);
            expect_same_screen(run_and_snap(join({step, escape, WALK_HOME})), main_menu);
        }
}

TEST(areaedit_session, HeaderShowsTheOperationAndItsStep) {
    struct Case {
        std::string script, title, prompt;
    };
    const std::string end = "End (or Enter)", place = "Place (or Enter)";
    const std::vector<Case> cases = {
        {key("e"), "Edit", "Copy  Move  H_mirror  V_mirror  Fill  Delete"},
        {join({key("e"), key("c")}), "Copy", end},
        {join({key("e"), key("c"), "right", "return"}), "Copy", place},
        {join({key("e"), key("M")}), "Move", end},
        {join({key("e"), key("m"), "down", "return"}), "Move", place},
        {join({key("e"), key("h")}), "H mirror", end},
        {join({key("e"), key("v")}), "V mirror", end},
        {join({key("e"), key("f")}), "Fill", end},
        {join({key("e"), key("d")}), "Delete", end},
        {join({key("e"), "return", "down", "down", "down", "return"}), "V mirror", end},
        {join({key("e"), key("v"), "right", "return"}), "Edit", "Copy  Move  H_mirror  V_mirror  Fill  Delete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        expect_header(run_and_snap(c.script), c.title, c.prompt);
    }
}

TEST(areaedit_session, FramesWhileChoosingAndPlacing) {
    const Screen bar = run_and_snap(join({key("e"), go(6, 6)}));
    std::string first;

    // A one-dot rectangle: its outline is one pixel drawn twice, so nothing shows.
    EXPECT_EQ(differences_below(run_and_snap(join({key("e"), go(6, 6), key("c")})), bar, 20, &first), 0)
        << first;

    // The frame of (6, 6)-(8, 8) while choosing is the first frame of the placement.
    const Screen choosing = run_and_snap(join({key("e"), go(6, 6), key("c"), go(2, 2)}));
    const Screen placing = run_and_snap(join({key("e"), go(6, 6), key("c"), go(2, 2), "return"}));
    EXPECT_GT(differences_below(choosing, run_and_snap(join({key("e"), go(8, 8)})), 20, &first), 0);
    EXPECT_EQ(differences_below(placing, choosing, 20, &first), 0) << first;

    // Placing moves the frame with the cursor: one dot right gives the frame
    // of (7, 6)-(9, 8) with the cursor at (9, 8).
    const Screen moved = run_and_snap(join({key("e"), go(6, 6), key("c"), go(2, 2), "return", "right"}));
    const Screen shifted = run_and_snap(join({key("e"), go(7, 6), key("c"), go(2, 2)}));
    EXPECT_EQ(differences_below(moved, shifted, 20, &first), 0) << first;
}

}  // namespace
