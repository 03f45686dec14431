// kalmo-convert: converts 8x8 fonts between the formats of the font formats
// subsystem. Every glyph the source has that the target can hold is written;
// with --base the glyphs of IN replace those of FILE and everything else comes
// from FILE. Status 0 done, 1 bad input or a file that can not be read or
// written (one line on standard error), 2 bad usage. OUT is written to a
// temporary file beside it and renamed over it only when it is complete.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fontformats/fontformats.h"
#include "platform/posix/posix.h"

namespace {

constexpr const char* PROGRAM = "kalmo-convert";
constexpr const char* STANDARD_STREAM = "-";
constexpr int STATUS_OK = 0;
constexpr int STATUS_BAD_INPUT = 1;
constexpr int STATUS_USAGE = 2;
constexpr int MAX_SCALE = 64;
constexpr long MAX_CODE = 0x10FFFF;
constexpr size_t READ_CHUNK = 65536;
constexpr size_t MAX_INPUT_BYTES = 64u << 20;

constexpr const char* USAGE =
    "usage: kalmo-convert [--from FMT] [--to FMT] [--base FILE] [--first CODE] [--scale N] [--name NAME] IN OUT\n"
    "       kalmo-convert --info FILE | --formats | --help | --version\n";

constexpr const char* HELP =
    "Converts 8x8 fonts between formats. IN and OUT may be - for standard input or output.\n"
    "  --from FMT     the format of IN (else found from its content, name or size)\n"
    "  --to FMT       the format of OUT (else named by its extension; fnt for any other)\n"
    "  --base FILE    IN's glyphs replace those of FILE; everything else comes from FILE\n"
    "  --first CODE   the code of the first glyph of a raw dump\n"
    "  --scale N      pixels a dot of a PNG sheet (1 to 64)\n"
    "  --name NAME    the array's name in C source (else OUT's base name)\n"
    "  --info FILE    print the format, glyph count, cell size and Unicode table of FILE\n"
    "  --formats      list the formats\n"
    "Exit status: 0 done, 1 bad input or a file error, 2 bad usage.\n";

constexpr const char* FORMATS =
    "fnt   .fnt and any other name  read write  the editor's 752 bytes, glyphs 0x21-0x7E\n"
    "psf   .psf .psfu .psf.gz       read write  PSF1 and PSF2 with a Unicode table, gzip; psf1 and psf2 choose the version\n"
    "bdf   .bdf                     read write  BDF 2.1 with a bounding box of at most 8x8\n"
    "png   .png                     read write  16 columns of 8x8 cells: 6 rows from 0x20, 8 or 16 rows from 0x00\n"
    "hex   .hex                     read write  Unifont hex lines: 0041:183C66667E666600\n"
    "draw  .draw .txt               read write  Unifont's hexdraw text drawing\n"
    "c     .h .c                          write  static const unsigned char NAME[N][8]\n"
    "raw   .rom .bin                read write  768, 1024, 2048 or 4096 bytes; written as 2048\n";

struct Options {
    FmFormat from = FM_NONE;
    FmFormat to = FM_NONE;
    int psf_version = 0;
    std::string base;
    long first = -1;
    int scale = 0;
    std::string name;
    std::string info;
    std::vector<std::string> files;
};

int usage_error(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n%s", PROGRAM, what.c_str(), USAGE);
    return STATUS_USAGE;
}

int input_error(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, what.c_str());
    return STATUS_BAD_INPUT;
}

const char* shown_name(const std::string& name) { return name == STANDARD_STREAM ? "standard input" : name.c_str(); }

// The whole file (or standard input); false with error set when it can not be read.
bool read_all(const std::string& name, std::vector<uint8_t>* data, std::string* error) {
    bool standard = name == STANDARD_STREAM;
    std::FILE* f = standard ? stdin : std::fopen(name.c_str(), "rb");
    if (!f) {
        *error = name + ": can not be opened: " + std::strerror(errno);
        return false;
    }
    data->clear();
    uint8_t chunk[READ_CHUNK];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        data->insert(data->end(), chunk, chunk + n);
        if (data->size() > MAX_INPUT_BYTES) {
            *error = std::string(shown_name(name)) + ": larger than any 8x8 font";
            if (!standard) std::fclose(f);
            return false;
        }
    }
    bool failed = std::ferror(f) != 0;
    if (!standard) std::fclose(f);
    if (failed) *error = std::string(shown_name(name)) + ": read error";
    return !failed;
}

bool read_font(const std::string& name, FmFormat from, long first, FmFont* font, std::string* error) {
    std::vector<uint8_t> data;
    if (!read_all(name, &data, error)) return false;
    FmReadOptions options;
    options.from = from;
    options.first = static_cast<int32_t>(first);
    return fm_read(data.data(), data.size(), shown_name(name), options, font, error);
}

