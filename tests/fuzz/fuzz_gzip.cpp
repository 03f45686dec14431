// The browser build's gzip writer (fm_gzip_builtin) on arbitrary bytes:
// what it writes zlib inflates to the same bytes, in one member.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/codec.h"

namespace {
constexpr int GZIP_WINDOW_BITS = 15 + 16;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> in(data, data + size);
    std::vector<uint8_t> gz;
    if (!fm_gzip_builtin(in, &gz)) std::abort();
    z_stream z{};
    if (inflateInit2(&z, GZIP_WINDOW_BITS) != Z_OK) return 0;
    std::vector<uint8_t> back(size + 1);
    z.next_in = gz.data();
    z.avail_in = static_cast<uInt>(gz.size());
    z.next_out = back.data();
    z.avail_out = static_cast<uInt>(back.size());
    const int status = inflate(&z, Z_FINISH);
    const size_t produced = back.size() - z.avail_out;
    const bool whole = z.avail_in == 0;
    inflateEnd(&z);
    back.resize(produced);
    if (status != Z_STREAM_END || !whole || back != in) std::abort();
    return 0;
}
