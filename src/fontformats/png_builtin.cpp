// The builtin PNG codec (the browser build's, no libpng there), written
// from the PNG format's public definition. The decoder reads what libpng's simplified reader
// reads, as it reads it: every colour type and bit depth, palettes and tRNS,
// Adam7 interlace, the image data over any number of IDAT chunks, the CRC
// of every chunk and the zlib stream's Adler-32 checked; it refuses what
// libpng refuses (a bad header, a damaged critical chunk, data cut short or
// missing) and ignores what libpng ignores (a damaged ancillary chunk, data
// after the image). Samples come out as 8-bit RGBA with alpha not
// premultiplied; where libpng brings the samples to sRGB (16-bit ones it
// takes for linear, and a stated gamma) so does this, to within a level
// around half brightness and a few near black (libpng rounds through
// tables). 16-bit interlaced images come out right, which libpng's
// simplified reader mixes up. The encoder writes 8-bit samples of the image's channels, each row
// filtered with the filter that leaves its bytes smallest, in a zlib stream
// of the formats' own compressor.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "fontformats/deflate.h"
#include "fontformats/formats_internal.h"

namespace {

constexpr uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t LENGTH_BYTES = 4, TYPE_BYTES = 4, CRC_BYTES = 4;
constexpr size_t CHUNK_OVERHEAD = LENGTH_BYTES + TYPE_BYTES + CRC_BYTES;
constexpr uint32_t MAX_CHUNK_LENGTH = 0x7FFFFFFFu;
constexpr size_t IHDR_BYTES = 13;
constexpr size_t IHDR_AT = 8;  // the header chunk, right after the signature
constexpr uint64_t MAX_HELD = std::numeric_limits<size_t>::max() / 2;
constexpr uint32_t MAX_SIDE = 1000000;  // libpng's limit of a width or height
constexpr uint8_t ANCILLARY_BIT = 0x20;  // in the type's first letter: a chunk a reader may skip
constexpr int RGBA = 4;
constexpr const char* KNOWN_CHUNKS[] = {"IHDR", "PLTE", "IDAT", "IEND", "bKGD", "cHRM", "eXIf", "gAMA",
                                        "hIST", "iCCP", "iTXt", "oFFs", "pCAL", "pHYs", "sBIT", "sCAL",
                                        "sPLT", "sRGB", "tEXt", "tIME", "tRNS", "zTXt"};
constexpr int SAMPLE_MAX_8 = 255;
constexpr uint32_t SAMPLE_MAX_16 = 65535;
constexpr size_t PALETTE_ENTRY = 3;
constexpr size_t MAX_PALETTE = 256;
// Data past the image's rows that libpng reads on for before it stops
// looking for the stream's end.
constexpr uint64_t EXCESS_READ = 1024;

// Colour types: bit 1 colour, bit 2 alpha, bit 0 palette.
constexpr int GREY = 0, RGB = 2, PALETTE = 3, GREY_ALPHA = 4, RGB_ALPHA = 6;
constexpr int FILTER_NONE = 0, FILTER_SUB = 1, FILTER_UP = 2, FILTER_AVERAGE = 3, FILTER_PAETH = 4;
constexpr int FILTERS = 5;

// The gamma libpng takes samples for (the sRGB curve as a power), and how
// far from the output's a file's may be before the samples are converted.
constexpr double SRGB_GAMMA = 0.45455;
constexpr double OUTPUT_GAMMA = 2.2;  // of the display: 8-bit sRGB
constexpr double GAMMA_THRESHOLD = 0.05;
constexpr double GAMMA_UNIT = 100000.0;  // gAMA holds the gamma times this
constexpr uint32_t MIN_GAMMA = 16, MAX_GAMMA = 625000000;  // libpng ignores a gAMA outside
constexpr uint8_t SRGB_INTENTS = 4;  // rendering intents an sRGB chunk may name

// The seven passes of Adam7: first column and row, steps across and down.
struct Pass {
    uint32_t x0, y0, dx, dy;
};
constexpr Pass ADAM7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass WHOLE_IMAGE[] = {{0, 0, 1, 1}};

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}
void put_be32(Bytes* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

int channels_of(int colour_type) {
    switch (colour_type) {
        case RGB: return 3;
        case GREY_ALPHA: return 2;
        case RGB_ALPHA: return 4;
        default: return 1;
    }
}

// The bit depths each colour type may have.
bool depth_allowed(int colour_type, int depth) {
    switch (colour_type) {
        case GREY: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case PALETTE: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case RGB:
        case GREY_ALPHA:
        case RGB_ALPHA: return depth == 8 || depth == 16;
        default: return false;
    }
}

struct Header {
    uint32_t width = 0, height = 0;
    int depth = 0, colour_type = 0;
    bool interlaced = false;
    int bits_per_pixel() const { return depth * channels_of(colour_type); }
    // The bytes of a row of `w` pixels, without its filter byte.
    uint64_t row_bytes(uint32_t w) const { return (static_cast<uint64_t>(w) * static_cast<uint64_t>(bits_per_pixel()) + 7) / 8; }
    // The bytes a pixel takes at the least (what a filter looks back).
    size_t filter_step() const { return static_cast<size_t>(bits_per_pixel() < 8 ? 1 : bits_per_pixel() / 8); }
};

uint32_t pass_size(uint32_t size, uint32_t start, uint32_t step) { return size > start ? (size - start + step - 1) / step : 0; }

// The filtered image data's size: each row of each pass, its filter byte first.
uint64_t filtered_size(const Header& h) {
    uint64_t total = 0;
    const Pass* passes = h.interlaced ? ADAM7 : WHOLE_IMAGE;
    const int count = h.interlaced ? 7 : 1;
    for (int p = 0; p < count; ++p) {
        const uint32_t w = pass_size(h.width, passes[p].x0, passes[p].dx);
        const uint32_t rows = pass_size(h.height, passes[p].y0, passes[p].dy);
        if (w && rows) total += static_cast<uint64_t>(rows) * (1 + h.row_bytes(w));
    }
    return total;
}

int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// One row unfiltered in place, from the row above it (zeros for the first).
bool unfilter(int filter, uint8_t* row, const uint8_t* above, size_t n, size_t step) {
    switch (filter) {
        case FILTER_NONE: return true;
        case FILTER_SUB:
            for (size_t i = step; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - step]);
            return true;
        case FILTER_UP:
            for (size_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + above[i]);
            return true;
        case FILTER_AVERAGE:
            for (size_t i = 0; i < n; ++i)
                row[i] = static_cast<uint8_t>(row[i] + ((i >= step ? row[i - step] : 0) + above[i]) / 2);
            return true;
        case FILTER_PAETH:
            for (size_t i = 0; i < n; ++i)
                row[i] = static_cast<uint8_t>(
                    row[i] + paeth(i >= step ? row[i - step] : 0, above[i], i >= step ? above[i - step] : 0));
            return true;
        default: return false;
    }
}

