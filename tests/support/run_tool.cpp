/*
 * Runs kalmo-convert and Pillow through run_command, and finds out which outside tools a test can
 * use. have_program walks PATH without starting anything, and tools_required decides whether a
 * missing tool fails a test or skips it.
 */
#include "support/run_tool.h"

#include <unistd.h>

#include <cstdlib>

RunResult run_convert(const std::vector<std::string>& args, const RunOptions& options) {
    std::vector<std::string> all{KALMO_CONVERT_BIN};
    all.insert(all.end(), args.begin(), args.end());
    return run_command(all, options);
}

bool have_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    // An empty entry stands for the current directory, so the bound is <=: with "/bin:" (size 5)
    // start reaches 5 and the last, empty entry is still tried as "."; start is then 6 and the
    // loop ends.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : std::string(".");
        if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

bool tools_required() {
    const char* required = std::getenv("KALMO_REQUIRE_TOOLS");
    return required && std::string(required) == "1";
}

RunResult pillow_read_png(const std::vector<uint8_t>& png, const std::vector<uint8_t>& pixels) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/image.png", std::string(png.begin(), png.end()));
    write_file(dir + "/pixels", std::string(pixels.begin(), pixels.end()));
    // The script's 77 must stay equal to PILLOW_MISSING, which tells a missing Pillow from a
    // picture it can not read.
    return run_command({PILLOW_PYTHON, "-c",
                        "import sys\n"
                        "try:\n"
                        "    from PIL import Image\n"
                        "except ImportError:\n"
                        "    sys.exit(77)\n"
                        "im = Image.open(sys.argv[1])\n"
                        "print(im.mode, im.size, im.tobytes() == open(sys.argv[2], 'rb').read())\n",
                        dir + "/image.png", dir + "/pixels"});
}
