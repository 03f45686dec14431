// Reading and writing through the table of formats, glyphs by number and by
// code, renumbering between the two numberings, the merge of two fonts and
// the one way a font is saved over a file.
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>
#include <unordered_map>

#include "fontformats/formats_internal.h"
#include "base/shown_text.h"

namespace {

// An X font name's fields, each after a '-'; the charset is the last two.
constexpr int XLFD_FIELDS = 14, XLFD_CHARSET_FIELD = 13;
constexpr const char* OUT_OF_MEMORY = "not enough memory to hold the font";
constexpr uint8_t UTF8_BOM[] = {0xEF, 0xBB, 0xBF};

// The bytes after a UTF-8 byte-order mark that starts a text file of a
// format known by its content (hex, BDF, draw): the mark is skipped. Any
// other bytes (a 752-byte file or a dump that starts so) are as they are.
FmIn without_bom(const FmIn& in, FmFormat from) {
    if (in.size() < sizeof UTF8_BOM || std::memcmp(in.data(), UTF8_BOM, sizeof UTF8_BOM) != 0) return in;
    const FmIn rest(in.data() + sizeof UTF8_BOM, in.size() - sizeof UTF8_BOM);
    const FmFormatRow* row = from != FM_NONE ? from : fm_detect_plain(rest.data(), rest.size());
    return row && row->detect ? rest : in;
}

size_t table_sequences(const FmSource& source) { return source.layout ? source.layout->sequences() : 0; }

bool has_code(const FmGlyph& glyph, uint32_t code) {
    return std::find(glyph.codes.begin(), glyph.codes.end(), code) != glyph.codes.end();
}

bool by_number(const FmGlyph& glyph, uint32_t number) { return glyph.number < number; }

// A font rewritten in place from its bytes keeps its glyph table where its
// format says so: no glyph can be added that way (a console font's count and
// table are the file's).
bool can_add_glyphs(const FmFont& font) {
    return !(font.source.format && font.source.format->keeps_glyph_count && !font.source.bytes.empty());
}

bool same_rows(const FmGlyph* a, const FmGlyph& b) { return a && std::memcmp(a->rows, b.rows, FM_MAX_HEIGHT) == 0; }

// The glyph each code is first shown by in `font` (fm_glyph_for, looked up
// once for every glyph a conversion checks instead of a search each time).
using CodeIndex = std::unordered_map<uint32_t, const FmGlyph*>;
CodeIndex index_codes(const FmFont& font) {
    CodeIndex index;
    for (const FmGlyph& glyph : font.glyphs)
        for (uint32_t code : glyph.codes) index.emplace(code, &glyph);
    return index;
}

const FmGlyph* glyph_for(const FmFont& font, const CodeIndex& codes, uint32_t code) {
    if (fm_codes_are_numbers(font)) return fm_glyph_at(font, code);
    const auto found = codes.find(code);
    return found == codes.end() ? nullptr : found->second;
}

// The file written shows a glyph of `font` with its dots, found by number when both are
// numbered alike; by a code of its Unicode table in a file numbered by code;
// by its code in a format that lays codes out itself (a console font), else
// by its code as the position.
bool kept(const FmFont& written, const CodeIndex& written_codes, FmFormat format, const FmFont& font,
          const FmGlyph& glyph) {
    if (written.numbering == font.numbering) return same_rows(fm_glyph_at(written, glyph.number), glyph);
    if (written.numbering == FM_BY_CODE) {
        if (fm_codes_are_numbers(font)) return same_rows(fm_glyph_at(written, glyph.number), glyph);
        for (uint32_t code : glyph.codes)
            if (same_rows(fm_glyph_at(written, code), glyph)) return true;
        if (!glyph.codes.empty()) return false;
        for (const FmGlyph& other : written.unnumbered)
            if (same_rows(&other, glyph)) return true;
        return false;
    }
    if (format->lays_out_codes) return same_rows(glyph_for(written, written_codes, glyph.number), glyph);
    return same_rows(fm_glyph_at(written, glyph.number), glyph);
}

// The glyphs of `font` holding dots that `out` does not show as they are,
// and the Unicode sequences of `written_from` (the font fm_write was given)
// that it does not hold. Formats without a reader (C) hold the numbers their
// row says.
size_t glyphs_lost(const FmFont& font, const FmFont& written_from, FmFormat format, const Bytes& out,
                   size_t* sequences_lost) {
    FmFont written;
    *sequences_lost = table_sequences(written_from.source);
    bool readable = fm_can_read(format);
    if (readable) {
        FmReadOptions options;
        options.from = format;
        options.height = written_from.height;  // a sheet's and a dump's cell
        // A file rewritten in place is read back as its source was (where a dump's glyphs start).
        if (format->read_back && written_from.source.format == format && !written_from.source.bytes.empty())
            format->read_back(written_from.source, &options);
        std::string error;
        if (!fm_read(out.data(), out.size(), "", options, &written, &error)) return 0;
        *sequences_lost -= std::min(*sequences_lost, table_sequences(written.source));
    }
    uint32_t c_first = 0, c_count = 0;
    if (!readable && format->numbers_written)
        format->numbers_written(fm_renumbered(font, FM_BY_POSITION), &c_first, &c_count);
    const CodeIndex written_codes = format->lays_out_codes ? index_codes(written) : CodeIndex{};
    size_t lost = 0;
    for (const FmGlyph& glyph : font.glyphs) {
        if (!fm_has_dots(glyph)) continue;
        bool held = readable ? kept(written, written_codes, format, font, glyph)
                             : glyph.number >= c_first && glyph.number - c_first < c_count;
        if (!held) ++lost;
    }
    return lost;
}

}  // namespace

