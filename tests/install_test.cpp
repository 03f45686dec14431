// The install: the program, its manual and the scripting guide the manual
// points to, the README with every file it links to, the desktop's menu entry (checked with desktop-file-validate) and
// the icon in the hicolor theme at 48 and 256 pixels, which is what
// docs/make_icons.sh draws from the current program's screen.
#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/kalmo_run.h"
#include "support/run_tool.h"

namespace {

// Installs the build tree once into a temporary prefix and lets the tests look at the result from
// several sides: files in place, links, menu entry and icons. The outcome of the install is kept
// and checked before each test, so a failed install is reported with its output instead of as
// missing files. Checks that need an outside tool come after those that do not, so the latter run
// on any machine.
const std::string SOURCE = std::string(KALMO_TEST_DATA) + "/../..";

// Pixels take four bytes each, row after row without padding, so a 48 by 48 icon fills 9216 bytes.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

bool read_rgba(const std::string& path, Image* image) {
    // libpng's simplified reader needs the structure zeroed and its version set before the first
    // call.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // The format must be chosen before the buffer is sized, because PNG_IMAGE_SIZE depends on it;
    // libpng then converts whatever the file holds to RGBA.
    png.format = PNG_FORMAT_RGBA;
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->rgba.assign(PNG_IMAGE_SIZE(png), 0);
    // A row stride of 0 means tightly packed rows. On failure the image may already have its size
    // and a zeroed buffer, so callers must go by the return value.
    return png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr) != 0;
}

class Install : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the tests share one installed tree and
    // should not change it.
    static void SetUpTestSuite() {
        prefix_ = new std::string(make_temp_dir());
        installed_ = new RunResult(run_command({KALMO_CMAKE, "--install", KALMO_BUILD_TREE, "--prefix", *prefix_}));
    }
    static void TearDownTestSuite() {
        delete prefix_;
        delete installed_;
    }
    // A fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_EQ(installed_->status, 0) << installed_->out << installed_->err; }

    static std::string* prefix_;
    static RunResult* installed_;
};
std::string* Install::prefix_ = nullptr;
RunResult* Install::installed_ = nullptr;

