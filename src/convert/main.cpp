// kalmo-convert: converts fonts of 8x1 to 8x32 dots between the formats of
// the font formats subsystem, keeping the height (or giving them another
// with --height, each glyph cut or padded at the bottom). Every glyph the source has that the target can hold is written,
// at its number; the glyphs with dots the target can not hold are counted on
// standard error. With --base the glyphs of IN replace those of FILE and
// everything else comes from FILE. With --codepage IN's numbers are the
// characters of a codepage, which iconv turns into a Unicode table. With --transform every glyph of IN is
// transformed, in the order named, before it is written. Status 0 done, 1 bad input or a file that
// can not be read or written (one line on standard error), 2 bad usage. OUT
// is written to a temporary file beside it and renamed over it only when it
// is complete.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fontformats/fontformats.h"
#include "platform/host.h"
#include "platform/posix/file_writer.h"
#include "base/shown_text.h"
#include "transform/transform.h"

namespace {

constexpr const char* PROGRAM = "kalmo-convert";
constexpr const char* STANDARD_STREAM = "-";
constexpr const char* END_OF_OPTIONS = "--";
constexpr int STATUS_OK = 0;
constexpr int STATUS_BAD_INPUT = 1;
constexpr int STATUS_USAGE = 2;
constexpr size_t READ_CHUNK = 65536;
constexpr int DECIMAL = 10, HEXADECIMAL = 16;
constexpr const char* SEQUENCES_WHY = "only a console font rewritten in place keeps them";

constexpr const char* USAGE =
    "usage: kalmo-convert [--from FMT] [--to FMT] [--base FILE] [--codepage NAME] [--first N] [--height H]\n"
    "                     [--scale N] [--name NAME] [--transform NAME[,NAME...]] [--] IN OUT\n"
    "       kalmo-convert --info [--glyphs] FILE | --formats | --help | --version\n";

constexpr const char* HELP =
    "Converts fonts of 8x1 to 8x32 dots between formats (%s), keeping every glyph at its number\n"
    "and the height of the cell.\n"
    "IN and OUT may be - for standard input or output.\n"
    "  --from FMT     the format of IN (else found from its content, name or size)\n"
    "  --to FMT       the format of OUT (else named by its extension; fnt for any other)\n"
    "  --base FILE    IN's glyphs replace those of FILE; everything else comes from FILE\n"
    "  --codepage NAME  IN's numbers are the characters of codepage NAME (cp437, cp850, cp866,\n"
    "                 iso-8859-1 to 16, koi8-r, any single-byte one iconv knows): its Unicode table\n"
    "  --first N      the number of the first glyph of a raw dump (decimal, or hex after 0x)\n"
    "  --height H     the cell of OUT is 8xH (1 to 32): each glyph keeps its top H rows or gains\n"
    "                 blank ones; also the cell of a PNG sheet or raw dump IN whose size does not say it\n"
    "  --scale N      pixels a dot of a PNG sheet (1 to 16)\n"
    "  --name NAME    the array's name in C source, the font's in BDF (a C identifier, no keyword; else OUT's base name)\n"
    "  --transform T  transform every glyph of IN by each name of the list T in order:\n"
    "                 %s\n"
    "  --info FILE    print the format, glyph count, cell, numbering, first and last number of FILE,\n"
    "                 and whether it has a Unicode table\n"
    "  --glyphs       with --info: then a line a glyph, its number and its code points\n"
    "  --formats      list the formats\n"
    "  --             the end of the options\n"
    "A raw dump, a PNG sheet or a console font without a table makes a console font without one\n"
    "(unless --base or --codepage gives one); the editor's 752-byte file maps its glyphs to \"!\" to \"~\".\n"
    "Glyphs numbered by code go into a console font at their codes below 0x100, the others at the\n"
    "free places in code order, every code in its table: 256 glyphs unless more hold dots.\n"
    "Glyphs with dots that OUT can not hold, and those --height cuts, are counted on standard error.\n"
    "Exit status: 0 done, 1 bad input or a file error, 2 bad usage.\n";

struct Options {
    FmFormat from = FM_NONE;
    FmFormat to = FM_NONE;
    int psf_version = 0;
    std::string base;
    long first = -1;
    int height = 0;  // 0: the source's
    int scale = 0;
    std::string name;
    bool info = false;
    std::string info_file;  // --info=FILE; else the one operand
    bool glyphs = false;
    std::string codepage;
    uint32_t codepage_codes[HOST_CODEPAGE_BYTES] = {};
    std::vector<TfTransform> transforms;  // in the order named
    std::vector<std::string> files;
};

// What the parser of one argument found.
enum Parsed { PARSED_ON, PARSED_DONE, PARSED_FAILED };

int usage_error(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n%s", PROGRAM, base_shown(what).c_str(), USAGE);
    return STATUS_USAGE;
}

int input_error(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, base_shown(what).c_str());
    return STATUS_BAD_INPUT;
}

