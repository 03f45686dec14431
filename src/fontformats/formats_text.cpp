// The formats as one text, a line a format: its name, extensions, whether it
// is read and written, and what of it: kalmo-convert's --formats and the
// page's Help panel.
#include "fontformats/fontformats.h"

namespace {

constexpr const char* FORMATS_TEXT =
    "fnt   .fnt and any other name  read write  the editor's 752 bytes, glyphs 0x21-0x7E\n"
    "psf   .psf .psfu .psf.gz       read write  PSF1 and PSF2 with a Unicode table, gzip; psf1 and psf2 choose the version\n"
    "bdf   .bdf                     read write  BDF 2.1 with a bounding box of at most 8x8\n"
    "png   .png                     read write  16 columns of 8x8 cells: 6 rows from 0x20, 8 or 16 rows from 0x00\n"
    "hex   .hex                     read write  Unifont hex lines: 0041:183C66667E666600\n"
    "draw  .draw .txt               read write  Unifont's hexdraw text drawing\n"
    "c     .h .c                          write  static const unsigned char NAME[N][8]\n"
    "raw   .rom .bin                read write  768, 1024, 2048 or 4096 bytes; written as 2048\n";

}  // namespace

const char* fm_formats_text() { return FORMATS_TEXT; }