// ---- Places and messages ----------------------------------------------------
std::string fm_format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

std::string fm_quoted(const std::string& text) { return base_shown(text); }

std::string fm_at_byte(size_t offset) { return fm_format("byte %zu", offset); }
std::string fm_at_line(size_t line) { return fm_format("line %zu", line); }
std::string fm_glyph_number(size_t glyph) { return fm_format("glyph %zu", glyph); }

void fm_append(Bytes* out, const std::string& text) { out->insert(out->end(), text.begin(), text.end()); }

std::vector<FmCodeGlyph> fm_codes_in_order(const FmFont& font) {
    std::vector<FmCodeGlyph> pairs;
    if (fm_codes_are_numbers(font)) {
        pairs.reserve(font.glyphs.size());
        for (size_t g = 0; g < font.glyphs.size(); ++g) pairs.push_back({font.glyphs[g].number, g});
        return pairs;
    }
    for (size_t g = 0; g < font.glyphs.size(); ++g)
        for (uint32_t code : font.glyphs[g].codes) pairs.push_back({code, g});
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const FmCodeGlyph& a, const FmCodeGlyph& b) { return a.code < b.code; });
    pairs.erase(std::unique(pairs.begin(), pairs.end(),
                            [](const FmCodeGlyph& a, const FmCodeGlyph& b) { return a.code == b.code; }),
                pairs.end());
    return pairs;
}

bool fm_glyph_count_ok(size_t count, std::string* error) {
    if (count <= FM_MAX_GLYPHS) return true;
    *error = fm_format("%zu glyphs: a font holds at most %zu", count, FM_MAX_GLYPHS);
    return false;
}

void fm_sort_glyphs(FmFont* font) {
    std::vector<FmGlyph>& glyphs = font->glyphs;
    if (std::is_sorted(glyphs.begin(), glyphs.end(),
                       [](const FmGlyph& a, const FmGlyph& b) { return a.number < b.number; }) &&
        std::adjacent_find(glyphs.begin(), glyphs.end(), [](const FmGlyph& a, const FmGlyph& b) {
            return a.number == b.number;
        }) == glyphs.end())
        return;
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const FmGlyph& a, const FmGlyph& b) { return a.number < b.number; });
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end(),
                             [](const FmGlyph& a, const FmGlyph& b) { return a.number == b.number; }),
                 glyphs.end());
}

bool fm_has_dots(const FmGlyph& glyph) {
    for (uint8_t row : glyph.rows)
        if (row) return true;
    return false;
}

// ---- Reading ------------------------------------------------------------------
FmFormat fm_detect(const uint8_t* data, size_t size) {
    if (!fm_is_gzip(data, size)) {
        const FmIn text = without_bom(FmIn(data, size), FM_NONE);
        return fm_detect_plain(text.data(), text.size());
    }
    Bytes inner;
    std::string ignored;
    // A damaged stream is still a compressed font (a console font) to the user.
    if (!fm_gunzip(data, size, FM_MAX_FILE_BYTES, &inner, &ignored)) return fm_gzip_format();
    const FmIn text = without_bom(FmIn(inner), FM_NONE);
    return fm_detect_plain(text.data(), text.size());
}

