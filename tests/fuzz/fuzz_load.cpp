// Load on arbitrary files: whatever the file holds, the canvas ends with
// only 0 and 1 in it, and a failed load leaves it as it was, and the name of
// the font on screen. A file loads when it is 752 bytes, a font of a format
// known by its content, or content of no known format at least 752 bytes
// long, and never when it is past the ceiling of a font file's size.
//
// Built with FUZZ_AT_CEILING (the target load_ceiling), the input is no
// file but a generator's: its first byte (as a signed number) is how far
// the file's size is from that ceiling, the rest a pattern repeated to that
// size, so that files of 128 MiB and one byte more are loaded from a corpus
// of a few bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "fontfile/fontfile.h"
#include "fontformats/fontformats.h"
#include "fuzz_host.h"
#include "gfx/gfx.h"
#include "input/input.h"

#ifdef FUZZ_AT_CEILING
namespace {

// The file of the generator's input: FM_MAX_FILE_BYTES + (int8) data[0]
// bytes of data[1..] over and over (zeros when there is no pattern).
std::vector<uint8_t> at_ceiling(const uint8_t* data, size_t size) {
    if (size == 0) return {};
    const size_t file_size = FM_MAX_FILE_BYTES + static_cast<size_t>(static_cast<int8_t>(data[0]));
    std::vector<uint8_t> file(file_size, 0);
    if (size > 1)
        for (size_t i = 0; i < file_size; ++i) file[i] = data[1 + i % (size - 1)];
    return file;
}

}  // namespace
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#ifdef FUZZ_AT_CEILING
    const std::vector<uint8_t> generated = at_ceiling(data, size);
    data = generated.data();
    size = generated.size();
#endif
    fuzz_enter_work_dir();
    if (!fuzz_write_file("FONT.FNT", data, size)) return 0;

    // A dialog may ask for Enter; the host answers it.
    fuzz_host_answer_enter(1000);
    if (!cv_alloc()) std::abort();
    gr_open();
    ff_default();
    const CvCanvas shown_before = cv_canvas();
    std::vector<uint8_t> before(shown_before.begin(), shown_before.end());
    ff_set_file_name("font.fnt");
    int16_t loaded = 0;
    try {
        loaded = in_run(ff_load());
    } catch (const FuzzEnd&) {
        std::abort();  // Load never waits for more than one answer
    }
    const CvCanvas canvas = cv_canvas();
    for (int i = 0; i < CV_DOTS_X * CV_DOTS_Y; ++i)
        if (canvas[i] > 1) std::abort();
    bool loads = size == FF_SIZE;
    if (size > FM_MAX_FILE_BYTES) {
        loads = false;  // refused whole: nothing of it is read
    } else if (!loads && fm_detect(data, size) == FM_NONE) {
        loads = size >= FF_SIZE;
    } else if (!loads) {
        FmFont font;
        std::string error;
        // The editor's cells are 8x8: a taller font is read, but refused.
        loads = fm_read(data, size, "FONT.FNT", FmReadOptions{}, &font, &error) && fm_fits_cell(font, "", &error);
    }
    if (loaded != (loads ? 1 : 0)) std::abort();
    if (!loaded && std::memcmp(before.data(), canvas.dots, before.size()) != 0) std::abort();
    if (!loaded && ff_file_name()[0] != '\0') std::abort();  // the built-in font's name (none) stays
    return 0;
}
