// What the font file tests expect to see: the header band drawn with the
// built-in font, the actual-size preview of a font, and runs of the program
// in a working directory of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "support/kalmo_run.h"

namespace fontfile_test {

constexpr int WHITE = 7;   // colour 15 as the planes show it
constexpr int YELLOW = 6;  // colour 14
constexpr int BAND_ROWS = 20;
constexpr int SCREEN_W = 640;
constexpr int FONT_BYTES = 752;

// Draws text the way the system's text routine does: glyph rows under the
// bar row, only set pixels, a cell skipped when it would pass x 631.
inline void draw_text(Screen& s, int x, int y, const std::string& text, int colour) {
    for (char ch : text) {
        const auto c = static_cast<uint8_t>(ch);
        if (x <= SCREEN_W - 9) {
            const uint8_t* glyph = gr_glyph(c);
            for (int r = 0; r < 8; ++r)
                for (int i = 0; i < 8; ++i)
                    if (glyph[r] & (0x80 >> i)) s.set(x + i, y + 1 + r, colour);
        }
        x += 8;
    }
}

// The band of a mode or a question: title line and prompt line, white.
inline Screen band(const std::string& title, const std::string& prompt) {
    Screen s;
    draw_text(s, 0, 0, title, WHITE);
    draw_text(s, 0, 10, prompt, WHITE);
    return s;
}

// A message waiting under the caller's title, "Hit [Enter]." 20 pixels after it.
inline Screen message_band(const std::string& title, const std::string& message) {
    Screen s = band(title, message);
    draw_text(s, 8 * static_cast<int>(message.size()) + 20, 10, "Hit [Enter].", WHITE);
    return s;
}

// A name prompt: "filename? " with the name after it and the block cursor
// behind the name while there is room.
inline Screen name_band(const std::string& title, const std::string& name) {
    std::string field = name.size() < 63 ? name + "\x7f" : name;
    return band(title, "filename? " + field);
}

inline Screen file_band() { return band("File", "Load  Save  Ms-dos  Quit  Initialize"); }

// The rectangle (x1, y1)-(x2, y2) of the screen, both corners included.
inline ::testing::AssertionResult region_is(const Screen& got, const Screen& want, int x1, int y1, int x2,
                                            int y2) {
    int differ = 0;
    std::string first;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (got.at(x, y) != want.at(x, y) && differ++ == 0)
                first = std::to_string(x) + "," + std::to_string(y) + ": got " +
                        std::to_string(got.at(x, y)) + " want " + std::to_string(want.at(x, y));
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ << " pixels differ, first " << first;
}

// Rows 0 to 19 across the whole width: a long name or message runs on past
// x 511, and what it leaves there must go with the next band.
inline ::testing::AssertionResult band_is(const Screen& got, const Screen& want) {
    return region_is(got, want, 0, 0, SCREEN_W - 1, BAND_ROWS - 1);
}

// The actual-size preview of a canvas holding `font` (752 bytes), with the
// cells of 0x20 and 0x7F clear unless given.
inline Screen preview(const std::string& font, const std::vector<std::pair<int, int>>& extra = {}) {
    Screen s;
    auto put = [&s](int x, int y) { s.set(20 + x, 30 + y + 4 * (y / 8), YELLOW); };
    for (int code = 0x21; code <= 0x7E; ++code) {
        int k = code - 0x20;
        for (int j = 0; j < 8; ++j) {
            auto row = static_cast<uint8_t>(font[static_cast<size_t>((code - 0x21) * 8 + j)]);
            for (int i = 0; i < 8; ++i)
                if (row & (0x80 >> i)) put(8 * (k % 16) + i, 8 * (k / 16) + j);
        }
    }
    for (auto [x, y] : extra) put(x, y);
    return s;
}

// The preview of the 96 glyphs of a view, rows(k) giving the 8 row bytes of
// cell k (k = number - the first number shown).
template <typename Rows>
inline Screen view_preview(Rows rows) {
    Screen s;
    for (int k = 0; k < 96; ++k) {
        const std::string r = rows(k);
        for (int j = 0; j < 8 && j < static_cast<int>(r.size()); ++j)
            for (int i = 0; i < 8; ++i)
                if (static_cast<uint8_t>(r[static_cast<size_t>(j)]) & (0x80 >> i))
                    s.set(20 + 8 * (k % 16) + i, 30 + 8 * (k / 16) + j + 4 * (k / 16), YELLOW);
    }
    return s;
}

inline ::testing::AssertionResult preview_is(const Screen& got, const Screen& want) {
    return region_is(got, want, 20, 30, 147, 97);
}

inline std::string default_font() {
    return std::string(reinterpret_cast<const char*>(gr_default_font()), FONT_BYTES);
}
inline std::string real_font(const std::string& name) { return read_file(test_data("fonts/" + name)); }

// The entries of a directory, sorted, so a test sees every file left behind.
inline std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

inline bool is_fifo(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Steps that erase n characters of a prompt's name, each after a "; ".
inline std::string backspaces(int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += "; bs";
    return keys;
}

// Load and Save through the File menu, the name typed at the prompt.
inline std::string load_keys(const std::string& typed) { return "\"f\"; \"l\"; \"" + typed + "\"; return"; }
inline std::string save_keys(const std::string& typed) { return "\"f\"; \"s\"; \"" + typed + "\"; return"; }

// Headless runs in a working directory of the test's own. Screens are
// snapped into another folder, so the working directory holds only what the
// program left there.
struct Session {
    std::string dir = make_temp_dir();
    std::string snaps = make_temp_dir();
    std::string log = snaps + "/host.log";
    long file_size_limit = -1;  // ulimit -f of the run, in bytes; negative: none
    long memory_limit = -1;     // ulimit -v of the run, in bytes; negative: none
    bool as_nobody = false;     // run as the user nobody, the folders given to it first
    RunResult result;

    RunResult run(const std::string& script, const std::vector<std::string>& args = {},
                  const std::vector<std::string>& env = {}) {
        std::vector<std::string> all{"--headless", "--log", log, "--keys", script};
        if (!args.empty()) {
            all.push_back("--");
            all.insert(all.end(), args.begin(), args.end());
        }
        RunOptions options;
        options.cwd = dir;
        options.env = env;
        options.file_size_limit = file_size_limit;
        options.memory_limit = memory_limit;
        options.as_nobody = as_nobody;
        if (as_nobody) {
            give_to_nobody(dir);
            give_to_nobody(snaps);
        }
        result = run_kalmo(all, options);
        return result;
    }
    // The script step that snaps the screen as `name`, and that screen.
    std::string shot(const std::string& name) const { return "snap " + snaps + "/" + name; }
    Screen snap(const std::string& name) const { return read_snap(snaps + "/" + name); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string host_log() const { return read_file(log); }
};

}  // namespace fontfile_test