namespace {

// The format a file is read as: the one asked for, else by content, by name, by size.
FmFormat format_to_read(const FmIn& in, const char* name, const FmReadOptions& options) {
    FmFormat format = options.from;
    if (format == FM_NONE) format = fm_detect_plain(in.data(), in.size());
    if (format == FM_NONE) format = fm_format_of_name(name);
    // A file of exactly 752 bytes is the editor's own, whatever format known
    // by size its name names.
    if (options.from == FM_NONE && (format == FM_NONE || format->sizes)) {
        FmFormat sized = fm_format_of_size(in.size());
        if (sized && sized->size_over_name) format = sized;
    }
    if (format == FM_NONE) format = fm_format_of_size(in.size());
    return format;
}

// What read_font is to do with content of no known format: look further
// (name, size), or stop and say so.
struct Unknown {
    bool stop = false;
    bool found = false;  // set when it stopped there
};

// fm_read of the bytes `file` (owned by *owned when it is not null: then
// they may become the source's bytes instead of a copy of them).
bool read_font(FmIn file, Bytes* owned, const char* name, const FmReadOptions& options, FmFont* font,
               std::string* error, Unknown* unknown = nullptr) {
    *font = FmFont{};
    Bytes inflated;
    // A format known by its size is read as the bytes are, never inflated.
    bool gzip = fm_is_gzip(file.data(), file.size()) && !(options.from && options.from->sizes);
    std::string where;
    if (gzip) {
        if (!fm_gunzip(file.data(), file.size(), FM_MAX_FILE_BYTES, &inflated, &where)) {
            *error = std::string(name) + ": " + where;
            return false;
        }
        file = FmIn(inflated);
        owned = &inflated;
    }
    const FmIn text = without_bom(file, options.from);
    if (text.data() != file.data()) owned = nullptr;  // the source keeps the bytes after the mark
    file = text;
    FmFormat format = options.from != FM_NONE ? options.from : fm_detect_plain(file.data(), file.size());
    // Compressed, 752 bytes are the editor's own as they are uncompressed.
    if (unknown && unknown->stop && format == FM_NONE && gzip) {
        FmFormat sized = fm_format_of_size(file.size());
        if (sized && sized->size_over_name) format = sized;
    }
    if (unknown && unknown->stop && format == FM_NONE) {
        // A raw dump has no content to know it by: its name and size tell.
        FmFormat named = fm_format_of_name(name);
        if (!named || !named->sizes || fm_format_of_size(file.size()) != named) {
            unknown->found = true;
            return false;
        }
        format = named;
    }
    if (format == FM_NONE) format = format_to_read(file, name, options);
    const FmFormatRow* row = format;
    bool ok = false;
    if (!row)
        where = fm_format("%zu bytes: not a font of a known format", file.size());
    else if (!row->read)
        where = fm_format_called(format) + " is written only, never read";
    else
        ok = row->read(file, options, font, &where);
    if (!ok) {
        *error = std::string(name) + ": " + where;
        *font = FmFont{};
        return false;
    }
    font->numbering = row->numbering;
    fm_sort_glyphs(font);
    font->source.format = format;
    font->source.gzip = gzip;
    // What is rewritten in place: the file as read.
    if (row->rewrite) font->source.bytes = owned ? std::move(*owned) : Bytes(file.begin(), file.end());
    return true;
}

// Memory running out is a failed reading (or writing), not the end of the
// program: the editor keeps its font and its unsaved work.
template <typename Work>
bool unless_out_of_memory(const char* name, FmFont* font, std::string* error, const Work& work,
                          bool* ran_out = nullptr) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        if (font) *font = FmFont{};
        if (ran_out) *ran_out = true;
        *error = std::string(name) + ": " + OUT_OF_MEMORY;
        return false;
    }
}

}  // namespace

bool fm_read(const uint8_t* data, size_t size, const char* name, const FmReadOptions& options,
             FmFont* font, std::string* error) {
    return unless_out_of_memory(name, font, error,
                                [&] { return read_font(FmIn(data, size), nullptr, name, options, font, error); });
}

