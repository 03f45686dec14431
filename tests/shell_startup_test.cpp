// Start-up and shutdown through the real program: the arguments, the first
// screen, the Load prompt of an empty name, and a confirmed Quit.
#include <gtest/gtest.h>

#include "shell_model.h"

using namespace shell_model;

namespace {

const std::string FONT = "Uni1-VGA8.fnt";

// The canvas model of a 752-byte font file.
Model font_model(const std::string& bytes) {
    Model m;
    for (int code = 0x21; code <= 0x7E; ++code)
        for (int row = 0; row < 8; ++row) {
            auto bits = static_cast<uint8_t>(bytes[static_cast<size_t>((code - 0x21) * 8 + row)]);
            for (int i = 0; i < 8; ++i)
                if (bits & (0x80 >> i)) m.set(8 * (code & 15) + i, 8 * ((code >> 4) - 2) + row, 1);
        }
    return m;
}

std::string font_bytes() { return read_file(test_data("fonts/" + FONT)); }

}  // namespace

TEST(ShellStartup, NoArgumentShowsTheDefaultFontAndTheMainBand) {
    RunResult r;
    Screen got = run_and_snap("", {}, {}, &r);
    expect_same(got, start_screen());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST(ShellStartup, ArgumentCounts) {
    // Only exactly one argument names a font: with two, nothing is loaded even
    // though both files exist.
    struct Case {
        std::vector<std::string> args;
        bool loaded;
    };
    // The longest name taken; a longer one is refused before the start (cli_test).
    const std::string long_name(63, 'n');
    const Case cases[] = {
        {{"font.fnt"}, true},
        {{"font.fnt", "font.fnt"}, false},
        {{"font.fnt", "other.fnt", "third"}, false},
        {{long_name}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " and " + std::to_string(c.args.size() - 1) + " more");
        RunOptions options;
        options.cwd = make_temp_dir();
        write_file(options.cwd + "/font.fnt", font_bytes());
        write_file(options.cwd + "/other.fnt", font_bytes());
        write_file(options.cwd + "/" + long_name, font_bytes());
        Model want = c.loaded ? font_model(font_bytes()) : default_font();
        expect_same(run_and_snap("", c.args, options), expected_screen(want, Header::Main));
    }
}

TEST(ShellStartup, EmptyArgumentAsksForANameBeforeTheFirstDisplay) {
    std::string dir = make_temp_dir();
    std::string first = dir + "/first.bin";
    Screen got = run_and_snap("snap " + first + "; esc", {""});

    // The Load prompt stands over the banner: the canvas display is not drawn yet.
    Screen prompt = read_snap(first);
    Screen want;
    draw_band(want, "Load", "filename? \x7F");
    const std::string banner = "Kalmo Version " KALMO_VERSION "  ";  // the notice after it is free
    draw_text(want, 100, 150, banner, YELLOW);
    const int notice_x = 100 + 8 * static_cast<int>(banner.size());
    expect_same(prompt, want, 0, 0, 639, 149);
    expect_same(prompt, want, 0, 150, notice_x - 1, 159);
    expect_same(prompt, want, 0, 160, 639, 399);

    // Esc leaves the default font.
    expect_same(got, start_screen());
}

TEST(ShellStartup, ConfirmedQuitClosesTheDisplayAndEndsWithStatusZero) {
    std::string dir = make_temp_dir();
    std::string log = dir + "/log.txt";
    std::string late = dir + "/late.bin";
    RunResult r = run_kalmo({"--headless", "--log", log, "--keys", "\"f\"; \"q\"; \"y\"; snap " + late});
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(file_exists(late)) << "the script went on after Quit";
    std::string events = read_file(log);
    size_t on = events.find("display on"), off = events.find("display off");
    ASSERT_NE(on, std::string::npos);
    ASSERT_NE(off, std::string::npos);
    EXPECT_LT(on, off);
}
