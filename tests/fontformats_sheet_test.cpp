// PNG sheets as people make them: the dots are the pixels unlike the sheet's
// most common colour, so a sheet drawn white on black, on a transparent
// background or in a palette of any two colours reads as the black-on-white
// sheet kalmo-convert writes. The sheets are made by Pillow.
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
    "else:\n"
    "    out = Image.new('RGB', im.size)\n"
    "    out.putdata([(200, 0, 0) if p < 128 else (0, 0, 90) for p in im.getdata()])\n"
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
        for (const char* kind : {"white-on-black", "transparent", "palette", "red-on-blue"}) {
            SCOPED_TRACE(std::string(kind) + " at scale " + scale);
            RunResult r = run_command({DEBIAN_PYTHON, "-c", REMAKE, sheet, kind, "remade.png"}, options);
            ASSERT_EQ(r.status, 0) << r.err;
            FmFont got = font_of(read_file(dir + "/remade.png"), kind);
            EXPECT_EQ(number_map(got), number_map(want));
            EXPECT_EQ(fm_layout_field(got.source, "scale"), fm_layout_field(want.source, "scale"));
        }
    }
}

}  // namespace