FmKnown fm_read_known(const uint8_t* data, size_t size, const char* name, FmFont* font, std::string* error) {
    Unknown unknown;
    unknown.stop = true;
    bool ran_out = false;
    bool read = unless_out_of_memory(
        name, font, error,
        [&] { return read_font(FmIn(data, size), nullptr, name, FmReadOptions{}, font, error, &unknown); },
        &ran_out);
    if (ran_out) return FM_KNOWN_NO_MEMORY;
    return read ? FM_KNOWN_READ : unknown.found ? FM_KNOWN_NOT : FM_KNOWN_UNUSABLE;
}

bool fm_read(std::vector<uint8_t>&& data, const char* name, const FmReadOptions& options, FmFont* font,
             std::string* error) {
    return unless_out_of_memory(name, font, error, [&] {
        Bytes owned = std::move(data);
        return read_font(FmIn(owned), &owned, name, options, font, error);
    });
}

bool fm_is_8x8(const FmFont& font, const char* name, std::string* error) {
    if (font.width <= FM_CELL && font.height <= FM_CELL) return true;
    *error = fm_format("%s: glyphs are %dx%d, not 8x8", name, font.width, font.height);
    return false;
}

std::string fm_cell_refused(long width, long height) {
    return fm_format("glyphs are %ldx%ld, not %dx%d to %dx%d", width, height, FM_CELL, FM_MIN_HEIGHT, FM_CELL,
                     FM_MAX_HEIGHT);
}

bool fm_fits_cell(const FmFont& font, const char* name, std::string* error) {
    if (font.width <= FM_CELL && font.height >= FM_MIN_HEIGHT && font.height <= FM_MAX_HEIGHT) return true;
    *error = std::string(name) + ": " + fm_cell_refused(font.width, font.height);
    return false;
}

size_t fm_set_height(FmFont* font, int height) {
    size_t cut = 0;
    for (std::vector<FmGlyph>* glyphs : {&font->glyphs, &font->unnumbered})
        for (FmGlyph& glyph : *glyphs) {
            bool dots = false;
            for (int r = height; r < FM_MAX_HEIGHT; ++r) {
                dots = dots || glyph.rows[r] != 0;
                glyph.rows[r] = 0;
            }
            cut += dots;
        }
    // The file read holds the old cell: a font of another one is written anew.
    if (height != font->height) font->source.bytes.clear();
    font->height = height;
    return cut;
}

// ---- Glyphs by number and by code ---------------------------------------------
const FmGlyph* fm_glyph_at(const FmFont& font, uint32_t number) {
    auto at = std::lower_bound(font.glyphs.begin(), font.glyphs.end(), number, by_number);
    return at != font.glyphs.end() && at->number == number ? &*at : nullptr;
}

FmGlyph* fm_glyph_make(FmFont* font, uint32_t number) {
    auto at = std::lower_bound(font->glyphs.begin(), font->glyphs.end(), number, by_number);
    if (at != font->glyphs.end() && at->number == number) return &*at;
    FmGlyph glyph;
    glyph.number = number;  // a new place of a font with a Unicode table has no code yet
    return &*font->glyphs.insert(at, glyph);
}

const FmGlyph* fm_glyph_for(const FmFont& font, uint32_t code) {
    if (fm_codes_are_numbers(font)) return fm_glyph_at(font, code);
    for (const FmGlyph& glyph : font.glyphs)
        if (has_code(glyph, code)) return &glyph;
    return nullptr;
}

bool fm_set_glyph(FmFont* font, uint32_t code, const uint8_t rows[FM_MAX_HEIGHT], bool add) {
    if (fm_codes_are_numbers(*font)) {
        const FmGlyph* there = fm_glyph_at(*font, code);
        if (!there && (!add || !can_add_glyphs(*font))) return false;
        std::memcpy(there ? const_cast<FmGlyph*>(there)->rows : fm_glyph_make(font, code)->rows, rows, FM_MAX_HEIGHT);
        return true;
    }
    bool found = false;
    for (FmGlyph& glyph : font->glyphs)
        if (has_code(glyph, code)) {
            std::memcpy(glyph.rows, rows, FM_MAX_HEIGHT);
            found = true;
        }
    if (found || !add || !can_add_glyphs(*font)) return found;
    if (fm_glyph_at(*font, code)) return false;  // the place is another code's
    FmGlyph* glyph = fm_glyph_make(font, code);
    std::memcpy(glyph->rows, rows, FM_MAX_HEIGHT);
    glyph->codes.push_back(code);
    return true;
}

