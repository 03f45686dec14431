// gzip streams: console fonts are shipped compressed. The codec natively is
// zlib; the browser build has the formats' own (inflate.cpp, deflate.cpp).
#include "fontformats/formats_internal.h"

namespace {
constexpr uint8_t GZIP_MAGIC[] = {0x1F, 0x8B};
}  // namespace

// The size is tested first, so an input of zero or one byte is refused before either byte is
// looked at.
bool fm_is_gzip(const uint8_t* data, size_t size) {
    return size >= sizeof GZIP_MAGIC && data[0] == GZIP_MAGIC[0] && data[1] == GZIP_MAGIC[1];
}

#if KALMO_HAVE_ZLIB
#include <zlib.h>

namespace {

constexpr int GZIP_WINDOW_BITS = 15 + 16;  // the largest window, with a gzip header
constexpr int MEMORY_LEVEL = 8;            // zlib's default
constexpr size_t CHUNK_BYTES = 16384;
constexpr size_t TRAILER_BYTES = 8;  // CRC-32, then the member's size modulo 2^32

// The size the last member says it inflates to.
size_t stated_size(const uint8_t* data, size_t size) {
    if (size < TRAILER_BYTES) return 0;
    const uint8_t* p = data + size - 4;
    return static_cast<size_t>(p[0]) | static_cast<size_t>(p[1]) << 8 | static_cast<size_t>(p[2]) << 16 |
           static_cast<size_t>(p[3]) << 24;
}

// Inflates every member; `keep` false: only to find whether the stream is
// whole and within the limit, keeping nothing.
bool inflate_members(const uint8_t* data, size_t size, size_t limit, bool keep, Bytes* out, std::string* error) {
    z_stream z{};
    if (inflateInit2(&z, GZIP_WINDOW_BITS) != Z_OK) {
        *error = "the decompressor can not start";
        return false;
    }
    out->clear();
    size_t inflated = 0;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    int status = Z_OK;
    uint8_t chunk[CHUNK_BYTES];
    while (true) {
        if (status == Z_STREAM_END) {
            // A file of several members is read whole, as gzip -d reads it;
            // anything else after a member is no part of it.
            if (!fm_is_gzip(z.next_in, z.avail_in) || inflateReset(&z) != Z_OK) break;
            status = Z_OK;
        }
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            size_t at = size - z.avail_in;
            *error = fm_at_byte(at) + ": corrupt gzip stream" + (z.msg ? std::string(" (") + z.msg + ")" : "");
            if (status == Z_BUF_ERROR) *error = fm_at_byte(size) + ": gzip stream cut short";
            inflateEnd(&z);
            return false;
        }
        size_t produced = sizeof chunk - z.avail_out;
        inflated += produced;
        if (inflated <= limit && keep) out->insert(out->end(), chunk, chunk + produced);
        if (inflated > limit) {
            *error = fm_format("gzip stream inflates past %zu bytes", limit);
            inflateEnd(&z);
            return false;
        }
    }
    inflateEnd(&z);
    return true;
}

}  // namespace

// A stream that says it is larger than the limit is a bomb or damaged: it
// is inflated first without keeping anything, to find which (its statement
// may also be bytes after the last member). One that says less is read into
// a buffer of that size, and held to the limit anyway.
bool fm_gunzip(const uint8_t* data, size_t size, size_t limit, Bytes* out, std::string* error) {
    size_t stated = stated_size(data, size);
    if (stated > limit && !inflate_members(data, size, limit, false, out, error)) return false;
    if (stated <= limit) out->reserve(stated);
    return inflate_members(data, size, limit, true, out, error);
}

bool fm_gzip(const Bytes& in, Bytes* out) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, GZIP_WINDOW_BITS, MEMORY_LEVEL,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // deflate is called just once, so the buffer has to hold the whole result beforehand; the
    // unused tail is cut off below.
    out->resize(deflateBound(&z, static_cast<uLong>(in.size())) + CHUNK_BYTES);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out->data();
    z.avail_out = static_cast<uInt>(out->size());
    int status = deflate(&z, Z_FINISH);
    out->resize(z.total_out);
    deflateEnd(&z);
    return status == Z_STREAM_END;
}

#endif  // KALMO_HAVE_ZLIB