// How samples become 8-bit output: a table for samples of up to 8 bits (as
// 8-bit values), the power for 16-bit ones; alpha is never converted.
class Tone {
public:
    Tone(double file_gamma, bool converted) : converted_(converted), power_(1.0 / (file_gamma * OUTPUT_GAMMA)) {
        for (int v = 0; v <= SAMPLE_MAX_8; ++v)
            table_[v] = converted ? static_cast<uint8_t>(std::floor(SAMPLE_MAX_8 * std::pow(v / 255.0, power_) + 0.5))
                                  : static_cast<uint8_t>(v);
    }
    uint8_t of8(int v) const { return table_[v]; }
    uint8_t of16(uint32_t v) const {
        if (!converted_) return static_cast<uint8_t>((v * SAMPLE_MAX_8 + SAMPLE_MAX_16 / 2) / SAMPLE_MAX_16);
        return static_cast<uint8_t>(std::floor(SAMPLE_MAX_8 * std::pow(v / 65535.0, power_) + 0.5));
    }

private:
    bool converted_;
    double power_;
    uint8_t table_[SAMPLE_MAX_8 + 1];
};

uint8_t alpha16(uint32_t v) { return static_cast<uint8_t>((v * SAMPLE_MAX_8 + SAMPLE_MAX_16 / 2) / SAMPLE_MAX_16); }

class Decoder {
public:
    Decoder(const uint8_t* data, size_t size, FmImage* image, std::string* error)
        : data_(data), size_(size), image_(image), error_(error) {}