const char* shown_name(const std::string& name) { return name == STANDARD_STREAM ? "standard input" : name.c_str(); }

// The whole file (or standard input); false with error set when it can not be read.
bool read_all(const std::string& name, std::vector<uint8_t>* data, std::string* error) {
    bool standard = name == STANDARD_STREAM;
    // A save into the file that was cut short is undone first, and says so.
    if (!standard) {
        int16_t recovered = posix_recover_file(name.c_str());
        if (recovered == HOST_FILE_CUT) {
            *error = name + ": a save into it is unfinished, and its journal can not be put back: " + std::strerror(errno);
            return false;
        }
        if (recovered == HOST_FILE_RESTORED)
            std::fprintf(stderr, "%s: %s: restored from its journal (a save into it was cut short)\n", PROGRAM,
                         base_shown(name).c_str());
    }
    std::FILE* f = standard ? stdin : std::fopen(name.c_str(), "rb");
    if (!f) {
        *error = name + ": can not be opened: " + std::strerror(errno);
        return false;
    }
    data->clear();
    // A file past the ceiling is refused whole, never read in part.
    auto too_large = [&] {
        *error = std::string(shown_name(name)) + ": larger than " + std::to_string(FM_MAX_FILE_MIB) +
                 " MiB, the most a font file may have";
        data->clear();
        if (!standard) std::fclose(f);
        return false;
    };
    // A regular file is read into a buffer of its size, not one grown twice over.
    if (!standard && std::fseek(f, 0, SEEK_END) == 0) {
        long length = std::ftell(f);
        if (length > 0 && static_cast<size_t>(length) > FM_MAX_FILE_BYTES) return too_large();
        if (length > 0) data->reserve(static_cast<size_t>(length));
        std::rewind(f);
    }
    uint8_t chunk[READ_CHUNK];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        data->insert(data->end(), chunk, chunk + n);
        if (data->size() > FM_MAX_FILE_BYTES) return too_large();
    }
    bool failed = std::ferror(f) != 0;
    if (!standard) std::fclose(f);
    if (failed) *error = std::string(shown_name(name)) + ": read error";
    return !failed;
}

bool read_font(const std::string& name, FmFormat from, long first, int height, bool any_cell, FmFont* font,
               std::string* error) {
    std::vector<uint8_t> data;
    if (!read_all(name, &data, error)) return false;
    FmReadOptions options;
    options.from = from;
    options.first = static_cast<int32_t>(first);
    options.height = height;
    options.any_cell = any_cell;
    return fm_read(std::move(data), shown_name(name), options, font, error);
}

// Writes all of data to `out_name` the way the editor saves (see
// file_writer.h). A new OUT does not wait for the disk: it replaces
// nothing, and the wait would be most of a conversion's time.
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

// Decimal, or hex after "0x" (a leading zero is no octal).
bool parse_number(const std::string& text, long low, long high, long* value) {
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits[0] == '-' || digits[0] == '+' || digits[0] == ' ') return false;
    char* end = nullptr;
    errno = 0;
    *value = std::strtol(digits.c_str(), &end, hex ? HEXADECIMAL : DECIMAL);
    return *end == '\0' && errno == 0 && *value >= low && *value <= high;
}

