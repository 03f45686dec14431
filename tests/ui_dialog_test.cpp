// The dialogs through the real program: the message box of a failed Load at
// start-up, the yes/no question of Quit and the name line of Save; and the
// buzzer and the input line's refusals on the in-process test host.
#include <gtest/gtest.h>

#include <cstring>

#include "input/input.h"
#include "shell_model.h"
#include "support/test_host.h"
#include "ui/ui.h"

using namespace shell_model;

namespace {

const std::string HIT = "Hit [Enter].";

std::string open_failure(const std::string& name) { return "Can not open File \"" + name + "\"."; }

// The prompt line of a message with "Hit [Enter]." 20 pixels after its end.
Screen message_line(const std::string& text) {
    Screen s;
    draw_text(s, 0, 10, text, WHITE);
    draw_text(s, 8 * static_cast<int>(text.size()) + 20, 10, HIT, WHITE);
    return s;
}

}  // namespace

TEST(UiMessage, HitEnterStandsTwentyPixelsAfterTheText) {
    for (const std::string name : {"X", "ABCDEFGHIJ"}) {
        SCOPED_TRACE(name);
        std::string log = make_temp_dir() + "/log.txt";
        RunOptions options;
        options.host_args = {"--log", log};
        // The message waits at start-up, before the first canvas display.
        Screen got = run_and_snap("", {name}, options);
        expect_same(got, message_line(open_failure(name)), 0, 0, 639, 19);
        EXPECT_NE(read_file(log).find("beep"), std::string::npos);
    }
    // 22 characters: the acknowledgement at 8 * 22 + 20 = 196.
    Screen got = run_and_snap("", {"x"});
    Screen at_196;
    draw_text(at_196, 196, 10, HIT, WHITE);
    expect_same(got, at_196, 176, 10, 639, 19);
}

