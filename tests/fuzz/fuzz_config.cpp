// The configuration reader on arbitrary file contents.
#include <cstdint>
#include <cstdio>

#include "fuzz_host.h"
#include "shell/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_work_dir();
    FILE* f = std::fopen("KALMO.CFG", "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    cfg_read();
    return 0;
}