    bool decode(const FmImageSizeCheck& check) {
        if (size_ < sizeof SIGNATURE || std::memcmp(data_, SIGNATURE, sizeof SIGNATURE) != 0)
            return unreadable(0, "not a PNG signature");
        pos_ = sizeof SIGNATURE;
        if (!chunks_before_data()) return false;
        if (!check(header_.width, header_.height, error_)) return false;
        // What the check let pass must fit the memory's addresses (32-bit in the browser).
        if (filtered_size(header_) > MAX_HELD ||
            static_cast<uint64_t>(header_.width) * header_.height * RGBA > MAX_HELD)
            return unreadable(IHDR_AT, "an image too large to hold");
        Bytes filtered;
        if (!image_data(&filtered)) return false;
        return pixels(&filtered);
    }

private:
    const uint8_t* data_;
    size_t size_;
    FmImage* image_;
    std::string* error_;
    size_t pos_ = 0;
    size_t data_at_ = 0;  // the first IDAT chunk
    Header header_;
    bool have_header_ = false;
    uint8_t palette_[MAX_PALETTE][RGBA] = {};  // RGBA, alpha from tRNS
    size_t palette_size_ = 0;
    bool seen_palette_ = false;
    bool seen_transparency_ = false;
    bool have_transparent_ = false;  // grey or RGB: one colour is transparent
    uint32_t transparent_[3] = {};
    double gamma_ = 0;  // the file's, 0 when it states none
    bool srgb_ = false;
    bool colours_void_ = false;  // a gamma out of range was stated: no gamma counts

    bool unreadable(size_t at, const char* what) {
        *error_ = fm_at_byte(at) + ": no readable PNG (" + what + ")";
        return false;
    }
    bool damaged(size_t at, const std::string& what) {
        *error_ = fm_at_byte(at) + ": damaged PNG (" + what + ")";
        return false;
    }

    // The chunk at pos_: its type, data and whether its CRC holds; false
    // when the file ends inside it.
    struct Chunk {
        size_t at;
        char type[TYPE_BYTES + 1];
        const uint8_t* data;
        uint32_t length;
        bool typed;  // its length and type are there
        bool crc_ok;
        bool ancillary() const { return (type[0] & ANCILLARY_BIT) != 0; }
        bool named() const {  // four letters
            for (size_t i = 0; i < TYPE_BYTES; ++i)
                if (!is_letter(type[i])) return false;
            return true;
        }
        bool is(const char* t) const { return std::memcmp(type, t, TYPE_BYTES) == 0; }
        // One of the chunks libpng knows (an unknown ancillary one may come before IHDR).
        friend bool known(const Chunk& c) {
            for (const char* t : KNOWN_CHUNKS)
                if (c.is(t)) return true;
            return false;
        }
    };
    enum class Next { CHUNK, CUT, TOO_LONG };
    Next next_chunk(Chunk* c) {
        c->at = pos_;
        c->typed = false;
        if (size_ - pos_ < LENGTH_BYTES + TYPE_BYTES) return Next::CUT;
        c->length = be32(data_ + pos_);
        std::memcpy(c->type, data_ + pos_ + LENGTH_BYTES, TYPE_BYTES);
        c->type[TYPE_BYTES] = 0;
        c->typed = true;
        if (c->length > MAX_CHUNK_LENGTH) return Next::TOO_LONG;
        if (size_ - pos_ - LENGTH_BYTES - TYPE_BYTES < static_cast<size_t>(c->length) + CRC_BYTES) return Next::CUT;
        c->data = data_ + pos_ + LENGTH_BYTES + TYPE_BYTES;
        c->crc_ok = fm_crc32(0, data_ + pos_ + LENGTH_BYTES, TYPE_BYTES + c->length) == be32(c->data + c->length);
        pos_ += CHUNK_OVERHEAD + c->length;
        return Next::CHUNK;
    }
    // A chunk's name for a message: its type, as text where it is letters.
    static std::string name_of(const Chunk& c) {
        std::string name;
        for (size_t i = 0; i < TYPE_BYTES; ++i)
            name += is_letter(c.type[i]) ? std::string(1, c.type[i])
                                         : fm_format("\\x%02X", static_cast<unsigned char>(c.type[i]));
        return name;
    }

