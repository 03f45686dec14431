// The fuzz targets' inputs are independent of each other: every input starts
// from the state a fresh start has, so an input run right after another
// ends exactly as it does alone, even when the first was cut off in the
// middle of an operation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "areaedit/areaedit.h"
#include "canvas/canvas.h"
#include "canvas_dots.h"
#include "fontfile/fontfile.h"
#include "fuzz_host.h"
#include "gfx/gfx.h"
#include "input/input.h"
#include "ui/ui.h"

namespace {

// What an input leaves behind that a later one could see.
struct Outcome {
    std::vector<uint8_t> planes, dots;
    int16_t cursor_x = 0, cursor_y = 0, left = 0, top = 0, right = 0, bottom = 0;
    int16_t area_active = 0, mouse_step = 0, no_beep = 0, display = 0, modified = 0;
    std::string file_name;
    bool operator==(const Outcome&) const = default;
};

Outcome outcome_now() {
    Outcome o;
    for (int k = 0; k < GR_PLANES; ++k) o.planes.insert(o.planes.end(), gr_plane(k), gr_plane(k) + GR_PLANE_BYTES);
    o.dots = canvas_dots();
    o.cursor_x = cv_cursor_x();
    o.cursor_y = cv_cursor_y();
    cv_get_limits(&o.left, &o.top, &o.right, &o.bottom);
    o.area_active = ae_active();
    o.mouse_step = in_mouse_step();
    o.no_beep = ui_no_beep();
    o.display = gr_get_display();
    o.modified = cv_modified();
    o.file_name = ff_file_name();
    return o;
}

Outcome run(const std::vector<uint8_t>& input) {
    fuzz_run_program(input.data(), input.size(), nullptr);
    return outcome_now();
}

// Batches of one common key each (op 0x80: a key, then the batch ends).
constexpr uint8_t KEY = 0x80;
constexpr uint8_t RIGHT = 2, DOWN = 3, RETURN = 4, ESC = 5, K_D = 12, K_E = 13, K_Z = 22, K_C = 24;

std::vector<uint8_t> keys(std::initializer_list<uint8_t> indexes) {
    std::vector<uint8_t> input{1};  // with a mouse
    for (uint8_t i : indexes) input.insert(input.end(), {KEY, i, 0});
    return input;
}

TEST(FuzzInputs, AnInputCutOffInTheMiddleOfCopyLeavesNothingToTheNext) {
    // Edit > Copy, an area chosen, then the data ends while it is being placed.
    const std::vector<uint8_t> copy_cut_off = keys({K_E, K_C, RIGHT, DOWN, RETURN, RIGHT});
    // Dot edit: two dots set, back to the main menu.
    const std::vector<uint8_t> dots = keys({K_D, K_Z, RIGHT, K_Z, ESC, DOWN});

    const Outcome dots_alone = run(dots);
    EXPECT_EQ(dots_alone.area_active, 0);
    run(copy_cut_off);
    ASSERT_EQ(ae_active(), 1) << "the first input must end in the middle of the placement";
    EXPECT_TRUE(run(dots) == dots_alone);
}

TEST(FuzzInputs, RandomInputsEndTheSameAfterAnotherAsAlone) {
    std::mt19937 random(12345);
    std::vector<std::vector<uint8_t>> inputs;
    // Common keys, motion and buttons, one a batch: they reach deep into the menus.
    const uint8_t ops[] = {KEY, KEY, KEY, 0x84, 0x83};
    for (int i = 0; i < 24; ++i) {
        std::vector<uint8_t> input{static_cast<uint8_t>(random() & 1)};
        for (int step = 0; step < 100; ++step)
            input.insert(input.end(), {ops[random() % std::size(ops)], static_cast<uint8_t>(random()),
                                       static_cast<uint8_t>(random())});
        inputs.push_back(input);
    }
    std::vector<Outcome> alone;
    for (const auto& input : inputs) alone.push_back(run(input));
    for (size_t i = 0; i < inputs.size(); ++i) {
        run(inputs[(i + 7) % inputs.size()]);
        EXPECT_TRUE(run(inputs[i]) == alone[i]) << "input " << i;
    }
}

}  // namespace