TEST_F(Install, PutsEveryFileInItsPlace) {
    for (const char* file : {"bin/kalmo", "share/man/man1/kalmo.1", "share/doc/kalmo/docs/scripting.md",
                             "share/doc/kalmo/README.md", "share/applications/kalmo.desktop",
                             "share/icons/hicolor/48x48/apps/kalmo.png", "share/icons/hicolor/256x256/apps/kalmo.png"})
        EXPECT_TRUE(file_exists(*prefix_ + "/" + file)) << file;
    EXPECT_EQ(read_file(*prefix_ + "/share/doc/kalmo/docs/scripting.md"), read_file(SOURCE + "/docs/scripting.md"));
    // The installed program runs.
    RunResult version = run_command({*prefix_ + "/bin/kalmo", "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "kalmo " KALMO_VERSION "\n");
}

// The relative links of a Markdown text, without their #fragments: inline
// ones, [text](target), and references, [name]: target.
std::vector<std::string> relative_links(const std::string& markdown) {
    // The target ends at a space, a closing bracket or an angle bracket, so a title after it is
    // left out: [a](b.md "t") gives b.md.
    static const std::regex inline_link(R"(\]\(\s*<?([^)\s>]+))");
    // The first group only anchors the match to the start of a line; the target is therefore group
    // 2 here and group 1 for inline links.
    static const std::regex reference(R"((^|\n) {0,3}\[[^\]]+\]:\s*<?([^\s>]+))");
    std::vector<std::string> found;
    auto keep = [&](std::string target) {
        if (target.empty() || target[0] == '#' || target.find(':') != std::string::npos) return;  // an anchor, a URL
        // For example docs/scripting.md#keys is kept as docs/scripting.md.
        found.push_back(target.substr(0, target.find('#')));
    };
    for (std::sregex_iterator m(markdown.begin(), markdown.end(), inline_link), end; m != end; ++m) keep((*m)[1]);
    for (std::sregex_iterator m(markdown.begin(), markdown.end(), reference), end; m != end; ++m) keep((*m)[2]);
    return found;
}

// Every relative link of the installed README (and of the Markdown files it
// links to) leads to an installed file, as it does in the source tree.
TEST_F(Install, TheDocumentationsLinksLeadToInstalledFiles) {
    const std::string doc = *prefix_ + "/share/doc/kalmo/";
    std::vector<std::string> texts{"README.md"};
    int links = 0;
    // The list grows while it is walked, hence the index: push_back may move the strings, which
    // would break iterators. For the same reason text is a copy and not a reference.
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string text = texts[i];
        // A link is relative to the file it stands in: for docs/scripting.md the directory is
        // docs/, while for README.md it is empty.
        const std::string dir = text.find('/') == std::string::npos ? "" : text.substr(0, text.rfind('/') + 1);
        for (const std::string& link : relative_links(read_file(doc + text))) {
            ++links;
            const std::string target = dir + link;
            EXPECT_TRUE(file_exists(doc + target)) << text << " links to " << link << ", which is not installed";
            bool markdown = target.size() > 3 && target.compare(target.size() - 3, 3, ".md") == 0;
            // Only Markdown files that exist and are not yet listed are followed, so two links
            // with the same path lead to one reading.
            if (markdown && file_exists(doc + target) && std::find(texts.begin(), texts.end(), target) == texts.end())
                texts.push_back(target);
        }
    }
    // Guards against a walk that finds no links and so passes without checking anything.
    EXPECT_GE(links, 4) << "the README links to its screenshots, the scripting guide and the benchmarks";
}

TEST_F(Install, TheDesktopEntryIsValidAndStartsTheEditorWithTheFile) {
    const std::string entry = *prefix_ + "/share/applications/kalmo.desktop";
    std::string text = read_file(entry);
    // The newlines on both sides make this match a whole line, so extra arguments after %f would
    // fail.
    EXPECT_NE(text.find("\nExec=kalmo %f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=kalmo\n"), std::string::npos) << text;
    if (!have_program("desktop-file-validate")) SKIP_WITHOUT_TOOL("desktop-file-validate (desktop-file-utils) is not installed");
    RunResult r = run_command({"desktop-file-validate", entry});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out + r.err, "") << "no hints or warnings either";
}

TEST_F(Install, TheIconsHaveTheirSizesAndAreTheProgramsOwnScreen) {
    const std::string made = make_temp_dir();
    // Tries the import itself, as having the interpreter does not mean having the module.
    const bool can_make = run_command({"/usr/bin/python3", "-c", "import PIL"}).status == 0;
    if (can_make) {
        RunResult r = run_command({SOURCE + "/docs/make_icons.sh", KALMO_BIN, made});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    for (int size : {48, 256}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        Image icon;
        ASSERT_TRUE(read_rgba(*prefix_ + "/share/icons/hicolor/" + name + "/apps/kalmo.png", &icon)) << name;
        EXPECT_EQ(icon.width, size);
        EXPECT_EQ(icon.height, size);
        // Without the module the sizes have still been checked; only the comparison with a fresh
        // drawing is left out.
        if (!can_make) continue;
        Image fresh;
        ASSERT_TRUE(read_rgba(made + "/kalmo-" + std::to_string(size) + ".png", &fresh));
        // Compares decoded pixels and not file bytes, so a different PNG compression does not
        // matter.
        EXPECT_TRUE(fresh.rgba == icon.rgba) << name << ": the icon is not what docs/make_icons.sh draws now; "
                                             << "run it and commit docs/icons";
    }
    if (!can_make) SKIP_WITHOUT_TOOL("Debian's python3-pil is missing, so the icons could not be drawn again");
}

}  // namespace