    // The chunks up to the first IDAT: the header, the palette, the
    // transparency and gamma; errors here make the file unreadable, as
    // before the size is known.
    bool chunks_before_data() {
        for (;;) {
            const size_t at = pos_;
            Chunk c{};
            const Next n = next_chunk(&c);
            if (n == Next::CUT && !c.typed) return unreadable(at, "cut short");
            if (n == Next::TOO_LONG) return unreadable(at, "a chunk longer than 2^31-1 bytes");
            if (!c.named()) return unreadable(at, (name_of(c) + ": invalid chunk type").c_str());
            if (!have_header_ && !c.is("IHDR") && (known(c) || !c.ancillary()))
                return unreadable(at, ("missing IHDR before " + name_of(c)).c_str());
            // The image data: read after the size is asked, damaged or not.
            if (c.is("IDAT")) {
                if (header_.colour_type == PALETTE && palette_size_ == 0) return unreadable(at, "missing PLTE before IDAT");
                pos_ = at;  // read again as the image data
                data_at_ = at;
                return true;
            }
            if (n == Next::CUT) return unreadable(at, "cut short");
            if (!c.crc_ok && !c.ancillary()) return unreadable(at, (name_of(c) + ": CRC error").c_str());
            if (!c.crc_ok) continue;  // a damaged ancillary chunk is skipped
            if (c.is("IHDR")) {
                if (have_header_) return unreadable(at, "IHDR: out of place");
                if (!read_header(c)) return false;
            } else if (c.is("PLTE")) {
                if (!read_palette(c)) return false;
            } else if (c.is("IEND")) {
                return unreadable(at, "IEND: out of place");
            } else if (c.is("tRNS")) {
                read_transparency(c);
            } else if (c.is("gAMA")) {
                // As in libpng: the first gamma counts; one out of range
                // makes every statement of the colours void.
                if (c.length == 4 && !colours_void_) {
                    if (be32(c.data) < MIN_GAMMA || be32(c.data) > MAX_GAMMA)
                        colours_void_ = true;
                    else if (gamma_ == 0)
                        gamma_ = be32(c.data) / GAMMA_UNIT;
                }
            } else if (c.is("sRGB")) {
                if (c.length == 1 && c.data[0] < SRGB_INTENTS && !colours_void_) srgb_ = true;
            } else if (!c.ancillary()) {
                return unreadable(at, (name_of(c) + ": unhandled critical chunk").c_str());
            }
        }
    }

    bool read_header(const Chunk& c) {
        if (c.length != IHDR_BYTES) return unreadable(c.at, "IHDR: invalid length");
        const uint8_t* d = c.data;
        header_.width = be32(d);
        header_.height = be32(d + 4);
        header_.depth = d[8];
        header_.colour_type = d[9];
        header_.interlaced = d[12] == 1;
        if (header_.width == 0 || header_.height == 0 || header_.width > MAX_SIDE || header_.height > MAX_SIDE ||
            !depth_allowed(header_.colour_type, header_.depth) || d[10] != 0 || d[11] != 0 || d[12] > 1)
            return unreadable(c.at, "invalid IHDR data");
        have_header_ = true;
        return true;
    }

    bool read_palette(const Chunk& c) {
        if (seen_palette_) return unreadable(c.at, "PLTE: duplicate");
        seen_palette_ = true;
        const bool needed = header_.colour_type == PALETTE;
        if (header_.colour_type == GREY || header_.colour_type == GREY_ALPHA) return true;  // ignored in grey
        // An empty palette is refused in any image that may have one, a
        // palette of no whole entries or too many only where it is needed.
        if (c.length == 0) return unreadable(c.at, "PLTE: invalid");
        if (c.length % PALETTE_ENTRY != 0 || c.length / PALETTE_ENTRY > MAX_PALETTE) {
            if (needed) return unreadable(c.at, "PLTE: invalid");
            return true;
        }
        if (!needed) return true;  // a suggestion for RGB: not used here
        // Entries past what the bit depth can index are dropped, as libpng drops them.
        palette_size_ = std::min(c.length / PALETTE_ENTRY, size_t{1} << header_.depth);
        for (size_t i = 0; i < palette_size_; ++i) {
            std::memcpy(palette_[i], c.data + i * PALETTE_ENTRY, PALETTE_ENTRY);
            palette_[i][3] = SAMPLE_MAX_8;
        }
        return true;
    }