TEST(UiMessage, ClosedOnlyByReturnEscOrAClick) {
    struct Case {
        const char* script;
        bool closes;
    };
    const Case cases[] = {
        {"\"a\"", false},      {"right", false},       {"move 16 16", false}, {"bs; \" \"", false},
        {"return", true},      {"esc", true},          {"hold left", true},   {"hold right", true},
        {"\"q\"; return", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Screen got = run_and_snap(c.script, {"missing"});
        if (c.closes)
            expect_same(got, start_screen());
        else
            expect_same(got, message_line(open_failure("MISSING")), 0, 0, 639, 19);
    }
}

TEST(UiConfirm, Answers) {
    enum Outcome { QUIT, BACK_AT_TOP, WAITING };
    struct Case {
        const char* answer;  // typed once "Quit OK?" is asked
        Outcome outcome;
    };
    const Case cases[] = {
        {"\"y\"", QUIT},
        {"\"Y\"", QUIT},
        {"return; down; return", QUIT},
        {"return; \"y\"", QUIT},
        {"return; esc; \"y\"", QUIT},
        {"\"n\"", BACK_AT_TOP},
        {"\"N\"", BACK_AT_TOP},
        {"esc", BACK_AT_TOP},
        {"hold right", BACK_AT_TOP},
        {"return; return", BACK_AT_TOP},  // the pull-down opens on "No"
        {"return; esc", WAITING},
        {"\"a\"; right; move 0 24; bs", WAITING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::string dir = make_temp_dir();
        std::string snap = dir + "/s.bin", log = dir + "/log.txt";
        RunResult r = run_kalmo({"--headless", "--log", log, "--keys", std::string("\"f\"; \"q\"; ") + c.answer + "; snap " + snap});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(read_file(log).find("beep"), std::string::npos) << "a question does not beep";
        if (c.outcome == QUIT) {
            EXPECT_FALSE(file_exists(snap));
            continue;
        }
        ASSERT_TRUE(file_exists(snap));
        Screen got = read_snap(snap);
        if (c.outcome == BACK_AT_TOP) {
            expect_same(got, start_screen());
        } else {
            expect_band(got, "Quit OK?", "No  Yes");
            expect_same(got, start_screen(), 0, 20, 639, 399);
        }
    }
}

TEST(UiInputLine, TypingAndErasingInTheSaveField) {
    const std::string full(63, 'x');
    struct Case {
        std::string keys;   // typed once the Save prompt is open
        std::string field;  // what the field shows after "filename? "
    };
    const Case cases[] = {
        {"", "\x7F"},
        {"\"abc\"", "abc\x7F"},
        {"\"Ab1\"", "Ab1\x7F"},  // stored as typed
        {"\"abc\"; bs", "ab\x7F"},
        {"bs; bs", "\x7F"},
        {"\"abc\"; right; up; move 16 16", "abc\x7F"},
        {"\"" + full + "\"", full},  // full: the cursor is gone
        {"\"" + full + "yz\"", full},
        {"\"" + full + "\"; bs", full.substr(0, 62) + "\x7F"},
        {"\"abc\"; esc; \"s\"", "\x7F"},  // Esc gave back the empty name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Screen got = run_and_snap("\"f\"; \"s\"" + (c.keys.empty() ? "" : "; " + c.keys));
        Screen want;
        draw_band(want, "Save", "filename? " + c.field);
        expect_same(got, want, 0, 0, 639, 19);
    }
}

TEST(UiInputLine, ReturnAcceptsTheNameAsEdited) {
    RunOptions options;
    options.cwd = make_temp_dir();
    run_and_snap("\"f\"; \"s\"; \"news.fnx\"; bs; \"t\"; return", {}, options);
    EXPECT_TRUE(file_exists(options.cwd + "/news.fnt"));  // created as typed
}

TEST(UiInputLine, ANameFromTheCommandLineIsOffered) {
    Screen got = run_and_snap("return; \"f\"; \"s\"", {"abc.fnt"});
    Screen want;
    draw_band(want, "Save", "filename? ABC.FNT\x7F");
    expect_same(got, want, 0, 0, 639, 19);
}

TEST(UiInputLine, EscGivesBackTheNameOfEntryAndReturnKeepsIt) {
    // The name from the command line stands in the field; edits are undone by Esc.
    Screen got = run_and_snap("return; \"f\"; \"s\"; bs; bs; \"xyz\"; esc; \"s\"", {"abc.fnt"});
    Screen want;
    draw_band(want, "Save", "filename? ABC.FNT\x7F");
    expect_same(got, want, 0, 0, 639, 19);

    // Return at once accepts the name unchanged: the file is made under the
    // name as typed on the command line, not as shown.
    RunOptions options;
    options.cwd = make_temp_dir();
    run_and_snap("return; \"f\"; \"s\"; return", {"abc.fnt"}, options);
    EXPECT_TRUE(file_exists(options.cwd + "/abc.fnt"));
}

TEST(UiInputLine, AFullNameIsAcceptedWithoutEditing) {
    // 63 characters from the command line: Save asks nothing and goes on to
    // the overwrite question at once.
    RunOptions options;
    options.cwd = make_temp_dir();
    const std::string name(63, 'n');
    write_file(options.cwd + "/" + name, read_file(test_data("fonts/clI8x8.fnt")));
    Screen got = run_and_snap("\"f\"; \"s\"", {name}, options);
    Screen want;
    draw_text(want, 0, 10, "No  Yes", WHITE);
    expect_same(got, want, 0, 10, 639, 19);
}

TEST(UiHeaderBand, LongTextsLeaveNothingBehindPastTheBand) {
    // A name field of 63 characters at x 80, a message or a question holding
    // a long name all run on past x 511; the next band clears them away.
    // Back at the top, rows 0 to 19 show the main band and nothing beside it.
    RunOptions options;
    options.cwd = make_temp_dir();
    const std::string name(40, 'n');
    write_file(options.cwd + "/" + name, read_file(test_data("fonts/clI8x8.fnt")));
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"the Save field", "\"f\"; \"s\"; \"" + std::string(63, 'x') + "\"; esc; esc", {}},
        {"a failed Load's message", "return", {std::string(40, 'm')}},
        {"the overwrite question", "\"f\"; \"s\"; return; \"n\"; esc", {name}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen got = run_and_snap(c.script, c.args, options);
        expect_same(got, start_screen(), 0, 0, 639, 19);
    }
}

namespace {

class UiDialogInProcess : public ::testing::Test {
protected:
    void SetUp() override {
        use_test_host(false);
        ui_set_no_beep(0);
    }
    void TearDown() override { ui_set_no_beep(0); }
};

}  // namespace

TEST_F(UiDialogInProcess, BeepUnlessSilenced) {
    in_run(ui_beep());
    EXPECT_EQ(test_host_beeps(), 1);
    ui_set_no_beep(1);
    in_run(ui_beep());
    EXPECT_EQ(test_host_beeps(), 1);
    EXPECT_EQ(ui_no_beep(), 1);
}

TEST_F(UiDialogInProcess, InputLineRefusesAFullTextOrAnOversizedField) {
    struct Case {
        const char* text;
        int16_t max;
    };
    const Case cases[] = {{"abc", 3}, {"abcd", 3}, {"", 0}, {"", 64}, {"abc", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " max " + std::to_string(c.max));
        char text[128] = {};
        std::strcpy(text, c.text);
        EXPECT_EQ(in_run(ui_input_line(80, 10, c.max, text)), 0);
        EXPECT_STREQ(text, c.text);
        EXPECT_TRUE(planes_blank());
    }
}
