// The configuration reader on arbitrary file contents.
#include <cstdint>

#include "fuzz_host.h"
#include "shell/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_work_dir();
    kalmo_init();
    if (!fuzz_write_file("KALMO.CFG", data, size)) return 0;
    cfg_read();
    return 0;
}