    // Only the first tRNS counts, and only the sample's own bits of a
    // colour's value, as in libpng.
    void read_transparency(const Chunk& c) {
        if (seen_transparency_) return;
        seen_transparency_ = true;
        const uint32_t mask = header_.depth == 16 ? SAMPLE_MAX_16 : (1u << header_.depth) - 1;
        if (header_.colour_type == PALETTE) {
            if (palette_size_ == 0 || c.length == 0 || c.length > palette_size_) return;
            for (size_t i = 0; i < c.length; ++i) palette_[i][3] = c.data[i];
        } else if (header_.colour_type == GREY && c.length == 2) {
            have_transparent_ = true;
            transparent_[0] = static_cast<uint32_t>(c.data[0] << 8 | c.data[1]) & mask;
        } else if (header_.colour_type == RGB && c.length == 6) {
            have_transparent_ = true;
            for (int k = 0; k < 3; ++k)
                transparent_[k] = static_cast<uint32_t>(c.data[2 * k] << 8 | c.data[2 * k + 1]) & mask;
        }
    }

    // The image data: the IDAT chunks that follow one another, inflated to
    // the filtered rows. The zlib stream must end in them, its rows whole;
    // data past the image's rows and chunks after the stream are not read.
    bool image_data(Bytes* filtered) {
        Bytes stream;
        struct Piece {
            size_t stream_at, file_at;
        };
        std::vector<Piece> pieces;  // where each chunk's data is in the stream and in the file
        size_t stopped_at = 0;  // where the IDAT chunks end, or the damaged one
        std::string stop_reason;  // why they end there, when not at another chunk
        for (;;) {
            const size_t at = pos_;
            Chunk c{};
            const Next n = next_chunk(&c);
            stopped_at = at;
            if (n == Next::CUT) {
                stop_reason = "cut short";
                break;
            }
            if (n == Next::TOO_LONG) {
                stop_reason = "a chunk longer than 2^31-1 bytes";
                break;
            }
            if (!c.is("IDAT")) break;
            if (!c.crc_ok) {
                stop_reason = "IDAT: CRC error";
                break;
            }
            pieces.push_back({stream.size(), static_cast<size_t>(c.data - data_)});
            stream.insert(stream.end(), c.data, c.data + c.length);
        }
        // The rows, as libpng reads them: damage before their end refuses the
        // file; after it, the stream is read on to its end as far as the
        // chunk it ends the rows in goes (damage there refuses the file
        // too); past that chunk, it must end within the IDAT chunks or give a
        // run of data past the rows, but it may be damaged.
        const uint64_t expected = filtered_size(header_);
        size_t used = 0;
        bool whole = false;
        FmInflateRefusal refusal;
        const bool read = fm_inflate_zlib(stream.data(), stream.size(), static_cast<size_t>(expected), true, filtered,
                                          &used, &whole, &refusal);
        if (filtered->size() >= expected) {
            size_t chunk_end = stream.size();  // of the chunk that ends the rows
            for (size_t i = 0; i + 1 < pieces.size(); ++i)
                if (refusal.full_at <= pieces[i + 1].stream_at) {
                    chunk_end = pieces[i + 1].stream_at;
                    break;
                }
            if (read && whole) return true;
            if (read || (refusal.what && refusal.at > chunk_end)) {
                // Past the chunk: read on for damage that would refuse it.
                Bytes past;
                if (fm_inflate_zlib(stream.data(), stream.size(), static_cast<size_t>(expected + EXCESS_READ), true,
                                    &past, &used, &whole, &refusal) ||
                    refusal.what)
                    return true;
            }
        }
        if (refusal.what) {
            size_t at = stopped_at;
            for (const Piece& piece : pieces)
                if (piece.stream_at <= refusal.at) at = piece.file_at + (refusal.at - piece.stream_at);
            return damaged(at, std::string("IDAT: ") + refusal.what);
        }
        if (!stop_reason.empty()) return damaged(stopped_at, stop_reason);
        return damaged(stopped_at, "not enough image data");
    }

