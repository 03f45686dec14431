// The table of formats as its rows make it: every row is whole (a name that
// finds it, extensions no other row claims, a reader or a writer, the fields
// that go together), a file's layout record is the reading format's own, and
// the font formats (with what they share with the hosts, src/base) include no
// header of another subsystem.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "fontformats/formats_internal.h"
#include "support/kalmo_run.h"

namespace {

TEST(FontFormatRows, EveryRowIsWhole) {
    std::set<std::string> names, extensions;
    int editor_files = 0;
    int last_order = 0;
    for (FmFormat row : fm_formats()) {
        SCOPED_TRACE(row->name);
        EXPECT_TRUE(names.insert(row->name).second);
        EXPECT_EQ(fm_format_by_name(row->name), row);
        EXPECT_GT(row->order, last_order) << "two rows of one order";
        last_order = row->order;
        ASSERT_NE(row->extensions, nullptr);
        ASSERT_NE(row->extensions[0], nullptr) << "a format has an extension";
        for (const char* const* e = row->extensions; *e; ++e) {
            EXPECT_EQ((*e)[0], '.') << *e;
            EXPECT_TRUE(extensions.insert(*e).second) << *e << " is another row's too";
            EXPECT_EQ(fm_format_of_name((std::string("font") + *e).c_str()), row) << *e;
        }
        EXPECT_TRUE(row->read || row->write);
        EXPECT_TRUE(row->about && *row->about);
        // A new file that can not hold a glyph says why.
        if (row->write) {
            EXPECT_TRUE(row->holds && *row->holds);
        }
        if (row->rewrite) {
            EXPECT_TRUE(row->read && row->write) << "a rewrite reads its source";
        }
        // A format known by its size has no content to know it by.
        if (row->sizes) {
            EXPECT_EQ(row->detect, nullptr);
        }
        if (row->size_over_name) {
            EXPECT_NE(row->sizes, nullptr);
        }
        if (row->read_back) {
            EXPECT_TRUE(row->read && row->rewrite);
        }
        // What a new file holds is read back, else its row says it.
        if (row->write && !row->read) {
            EXPECT_NE(row->numbers_written, nullptr);
        }
        editor_files += row->editor_file;
    }
    EXPECT_EQ(editor_files, 1);
    ASSERT_NE(fm_editor_format(), FM_NONE);
    EXPECT_TRUE(fm_can_read(fm_editor_format()) && fm_can_write(fm_editor_format()));
    EXPECT_EQ(fm_format_by_name("no such format"), FM_NONE);
}

TEST(FontFormatRows, TheLayoutRecordIsTheReadingFormatsOwn) {
    struct Case {
        std::string bytes;
        const char* name;
        const char* field;
        long value;
    };
    std::string psf1 = std::string("\x36\x04\x00\x08", 4) + std::string(256 * 8, '\0');
    std::string raw(1024, '\0');
    for (const Case& c : {Case{psf1, "a.psf", "version", 1}, Case{raw, "a.rom", "first", 0},
                          Case{std::string(752, '\0'), "a.fnt", "first", -1}}) {
        SCOPED_TRACE(c.name);
        FmFont font;
        std::string error;
        ASSERT_TRUE(fm_read(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.name,
                            FmReadOptions{}, &font, &error))
            << error;
        EXPECT_EQ(fm_layout_field(font.source, c.field), c.value);
        EXPECT_EQ(fm_layout_field(font.source, "no such field"), -1);
    }
    EXPECT_EQ(fm_layout_field(FmSource{}, "version"), -1);
}

// Each #include "..." of the font formats and of src/base names a header of
// their own: none of the platform (the host), the canvas or any other.
TEST(FontFormatRows, TheFontFormatsIncludeNoOtherSubsystemsHeader) {
    // tests/data is beside src.
    const std::filesystem::path src = std::filesystem::path(test_data("")).parent_path().parent_path().parent_path() / "src";
    ASSERT_TRUE(std::filesystem::is_directory(src / "fontformats")) << src;
    int files = 0;
    for (const char* folder : {"fontformats", "base"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(src / folder)) {
            if (!entry.is_regular_file()) continue;
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                const std::string include = "#include \"";
                if (line.rfind(include, 0) != 0) continue;
                const std::string header = line.substr(include.size());
                EXPECT_TRUE(header.rfind("fontformats/", 0) == 0 || header.rfind("base/", 0) == 0)
                    << entry.path() << ": " << line;
            }
        }
    EXPECT_GT(files, 0);
}

}  // namespace