// "rotate-right, rotate-left, ...".
std::string transform_names() {
    std::string names;
    for (int t = 0; t < TF_COUNT; ++t) names += std::string(t ? ", " : "") + tf_rows()[t].name;
    return names;
}

// What --formats says after the table: the converter's own choice of a version.
constexpr const char* FORMATS_NOTE = "\n--to psf1 and --to psf2 write that version of PSF.\n";

// --help, --version and --formats: they print and end the run.
bool informational(const std::string& arg) {
    if (arg == "--help" || arg == "-h") {
        std::fputs(USAGE, stdout);
        std::printf(HELP, fm_format_names().c_str(), transform_names().c_str());
    } else if (arg == "--version") {
        std::printf("%s %s\n", PROGRAM, KALMO_VERSION);
    } else if (arg == "--formats") {
        std::fputs(fm_formats_listing().c_str(), stdout);
        std::fputs(FORMATS_NOTE, stdout);
    } else {
        return false;
    }
    return true;
}

bool takes_value(const std::string& key) {
    for (const char* option : {"--from", "--to", "--base", "--first", "--height", "--scale", "--name", "--transform",
                               "--codepage"})
        if (key == option) return true;
    return false;
}

// One option with its value into `o`; 0 done, else the status to end with.
int set_option(const std::string& key, const std::string& value, const std::string& arg, Options* o) {
    if (key == "--from" || key == "--to") {
        FmFormat format = fm_format_by_name(value.c_str());
        if (format == FM_NONE) return usage_error("unknown format \"" + value + "\" (see --formats)");
        if (key == "--to") {
            if (!fm_can_write(format)) return usage_error(value + " is read only");
            o->to = format;
            FmWriteOptions named;
            named.psf_version = o->psf_version;
            fm_named_write_options(value.c_str(), &named);
            o->psf_version = named.psf_version;
        } else {
            if (!fm_can_read(format)) return usage_error(fm_format_called(format) + " is written only");
            o->from = format;
        }
    } else if (key == "--base") {
        o->base = value;
    } else if (key == "--first") {
        if (!parse_number(value, 0, static_cast<long>(FM_MAX_NUMBER), &o->first))
            return usage_error("bad --first \"" + value + "\"");
    } else if (key == "--height") {
        long height;
        if (!parse_number(value, FM_MIN_HEIGHT, FM_MAX_HEIGHT, &height))
            return usage_error("bad --height \"" + value + "\": a cell is " + std::to_string(FM_MIN_HEIGHT) + " to " +
                               std::to_string(FM_MAX_HEIGHT) + " dots tall");
        o->height = static_cast<int>(height);
    } else if (key == "--scale") {
        long scale;
        if (!parse_number(value, 1, FM_MAX_SCALE, &scale))
            return usage_error("bad --scale \"" + value + "\": pixels a dot are 1 to " + std::to_string(FM_MAX_SCALE));
        o->scale = static_cast<int>(scale);
    } else if (key == "--name") {
        if (fm_is_c_keyword(value)) return usage_error("--name \"" + value + "\" is a C keyword");
        if (!fm_is_identifier(value)) return usage_error("--name \"" + value + "\" is no C identifier");
        o->name = value;
    } else if (key == "--transform") {
        size_t start = 0;
        for (;;) {
            const size_t comma = value.find(',', start);
            const std::string name = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            const TfTransform t = tf_by_name(name.c_str());
            if (t == TF_COUNT) return usage_error("unknown transform \"" + name + "\" (see --help)");
            o->transforms.push_back(t);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    } else if (key == "--info") {
        o->info = true;
        o->info_file = value;
    } else if (key == "--glyphs") {
        o->glyphs = true;
    } else if (key == "--codepage") {
        static_assert(HOST_NO_CODE == FM_NO_CODE, "a codepage's byte without a character is one number");
        if (!host_codepage(value.c_str(), o->codepage_codes))
            return usage_error("unknown codepage \"" + value + "\" (iconv knows no single-byte codepage of that name)");
        o->codepage = value;
    } else {
        return usage_error("unknown option " + arg);
    }
    return STATUS_OK;
}

// The arguments into `o`: PARSED_ON to go on, PARSED_DONE after --help and
// the like, PARSED_FAILED with *status set.
Parsed parse_options(int argc, char** argv, Options* o, int* status) {
    *status = STATUS_OK;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (options_ended || arg.size() <= 2 || arg.compare(0, 2, "--") != 0) {
            if (!options_ended && arg == END_OF_OPTIONS) options_ended = true;
            else if (!options_ended && informational(arg)) return PARSED_DONE;
            else o->files.push_back(arg);
            continue;
        }
        if (informational(arg)) return PARSED_DONE;
        std::string key = arg, value;
        size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            key = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        } else if (takes_value(key)) {
            if (i + 1 >= argc) {
                *status = usage_error(key + " needs a value");
                return PARSED_FAILED;
            }
            value = argv[++i];
        }
        *status = set_option(key, value, arg, o);
        if (*status != STATUS_OK) return PARSED_FAILED;
    }
    return PARSED_ON;
}