    bool pixels(Bytes* filtered) {
        const Header& h = header_;
        image_->width = h.width;
        image_->height = h.height;
        image_->channels = RGBA;
        image_->pixels.assign(static_cast<size_t>(h.width) * h.height * RGBA, 0);
        const bool sixteen = h.depth == 16;
        double file_gamma = sixteen ? 1.0 : SRGB_GAMMA;
        if (colours_void_) file_gamma = sixteen ? 1.0 : SRGB_GAMMA;
        else if (srgb_) file_gamma = SRGB_GAMMA;
        else if (gamma_ > 0) file_gamma = gamma_;
        const bool converted = std::fabs(file_gamma * OUTPUT_GAMMA - 1.0) > GAMMA_THRESHOLD;
        const Tone tone(file_gamma, converted);
        uint8_t palette[MAX_PALETTE][RGBA] = {};
        for (size_t i = 0; i < MAX_PALETTE; ++i) {
            palette[i][3] = SAMPLE_MAX_8;  // an index past the palette is opaque black
            if (i < palette_size_) {
                for (int k = 0; k < 3; ++k) palette[i][k] = tone.of8(palette_[i][k]);
                palette[i][3] = palette_[i][3];
            }
        }
        const Pass* passes = h.interlaced ? ADAM7 : WHOLE_IMAGE;
        const int count = h.interlaced ? 7 : 1;
        const size_t step = h.filter_step();
        const int channels = channels_of(h.colour_type);
        const int max_sample = (1 << h.depth) - 1;
        size_t at = 0;
        Bytes above;
        for (int p = 0; p < count; ++p) {
            const uint32_t w = pass_size(h.width, passes[p].x0, passes[p].dx);
            const uint32_t rows = pass_size(h.height, passes[p].y0, passes[p].dy);
            if (!w || !rows) continue;
            const size_t n = static_cast<size_t>(h.row_bytes(w));
            above.assign(n, 0);
            for (uint32_t r = 0; r < rows; ++r) {
                uint8_t* row = filtered->data() + at + 1;
                if (!unfilter((*filtered)[at], row, above.data(), n, step))
                    return damaged(data_at_, fm_format("bad adaptive filter value %d", (*filtered)[at]));
                std::memcpy(above.data(), row, n);
                at += 1 + n;
                const uint32_t y = passes[p].y0 + r * passes[p].dy;
                for (uint32_t i = 0; i < w; ++i) {
                    const uint32_t x = passes[p].x0 + i * passes[p].dx;
                    uint8_t* out = &image_->pixels[(static_cast<size_t>(y) * h.width + x) * RGBA];
                    uint32_t s[4] = {};  // the pixel's samples as stored
                    for (int k = 0; k < channels; ++k) {
                        const size_t bit = (static_cast<size_t>(i) * static_cast<size_t>(channels) + static_cast<size_t>(k)) *
                                           static_cast<size_t>(h.depth);
                        if (sixteen)
                            s[k] = static_cast<uint32_t>(row[bit / 8] << 8 | row[bit / 8 + 1]);
                        else if (h.depth == 8)
                            s[k] = row[bit / 8];
                        else
                            s[k] = static_cast<uint32_t>(row[bit / 8] >> (8 - h.depth - static_cast<int>(bit % 8))) &
                                   static_cast<uint32_t>(max_sample);
                    }
                    put_pixel(s, tone, palette, max_sample, out);
                }
            }
        }
        return true;
    }

    // A sample of up to 16 bits as its 8-bit output.
    uint8_t colour(uint32_t v, const Tone& tone, int max_sample) const {
        if (header_.depth == 16) return tone.of16(v);
        return tone.of8(static_cast<int>(v * SAMPLE_MAX_8 / static_cast<uint32_t>(max_sample)));
    }
    uint8_t alpha(uint32_t v) const { return header_.depth == 16 ? alpha16(v) : static_cast<uint8_t>(v); }

    void put_pixel(const uint32_t* s, const Tone& tone, const uint8_t (*palette)[RGBA], int max_sample,
                   uint8_t* out) const {
        switch (header_.colour_type) {
            case PALETTE: std::memcpy(out, palette[s[0]], RGBA); return;
            case GREY:
                out[0] = out[1] = out[2] = colour(s[0], tone, max_sample);
                out[3] = have_transparent_ && s[0] == transparent_[0] ? 0 : SAMPLE_MAX_8;
                return;
            case GREY_ALPHA:
                out[0] = out[1] = out[2] = colour(s[0], tone, max_sample);
                out[3] = alpha(s[1]);
                return;
            case RGB:
                for (int k = 0; k < 3; ++k) out[k] = colour(s[k], tone, max_sample);
                out[3] = have_transparent_ && s[0] == transparent_[0] && s[1] == transparent_[1] &&
                                 s[2] == transparent_[2]
                             ? 0
                             : SAMPLE_MAX_8;
                return;
            default:
                for (int k = 0; k < 3; ++k) out[k] = colour(s[k], tone, max_sample);
                out[3] = alpha(s[3]);
                return;
        }
    }
};

