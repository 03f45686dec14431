// PNG sheets as people make them, read by one rule: a pixel less than half
// opaque is background; the background is light or dark as the cell of 0x20
// is (when the sheet has it and it is of one colour), else as most opaque
// pixels are; a dot is an opaque pixel on the other side of half brightness.
// So a sheet drawn white on black, on a transparent background, in a palette
// of a light and a dark colour, or with cells of another light or
// transparent paper reads as the black-on-white sheet kalmo-convert writes,
// and every sheet it writes reads back as the same glyphs. The sheets are
// made by Pillow.
#include <gtest/gtest.h>
#include <unistd.h>

#include "fontformats_support.h"
#include "support/run_tool.h"

namespace {

using namespace fontformats_test;

constexpr const char* DEBIAN_PYTHON = "/usr/bin/python3";  // the one with python3-pil

// Pillow's remakes of a black-on-white sheet: argv[1] in, argv[2] the kind, argv[3] out.
constexpr const char* REMAKE =
    "import sys\nfrom PIL import Image, ImageOps\n"
    "im = Image.open(sys.argv[1]).convert('L')\n"
    "kind = sys.argv[2]\n"
    "if kind == 'white-on-black':\n"
    "    out = ImageOps.invert(im)\n"
    "elif kind == 'transparent':\n"
    "    out = Image.new('RGBA', im.size, (255, 255, 255, 0))\n"
    "    out.putdata([(0, 0, 0, 255) if p < 128 else (255, 255, 255, 0) for p in im.getdata()])\n"
    "elif kind == 'palette':\n"
    "    out = Image.new('P', im.size)\n"
    "    out.putpalette([20, 40, 160, 250, 220, 0] + [0] * 762)\n"
    "    out.putdata([1 if p < 128 else 0 for p in im.getdata()])\n"
    "elif kind == 'odd-cells-light-grey' or kind == 'odd-cells-transparent-black':\n"
    "    out = Image.new('RGBA', im.size)\n"
    "    cell = im.size[0] // 16\n"
    "    paper = (200, 200, 200, 255) if kind == 'odd-cells-light-grey' else (0, 0, 0, 0)\n"
    "    w = im.size[0]\n"
    "    out.putdata([(0, 0, 0, 255) if p < 128 else\n"
    "                 paper if ((i % w) // cell + (i // w) // cell * 16) % 2 else (255, 255, 255, 255)\n"
    "                 for i, p in enumerate(im.getdata())])\n"
    "else:\n"
    "    out = Image.new('RGB', im.size)\n"
    "    out.putdata([(250, 220, 0) if p < 128 else (0, 0, 90) for p in im.getdata()])\n"
    "out.save(sys.argv[3])\n";

TEST(FontFormatsSheet, DotsArePixelsUnlikeTheBackground) {
    if (access(DEBIAN_PYTHON, X_OK) != 0) SKIP_WITHOUT_TOOL(DEBIAN_PYTHON << " is not installed");
    std::string dir = make_temp_dir();
    RunOptions options;
    options.cwd = dir;
    write_file(dir + "/lat7.psf.gz", data_console_font("Lat7-VGA8.psf.gz"));
    for (const char* scale : {"1", "3"}) {
        std::string sheet = std::string("sheet") + scale + ".png";
        ASSERT_EQ(run_convert({"--scale", scale, "lat7.psf.gz", sheet}, options).status, 0);
        FmFont want = font_of(read_file(dir + "/" + sheet), "black on white");
        for (const char* kind : {"white-on-black", "transparent", "palette", "yellow-on-navy", "odd-cells-light-grey",
                                 "odd-cells-transparent-black"}) {
            SCOPED_TRACE(std::string(kind) + " at scale " + scale);
            RunResult r = run_command({DEBIAN_PYTHON, "-c", REMAKE, sheet, kind, "remade.png"}, options);
            ASSERT_EQ(r.status, 0) << r.err;
            FmFont got = font_of(read_file(dir + "/remade.png"), kind);
            EXPECT_EQ(number_map(got), number_map(want));
            EXPECT_EQ(fm_layout_field(got.source, "scale"), fm_layout_field(want.source, "scale"));
        }
    }
}

// Every sheet kalmo-convert writes reads back as the same glyphs: glyphs all
// dots (the 752-byte file of them), most cells dark with 0x20 blank, and the
// console fonts of the test data.
TEST(FontFormatsSheet, EverySheetWrittenReadsBack) {
    WorkDir d;
    std::string dots(94 * FM_CELL, '\xFF');
    std::string dark(256 * FM_CELL, '\xFF');
    for (int row = 0; row < FM_CELL; ++row) dark[0x20 * FM_CELL + static_cast<size_t>(row)] = 0;
    dark[0x41 * FM_CELL] = '\x81';
    write_file(d.path("dots.fnt"), dots);
    write_file(d.path("dark.rom"), dark);
    std::vector<std::string> fonts{"dots.fnt", "dark.rom"};
    for (const std::string& name : data_console_fonts()) {
        write_file(d.path(name), data_console_font(name));
        fonts.push_back(name);
    }
    for (const std::string& name : fonts) {
        SCOPED_TRACE(name);
        RunResult r = d.convert({name, "sheet.png"});
        ASSERT_EQ(r.status, 0) << r.err;
        FmFont source = font_of(read_file(d.path(name)), name.c_str());
        FmFont sheet = font_of(read_file(d.path("sheet.png")));
        for (const FmGlyph& glyph : sheet.glyphs) {
            const FmGlyph* was = fm_glyph_at(source, glyph.number);
            const std::string want = was ? std::string(reinterpret_cast<const char*>(was->rows), FM_CELL) : std::string(FM_CELL, '\0');
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(glyph.rows), FM_CELL), want) << glyph.number;
        }
    }
}

}  // namespace
