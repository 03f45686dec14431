// The browser build's gzip reader (fm_gunzip_builtin) against zlib on
// arbitrary deflate data: the input is inflated raw by zlib, then read as
// one gzip member by the builtin reader. Where zlib reads the data to its
// end, the member (with the trailer of what zlib inflated) gives the same
// bytes; where zlib refuses the data, the builtin reader refuses it too;
// cut short, it is refused. It never reads a different font.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/codec.h"

namespace {

constexpr int RAW_WINDOW_BITS = -15;
constexpr size_t LIMIT = size_t{1} << 22;  // more than zlib inflates here is not compared
constexpr uint8_t GZIP_HEADER[] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0xFF};
constexpr size_t TRAILER_BYTES = 8;

void put_le32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    z_stream z{};
    if (inflateInit2(&z, RAW_WINDOW_BITS) != Z_OK) return 0;
    std::vector<uint8_t> inflated;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    int status = Z_OK;
    uint8_t chunk[16384];
    while (status == Z_OK && inflated.size() <= LIMIT) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        inflated.insert(inflated.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    }
    const size_t used = size - z.avail_in;
    inflateEnd(&z);
    if (inflated.size() > LIMIT) return 0;

    std::vector<uint8_t> member(GZIP_HEADER, GZIP_HEADER + sizeof GZIP_HEADER);
    member.insert(member.end(), data, data + (status == Z_STREAM_END ? used : size));
    if (status == Z_STREAM_END) {
        put_le32(&member, static_cast<uint32_t>(crc32(0, inflated.data(), static_cast<uInt>(inflated.size()))));
        put_le32(&member, static_cast<uint32_t>(inflated.size()));
    } else if (status == Z_DATA_ERROR) {
        member.resize(member.size() + TRAILER_BYTES, 0);  // refused before any trailer is read
    }
    std::vector<uint8_t> out;
    std::string error;
    const bool read = fm_gunzip_builtin(member.data(), member.size(), LIMIT, &out, &error);
    if (status == Z_STREAM_END && (!read || out != inflated)) std::abort();
    if (status != Z_STREAM_END && read) std::abort();
    if (!read && (error.empty() || error.find('\n') != std::string::npos)) std::abort();
    return 0;
}
