// Load in process: what a failed Load leaves in the canvas and the font file
// made from the editor's font (nothing changed), and what a good one puts there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas_dots.h"
#include "fontfile/fontfile.h"
#include "input/input.h"
#include "support/kalmo_run.h"
#include "support/test_host.h"

namespace {

const std::string LAT = read_file(test_data("fonts/Lat7-VGA8.fnt"));

class FontFileBuffer : public ::testing::Test {
protected:
    void SetUp() override {
        use_test_host(false);
        static bool allocated = cv_alloc() == 1;
        ASSERT_TRUE(allocated);
        in_reset();
        std::filesystem::current_path(make_temp_dir());
        // The canvas holds the default font and a dot in the cell of 0x20.
        cv_clear();
        ff_default();
        cv_put_dot(0, 0, 1);
    }
    static std::vector<uint8_t> canvas() { return canvas_dots(); }
    // The font file made from the editor's font.
    static std::string buffer() {
        uint8_t file[FF_SIZE];
        ff_file_from_font(file);
        return {reinterpret_cast<const char*>(file), FF_SIZE};
    }
};

TEST_F(FontFileBuffer, FailedLoadChangesNeitherCanvasNorBuffer) {
    struct Case {
        const char* what;
        const char* name;
        bool present;
        std::string bytes;
    };
    const Case cases[] = {
        {"missing", "none.fnt", false, ""},
        {"empty", "empty.fnt", true, ""},
        {"one byte short", "short.fnt", true, LAT.substr(0, 751)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.present) write_file(c.name, c.bytes);
        const auto canvas_before = canvas();
        const std::string buffer_before = buffer();
        ff_set_file_name(c.name);
        in_queue_push(IN_ENTER);  // closes the message
        EXPECT_EQ(in_run(ff_load()), 0);
        EXPECT_TRUE(canvas() == canvas_before);
        EXPECT_EQ(buffer(), buffer_before);
        // The name of the font on screen (none) is kept for the next Save,
        // not the name of the file that failed.
        EXPECT_EQ(std::string(ff_file_name()), "");
    }
}

TEST_F(FontFileBuffer, GoodLoadFillsBufferAndClearsTheRestOfTheCanvas) {
    write_file("FONT.FNT", LAT + "trailing bytes are never read");
    ff_set_file_name("font.fnt");
    EXPECT_EQ(in_run(ff_load()), 1);
    EXPECT_EQ(buffer(), LAT);
    EXPECT_EQ(cv_canvas()[0], 0);  // the cell of 0x20 is cleared with the rest
    // The rest of the canvas is exactly the glyphs of the buffer.
    const std::vector<uint8_t> loaded = canvas();
    cv_clear();
    ff_font_from_file(reinterpret_cast<const uint8_t*>(LAT.data()));
    EXPECT_TRUE(canvas() == loaded);
}

}  // namespace