// IN's numbers as the characters of the codepage asked for, if any.
bool apply_codepage(const Options& o, const std::string& name, FmFont* font, std::string* error) {
    if (o.codepage.empty() || fm_set_codepage(font, o.codepage_codes, HOST_CODEPAGE_BYTES)) return true;
    *error = std::string(shown_name(name)) + ": its codes are Unicode code points already: --codepage " + o.codepage +
             " is for a font numbered by position or by the codes of another charset";
    return false;
}

int info(const Options& o) {
    if (o.info_file.empty() ? o.files.size() != 1 : !o.files.empty()) return usage_error("--info takes one FILE");
    const std::string& name = o.info_file.empty() ? o.files[0] : o.info_file;
    FmFont font;
    std::string error;
    if (!read_font(name, o.from, o.first, o.height, true, &font, &error)) return input_error(error);
    if (!apply_codepage(o, name, &font, &error)) return input_error(error);
    std::printf("file: %s\n%s", base_shown(shown_name(name)).c_str(), fm_describe(font, o.glyphs).c_str());
    return STATUS_OK;
}

size_t glyphs_with_dots(const FmFont& font) {
    size_t count = 0;
    for (const FmGlyph& glyph : font.glyphs)
        if (fm_has_dots(glyph)) ++count;
    return count;
}

// Every glyph of the font, those without a number too, in its own cell.
bool transform_glyphs(const std::vector<TfTransform>& transforms, FmFont* font, std::string* error) {
    for (TfTransform t : transforms) {
        if (!tf_keeps_shape(t, font->width, font->height)) {
            *error = std::string(tf_name(t)) + " needs a square cell, not " + std::to_string(font->width) + "x" +
                     std::to_string(font->height);
            return false;
        }
        for (std::vector<FmGlyph>* glyphs : {&font->glyphs, &font->unnumbered})
            for (FmGlyph& glyph : *glyphs) tf_apply_rows(t, glyph.rows, font->width, font->height);
    }
    return true;
}

int operands_error(const Options& o) {
    if (o.files.size() < 2) return usage_error("IN and OUT are needed");
    size_t extra = o.files.size() - 2;
    std::string count = extra == 1 ? std::string("one operand") : std::to_string(extra) + " operands";
    return usage_error(count + " too many: \"" + o.files[2] + "\" after IN and OUT");
}

