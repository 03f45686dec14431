// Load on arbitrary files: whatever the file holds, the canvas ends with
// only 0 and 1 in it, and a failed load leaves it as it was. A file loads
// when it is 752 bytes, a font of a format known by its content, or content
// of no known format at least 752 bytes long.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
        loaded = ff_load();
    } catch (const FuzzEnd&) {
        std::abort();  // Load never waits for more than one answer
    }
    const CvCanvas canvas = cv_canvas();
    for (int i = 0; i < CV_DOTS_X * CV_DOTS_Y; ++i)
        if (canvas[i] > 1) std::abort();
    bool loads = size == FF_SIZE;
    if (!loads && fm_detect(data, size) == FM_NONE) {
        loads = size >= FF_SIZE;
    } else if (!loads) {
        FmFont font;
        std::string error;
        loads = fm_read(data, size, "FONT.FNT", FmReadOptions{}, &font, &error);
    }
    if (loaded != (loads ? 1 : 0)) std::abort();
    if (!loaded && std::memcmp(before.data(), canvas.dots, before.size()) != 0) std::abort();
    return 0;
}
