// The gzip reader of a build without zlib (src/fontformats/inflate.cpp,
// compiled here under a namespace of its own) against zlib on arbitrary
// DEFLATE data: the bytes are a deflate stream put into a gzip member. Where
// zlib inflates them, the member (with zlib's CRC and length) must give the
// same bytes; where zlib finds them corrupt, it must fail too; never a crash,
// and every error one line.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fontformats/formats_internal.h"

namespace own_gzip {
bool fm_gunzip(const uint8_t* data, size_t size, Bytes* out, std::string* error);
}  // namespace own_gzip

namespace {

constexpr int RAW_DEFLATE_WINDOW_BITS = -15;
constexpr uint8_t PLAIN_HEADER[] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0xFF};
constexpr size_t CHUNK_BYTES = 16384;

// zlib's inflate of raw deflate data: Z_STREAM_END, Z_DATA_ERROR or
// Z_BUF_ERROR (the data ends first); `used` the bytes the stream took.
int zlib_inflate(const uint8_t* data, size_t size, Bytes* out, size_t* used) {
    z_stream z{};
    if (inflateInit2(&z, RAW_DEFLATE_WINDOW_BITS) != Z_OK) std::abort();
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    uint8_t chunk[CHUNK_BYTES];
    int status = Z_OK;
    while (status == Z_OK && out->size() <= FM_GZIP_MAX_INFLATED_BYTES) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        out->insert(out->end(), chunk, chunk + (sizeof chunk - z.avail_out));
    }
    *used = size - z.avail_in;
    inflateEnd(&z);
    return status;
}

void put_le32(Bytes* out, uint32_t v) {
    for (int i = 0; i < 4; i++) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes want;
    size_t used = 0;
    int status = zlib_inflate(data, size, &want, &used);
    if (want.size() > FM_GZIP_MAX_INFLATED_BYTES) return 0;
    Bytes member(PLAIN_HEADER, PLAIN_HEADER + sizeof PLAIN_HEADER);
    member.insert(member.end(), data, data + (status == Z_STREAM_END ? used : size));
    if (status == Z_STREAM_END) {
        put_le32(&member, static_cast<uint32_t>(crc32(0, want.data(), static_cast<uInt>(want.size()))));
        put_le32(&member, static_cast<uint32_t>(want.size()));
    }
    Bytes got;
    std::string error;
    bool ok = own_gzip::fm_gunzip(member.data(), member.size(), &got, &error);
    if (!ok && (error.empty() || error.find('\n') != std::string::npos)) std::abort();
    if (status == Z_STREAM_END && (!ok || got != want)) std::abort();
    if (status == Z_DATA_ERROR && (ok || error.find("corrupt gzip stream") == std::string::npos)) std::abort();
    return 0;
}