FmFont fm_renumbered(const FmFont& from, FmNumbering numbering) {
    if (from.numbering == numbering) return from;
    FmFont font;
    font.numbering = numbering;
    font.unicode = from.unicode;
    font.width = from.width;
    font.height = from.height;
    font.unnumbered = from.unnumbered;
    font.properties = from.properties;
    if (numbering == FM_BY_POSITION) {
        // The code is the position: a font without a Unicode table, whose
        // numbers are code points when the codes were.
        font.glyphs = from.glyphs;
        font.unicode = false;
        font.numbers_are_code_points = from.unicode;
    } else {
        // Each code once, with the first glyph that has it; a glyph without
        // a code and with dots goes on without a number.
        for (const FmCodeGlyph& pair : fm_codes_in_order(from)) {
            FmGlyph glyph = from.glyphs[pair.glyph];
            glyph.number = pair.code;
            glyph.codes.clear();
            font.glyphs.push_back(std::move(glyph));
        }
        if (!fm_codes_are_numbers(from))
            for (const FmGlyph& glyph : from.glyphs)
                if (glyph.codes.empty() && fm_has_dots(glyph)) font.unnumbered.push_back(glyph);
    }
    return font;
}

void fm_merge(FmFont* base, const FmFont& from) {
    if (base->numbering == FM_BY_POSITION && base->unicode && from.numbering == FM_BY_CODE) {
        // Into a font with a Unicode table, a code goes where the table shows it.
        for (const FmGlyph& glyph : from.glyphs) fm_set_glyph(base, glyph.number, glyph.rows, true);
        return;
    }
    FmFont renumbered = fm_renumbered(from, base->numbering);
    for (const FmGlyph& glyph : renumbered.glyphs) {
        FmGlyph* into = nullptr;
        if (const FmGlyph* there = fm_glyph_at(*base, glyph.number)) into = const_cast<FmGlyph*>(there);
        else if (can_add_glyphs(*base)) into = fm_glyph_make(base, glyph.number);
        if (into) std::memcpy(into->rows, glyph.rows, FM_MAX_HEIGHT);
    }
}

// ---- Codepages -------------------------------------------------------------------
bool fm_set_codepage(FmFont* font, const uint32_t* codes, size_t count) {
    auto code_of = [&](uint32_t number) { return number < count ? codes[number] : FM_NO_CODE; };
    if (font->numbering == FM_BY_POSITION) {
        for (FmGlyph& glyph : font->glyphs) {
            glyph.codes.clear();
            if (code_of(glyph.number) != FM_NO_CODE) glyph.codes.push_back(code_of(glyph.number));
        }
        // The file's own table is no longer the font's: it is written anew
        // (its sequences are not, and are counted so).
        font->source.bytes.clear();
    } else {
        if (font->unicode) return false;
        std::vector<FmGlyph> glyphs;
        for (FmGlyph& glyph : font->glyphs) {
            const uint32_t code = code_of(glyph.number);
            if (code == FM_NO_CODE) {
                font->unnumbered.push_back(std::move(glyph));
                continue;
            }
            glyph.number = code;
            glyphs.push_back(std::move(glyph));
        }
        font->glyphs = std::move(glyphs);
        fm_sort_glyphs(font);
        // Its properties now name the charset it is in: ISO10646-1.
        for (FmProperty& p : font->properties) {
            if (p.name == "CHARSET_REGISTRY") p.value = "ISO10646";
            if (p.name == "CHARSET_ENCODING") p.value = "1";
            size_t dash = std::string::npos;
            int fields = 0;
            for (size_t i = 0; i < p.value.size(); ++i)
                if (p.value[i] == '-' && ++fields == XLFD_CHARSET_FIELD) dash = i;
            if (p.name == "FONT" && fields == XLFD_FIELDS && dash != std::string::npos)
                p.value = p.value.substr(0, dash + 1) + "ISO10646-1";
        }
    }
    font->unicode = true;
    font->numbers_are_code_points = false;
    return true;
}