// ---- Encoding -----------------------------------------------------------------------
constexpr uint8_t ZLIB_HEADER[] = {0x78, 0x9C};  // deflate, 32 KiB window, the default level
constexpr size_t IDAT_BYTES = size_t{1} << 18;    // image data a chunk holds

void put_chunk(Bytes* out, const char* type, const uint8_t* data, size_t length) {
    put_be32(out, static_cast<uint32_t>(length));
    const size_t start = out->size();
    out->insert(out->end(), type, type + TYPE_BYTES);
    out->insert(out->end(), data, data + length);
    put_be32(out, fm_crc32(0, out->data() + start, TYPE_BYTES + length));
}

// The row filtered each way; the one whose bytes, taken as signed, sum the
// smallest is kept (a good guess of which compresses best).
void filter_row(const uint8_t* row, const uint8_t* above, size_t n, size_t step, Bytes* out) {
    Bytes best, trial(n + 1);
    uint64_t best_sum = 0;
    for (int f = 0; f < FILTERS; ++f) {
        trial[0] = static_cast<uint8_t>(f);
        uint64_t sum = 0;
        for (size_t i = 0; i < n; ++i) {
            const int a = i >= step ? row[i - step] : 0, b = above[i], c = i >= step ? above[i - step] : 0;
            int predicted = 0;
            switch (f) {
                case FILTER_SUB: predicted = a; break;
                case FILTER_UP: predicted = b; break;
                case FILTER_AVERAGE: predicted = (a + b) / 2; break;
                case FILTER_PAETH: predicted = paeth(a, b, c); break;
                default: break;
            }
            const uint8_t v = static_cast<uint8_t>(row[i] - predicted);
            trial[i + 1] = v;
            sum += static_cast<uint64_t>(v < 128 ? v : 256 - v);
        }
        if (f == 0 || sum < best_sum) {
            best = trial;
            best_sum = sum;
        }
    }
    out->insert(out->end(), best.begin(), best.end());
}

}  // namespace

bool fm_png_decode_builtin(const uint8_t* data, size_t size, const FmImageSizeCheck& check, FmImage* image,
                           std::string* error) {
    FmImage decoded;
    if (!Decoder(data, size, &decoded, error).decode(check)) return false;
    *image = std::move(decoded);
    return true;
}

bool fm_png_encode_builtin(const FmImage& image, Bytes* out, std::string* error) {
    int colour_type = 0;
    switch (image.channels) {
        case 1: colour_type = GREY; break;
        case 3: colour_type = RGB; break;
        case 4: colour_type = RGB_ALPHA; break;
        default: *error = fm_format("the PNG can not be made (%d channels a pixel)", image.channels); return false;
    }
    const size_t n = static_cast<size_t>(image.width) * static_cast<size_t>(image.channels);
    if (image.width == 0 || image.height == 0 || image.width > MAX_SIDE || image.height > MAX_SIDE ||
        image.pixels.size() != n * image.height) {
        *error = fm_format("the PNG can not be made (%ux%u pixels of %zu bytes)", image.width, image.height,
                           image.pixels.size());
        return false;
    }
    Bytes filtered;
    filtered.reserve((n + 1) * image.height);
    const Bytes zeros(n, 0);
    const size_t step = static_cast<size_t>(image.channels);
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = image.pixels.data() + y * n;
        filter_row(row, y ? row - n : zeros.data(), n, step, &filtered);
    }
    Bytes stream(ZLIB_HEADER, ZLIB_HEADER + sizeof ZLIB_HEADER);
    fm_deflate(filtered.data(), filtered.size(), &stream);
    put_be32(&stream, fm_adler32(1, filtered.data(), filtered.size()));

    out->assign(SIGNATURE, SIGNATURE + sizeof SIGNATURE);
    Bytes header;
    put_be32(&header, image.width);
    put_be32(&header, image.height);
    const uint8_t rest[] = {8, static_cast<uint8_t>(colour_type), 0, 0, 0};  // depth, colour, methods, no interlace
    header.insert(header.end(), rest, rest + sizeof rest);
    put_chunk(out, "IHDR", header.data(), header.size());
    for (size_t at = 0; at < stream.size(); at += IDAT_BYTES)
        put_chunk(out, "IDAT", stream.data() + at, std::min(IDAT_BYTES, stream.size() - at));
    put_chunk(out, "IEND", nullptr, 0);
    return true;
}