// Writes all of data to `out_name` the way the editor saves: through a
// temporary file renamed over it (on any failure the file is as it was;
// permission bits, owner and links kept), a file replaced only once the new
// bytes are on the disk; a device or FIFO directly; SIGTERM, SIGHUP and
// SIGINT wait meanwhile, so no temporary file is left behind. A new OUT does
// not wait for the disk: it replaces nothing, and the wait would be most of a
// conversion's time.
bool write_whole(const std::string& out_name, const std::vector<uint8_t>& data, std::string* error) {
    if (out_name == STANDARD_STREAM) {
        bool ok = std::fwrite(data.data(), 1, data.size(), stdout) == data.size() && std::fflush(stdout) == 0;
        if (!ok) *error = "standard output: write error";
        return ok;
    }
    if (posix_write_file(out_name.c_str(), data.data(), data.size(), false)) return true;
    *error = out_name + ": can not be written: " + std::strerror(errno);
    return false;
}

bool parse_number(const std::string& text, long low, long high, long* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    *value = std::strtol(text.c_str(), &end, 0);
    return *end == '\0' && errno == 0 && *value >= low && *value <= high;
}

// 0 parsed, else the status to end with (after --help and the like: 0 too,
// reported through `done`).
int parse_options(int argc, char** argv, Options* o, bool* done) {
    *done = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            std::fputs(HELP, stdout);
            *done = true;
            return STATUS_OK;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", PROGRAM, KALMO_VERSION);
            *done = true;
            return STATUS_OK;
        }
        if (arg == "--formats") {
            std::fputs(FORMATS, stdout);
            *done = true;
            return STATUS_OK;
        }
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            std::string key = arg, value;
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                key = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            } else if (key == "--from" || key == "--to" || key == "--base" || key == "--first" ||
                       key == "--scale" || key == "--name" || key == "--info") {
                if (i + 1 >= argc) return usage_error(key + " needs a value");
                value = argv[++i];
            }
            if (key == "--from" || key == "--to") {
                FmFormat format = fm_format_by_name(value.c_str());
                if (format == FM_NONE) return usage_error("unknown format \"" + value + "\" (see --formats)");
                if (key == "--from") {
                    if (format == FM_C) return usage_error("C source is written only");
                    o->from = format;
                } else {
                    o->to = format;
                    if (value == "psf1") o->psf_version = 1;
                    if (value == "psf2") o->psf_version = 2;
                }
            } else if (key == "--base") {
                o->base = value;
            } else if (key == "--first") {
                if (!parse_number(value, 0, MAX_CODE, &o->first)) return usage_error("bad --first \"" + value + "\"");
            } else if (key == "--scale") {
                long scale;
                if (!parse_number(value, 1, MAX_SCALE, &scale)) return usage_error("bad --scale \"" + value + "\"");
                o->scale = static_cast<int>(scale);
            } else if (key == "--name") {
                o->name = value;
            } else if (key == "--info") {
                o->info = value;
            } else {
                return usage_error("unknown option " + arg);
            }
            continue;
        }
        o->files.push_back(arg);
    }
    return STATUS_OK;
}

int info(const Options& o) {
    if (!o.files.empty()) return usage_error("--info takes one FILE");
    FmFont font;
    std::string error;
    if (!read_font(o.info, o.from, o.first, &font, &error)) return input_error(error);
    std::printf("file: %s\n%s", shown_name(o.info), fm_describe(font).c_str());
    return STATUS_OK;
}

int convert(const Options& o) {
    if (o.files.size() < 2) return usage_error("IN and OUT are needed");
    if (o.files.size() > 2) {
        size_t extra = o.files.size() - 2;
        std::string count = extra == 1 ? std::string("one operand") : std::to_string(extra) + " operands";
        return usage_error(count + " too many: \"" + o.files[2] + "\" after IN and OUT");
    }
    const std::string& in = o.files[0];
    const std::string& out = o.files[1];
    FmFormat to = o.to;
    if (to == FM_NONE) to = out == STANDARD_STREAM ? FM_FNT : fm_format_of_name(out.c_str());
    if (to == FM_NONE) to = FM_FNT;

    FmFont font;
    std::string error;
    if (!read_font(in, o.from, o.first, &font, &error)) return input_error(error);
    if (!o.base.empty()) {
        FmFont base;
        if (!read_font(o.base, FM_NONE, -1, &base, &error)) return input_error(error);
        fm_merge(&base, font);
        font = std::move(base);
    }
    FmWriteOptions options;
    options.psf_version = o.psf_version;
    options.gzip = fm_name_is_gzip(out.c_str());
    options.scale = o.scale;
    options.name = o.name.empty() ? fm_c_name((out == STANDARD_STREAM ? in : out).c_str()) : o.name;
    std::vector<uint8_t> bytes;
    if (!fm_write(font, to, options, &bytes, &error)) return input_error(out + ": " + error);
    if (!write_whole(out, bytes, &error)) return input_error(error);
    return STATUS_OK;
}

}  // namespace

int main(int argc, char** argv) {
    // A file size limit makes the write fail (and OUT stay as it was)
    // instead of ending the program with its temporary file left behind.
    posix_start();
    Options options;
    bool done = false;
    int status = parse_options(argc, argv, &options, &done);
    if (done || status != STATUS_OK) return status;
    if (!options.info.empty()) return info(options);
    return convert(options);
}