// ---- Writing ------------------------------------------------------------------
bool fm_write(const FmFont& font, FmFormat format, const FmWriteOptions& options, Bytes* out,
              std::string* error) {
    out->clear();
    const FmFormatRow* row = format;
    if (!row || !row->write) {
        *error = row ? std::string(row->name) + " is read only" : "no format to write";
        return false;
    }
    bool ok;
    if (row->rewrite && font.source.format == format && !font.source.bytes.empty())
        ok = row->rewrite(font, options, out, error);
    else if (font.numbering == row->numbering || row->lays_out_codes)
        ok = row->write(font, options, out, error);
    else
        ok = row->write(fm_renumbered(font, row->numbering), options, out, error);
    // What is written is read back: never a file past the ceiling of reading.
    if (ok && out->size() > FM_MAX_FILE_BYTES) {
        *error = fm_format("%zu bytes: more than the %zu MiB a font file may have", out->size(), FM_MAX_FILE_MIB);
        out->clear();
        return false;
    }
    if (!ok || !options.gzip) return ok;
    Bytes plain = std::move(*out);
    if (fm_gzip(plain, out)) return true;
    *error = "the compression failed";
    return false;
}

namespace {

bool save_over(const FmFont& font, const char* name, FmFormat format, const FmWriteOptions& options,
               const uint8_t* existing, size_t existing_size, Bytes* out, FmLoss* loss, std::string* error) {
    FmFont base;
    std::string ignored;
    const FmFormatRow* row = format;
    FmReadOptions cell;
    cell.height = font.height;  // a sheet or dump of no other height
    bool in_place = existing && fm_read(existing, existing_size, name, cell, &base, &ignored) &&
                    fm_fits_cell(base, name, &ignored) && base.height == font.height;
    if (in_place) {
        fm_merge(&base, font);
        if (!fm_write(base, format, options, out, error)) return false;
    } else if (!fm_write(font, format, options, out, error)) {
        return false;
    }
    Bytes plain;
    const Bytes* written = out;
    if (options.gzip) {
        if (!fm_gunzip(out->data(), out->size(), FM_MAX_FILE_BYTES, &plain, &ignored)) return true;
        written = &plain;
    }
    loss->glyphs = glyphs_lost(font, in_place ? base : font, format, *written, &loss->sequences);
    if (loss->glyphs) loss->why = in_place && base.source.format == format ? "the file keeps its own glyphs and cell" : row->holds;
    FmFont back;
    FmReadOptions as_written;
    as_written.from = format;
    if (row->caveat && fm_read(written->data(), written->size(), name, as_written, &back, &ignored))
        loss->caveat = row->caveat(back);
    return true;
}

}  // namespace

bool fm_save_over(const FmFont& font, const char* name, FmFormat format, const FmWriteOptions& options,
                  const uint8_t* existing, size_t existing_size, Bytes* out, FmLoss* loss, std::string* error) {
    *loss = FmLoss{};
    return unless_out_of_memory(name, nullptr, error, [&] {
        return save_over(font, name, format, options, existing, existing_size, out, loss, error);
    });
}
// ---- Description ----------------------------------------------------------------
std::string fm_describe(const FmFont& font, bool every_glyph) {
    std::string format = fm_format_name(font.source.format);
    if (font.source.layout) format += font.source.layout->about();
    if (font.source.gzip) format += ", gzip";
    bool numbers = fm_codes_are_numbers(font);
    std::string text = "format: " + format + "\n";
    text += fm_format("glyphs: %zu\n", font.glyphs.size());
    text += fm_format("cell: %dx%d\n", font.width, font.height);
    text += std::string("numbered: by ") + (font.numbering == FM_BY_CODE ? "code" : "position") + "\n";
    if (!font.glyphs.empty())
        text += fm_format("numbers: 0x%04X to 0x%04X\n", font.glyphs.front().number, font.glyphs.back().number);
    if (!numbers) {
        size_t codes = 0;
        for (const FmGlyph& glyph : font.glyphs) codes += glyph.codes.size();
        text += fm_format("unicode table: yes, %zu code points\n", codes);
    } else if (font.unicode || font.numbers_are_code_points) {
        // A font numbered by code is its own table.
        text += "unicode table: no, its numbers are Unicode code points\n";
    } else {
        text += "unicode table: no\n";
    }
    if (!every_glyph) return text;
    // Then a line a glyph: its number and the code points its table gives it.
    for (const FmGlyph& glyph : font.glyphs) {
        text += fm_format("0x%03x", glyph.number);
        for (uint32_t code : glyph.codes) text += fm_format(" U+%04X", code);
        text += "\n";
    }
    return text;
}