int convert(const Options& o) {
    if (o.files.size() != 2) return operands_error(o);
    const std::string& in = o.files[0];
    const std::string& out = o.files[1];
    FmFormat to = o.to;
    if (to == FM_NONE) to = out == STANDARD_STREAM ? fm_editor_format() : fm_format_of_name(out.c_str());
    // A name of a format that is only read is refused before anything is read or written.
    if (to != FM_NONE && !fm_can_write(to))
        return usage_error(out + ": " + fm_format_name(to) + " is read only; the formats written are " +
                           fm_writable_format_names());
    if (to == FM_NONE) to = fm_editor_format();

    FmFont font;
    std::string error;
    if (!read_font(in, o.from, o.first, o.height, false, &font, &error)) return input_error(error);
    if (!fm_fits_cell(font, shown_name(in), &error)) return input_error(error);
    if (font.wide)
        std::fprintf(stderr, "%s: %s: %zu glyphs are 16 wide, not read\n", PROGRAM, base_shown(shown_name(in)).c_str(),
                     font.wide);
    if (!apply_codepage(o, in, &font, &error)) return input_error(error);
    if (!transform_glyphs(o.transforms, &font, &error)) return input_error(std::string(shown_name(in)) + ": " + error);
    std::vector<uint8_t> base;
    if (!o.base.empty() && !read_all(o.base, &base, &error)) return input_error(error);
    const char* shown_out = out == STANDARD_STREAM ? "standard output" : out.c_str();
    // The cell OUT is to have: --height's, else the source's, which a base of another one refuses.
    const int height = o.height ? o.height : font.height;
    if (!o.base.empty()) {
        FmFont base_font;
        FmReadOptions cell;
        cell.height = height;
        if (fm_read(base.data(), base.size(), o.base.c_str(), cell, &base_font, &error) && fm_fits_cell(base_font, "", &error) &&
            base_font.height != height)
            return input_error(o.base + ": glyphs are 8x" + std::to_string(base_font.height) + ", not 8x" +
                               std::to_string(height) +
                               (o.height ? std::string() : " (--height " + std::to_string(base_font.height) + " cuts or pads IN's)"));
    }
    if (height != font.height) {
        size_t cut = fm_set_height(&font, height);
        if (cut)
            std::fprintf(stderr, "%s: %s: %zu glyphs cut to 8x%d (dots below their row %d)\n", PROGRAM,
                         base_shown(shown_out).c_str(), cut, height, height);
    }
    FmWriteOptions options;
    options.psf_version = o.psf_version;
    options.gzip = fm_name_is_gzip(out.c_str());
    options.scale = o.scale;
    options.name = o.name.empty() ? fm_c_name((out == STANDARD_STREAM ? in : out).c_str()) : o.name;
    std::vector<uint8_t> bytes;
    FmLoss loss;
    if (!fm_save_over(font, o.base.c_str(), to, options, o.base.empty() ? nullptr : base.data(), base.size(), &bytes,
                      &loss, &error))
        return input_error(out + ": " + error);
    size_t dotted = glyphs_with_dots(font);
    if (dotted > 0 && loss.glyphs == dotted)
        return input_error(std::string(shown_out) + ": none of the " + std::to_string(dotted) +
                           " glyphs can be written (" + loss.why + ")");
    if (!write_whole(out, bytes, &error)) return input_error(error);
    if (loss.glyphs)
        std::fprintf(stderr, "%s: %s: %zu glyphs not written (%s)\n", PROGRAM, base_shown(shown_out).c_str(), loss.glyphs,
                     loss.why.c_str());
    if (!loss.caveat.empty())
        std::fprintf(stderr, "%s: %s: %s\n", PROGRAM, base_shown(shown_out).c_str(), loss.caveat.c_str());
    if (loss.sequences)
        std::fprintf(stderr, "%s: %s: %zu Unicode sequences not written (%s)\n", PROGRAM,
                     base_shown(shown_out).c_str(), loss.sequences, SEQUENCES_WHY);
    return STATUS_OK;
}

}  // namespace

int main(int argc, char** argv) {
    posix_start();
    Options options;
    int status = STATUS_OK;
    Parsed parsed = parse_options(argc, argv, &options, &status);
    if (parsed == PARSED_DONE) return STATUS_OK;
    if (parsed == PARSED_FAILED) return status;
    if (options.info) return info(options);
    if (options.glyphs) return usage_error("--glyphs goes with --info");
    return convert(options);
}
