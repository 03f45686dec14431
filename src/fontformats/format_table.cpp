// The table of formats: the rows of the files of formats/, which the build
// lists (formats/NAME.cpp defines fm_format_NAME), in their order. From it
// come the names, the extensions, detection by content and size, the
// numbering, the listing of --formats and the reader and writers of fm_read
// and fm_write.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "fontformats/formats_internal.h"

#define KALMO_FORMAT(row) extern const FmFormatRow row;
#include "fontformats/format_list.inc"
#undef KALMO_FORMAT

namespace {

constexpr FmFormat LISTED[] = {
#define KALMO_FORMAT(row) &row,
#include "fontformats/format_list.inc"
#undef KALMO_FORMAT
};

constexpr const char* GZIP_EXTENSION = ".gz";
constexpr int LISTING_NAME_COLUMNS = 6;
constexpr int LISTING_GAP = 2;  // spaces after the widest list of extensions

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool ends_with_ignoring_case(const char* name, const char* suffix) {
    size_t n = std::strlen(name), s = std::strlen(suffix);
    if (s > n) return false;
    for (size_t i = 0; i < s; ++i)
        if (lower(name[n - s + i]) != lower(suffix[i])) return false;
    return true;
}

bool has_size(FmFormat format, size_t size) {
    for (const size_t* s = format->sizes; s && *s; ++s)
        if (*s == size) return true;
    return false;
}

}  // namespace

const std::vector<FmFormat>& fm_formats() {
    static const std::vector<FmFormat> formats = [] {
        std::vector<FmFormat> rows(std::begin(LISTED), std::end(LISTED));
        std::stable_sort(rows.begin(), rows.end(), [](FmFormat a, FmFormat b) { return a->order < b->order; });
        return rows;
    }();
    return formats;
}

const char* fm_format_name(FmFormat format) { return format ? format->name : "?"; }

std::string fm_format_called(FmFormat format) {
    return format && format->called ? format->called : fm_format_name(format);
}

long fm_layout_field(const FmSource& source, const char* name) {
    return source.layout ? source.layout->field(name) : -1;
}

FmFormat fm_format_by_name(const char* name) {
    for (FmFormat row : fm_formats())
        if (std::strcmp(row->name, name) == 0) return row;
    for (FmFormat row : fm_formats())
        if (row->alias && row->alias(name, nullptr)) return row;
    return FM_NONE;
}

void fm_named_write_options(const char* name, FmWriteOptions* options) {
    for (FmFormat row : fm_formats())
        if (row->alias && row->alias(name, options)) return;
}

FmFormat fm_editor_format() {
    for (FmFormat row : fm_formats())
        if (row->editor_file) return row;
    return FM_NONE;
}

// The longest extension that ends the name wins (".psf.gz" over a ".gz" of
// none); a name that ends ".gz" after none is of the format it names before
// it (".hex.gz" is hex).
FmFormat fm_format_of_name(const char* name) {
    FmFormat best = FM_NONE;
    size_t best_length = 0;
    for (FmFormat row : fm_formats())
        for (const char* const* e = row->extensions; *e; ++e)
            if (std::strlen(*e) > best_length && ends_with_ignoring_case(name, *e)) {
                best = row;
                best_length = std::strlen(*e);
            }
    if (best != FM_NONE || !fm_name_is_gzip(name)) return best;
    return fm_format_of_name(std::string(name, std::strlen(name) - std::strlen(GZIP_EXTENSION)).c_str());
}

bool fm_name_is_gzip(const char* name) { return ends_with_ignoring_case(name, GZIP_EXTENSION); }

FmNumbering fm_numbering(FmFormat format) { return format ? format->numbering : FM_BY_POSITION; }

bool fm_can_read(FmFormat format) { return format && format->read; }

bool fm_can_write(FmFormat format) { return format && format->write; }

FmFormat fm_detect_plain(const uint8_t* data, size_t size) {
    for (FmFormat row : fm_formats())
        if (row->detect && row->detect(data, size)) return row;
    return FM_NONE;
}

FmFormat fm_format_of_size(size_t size) {
    for (FmFormat row : fm_formats())
        if (has_size(row, size)) return row;
    return FM_NONE;
}

FmFormat fm_gzip_format() {
    for (FmFormat row : fm_formats())
        if (row->gzip) return row;
    return FM_NONE;
}

// The extensions column is as wide as the widest list of them, so none runs
// into "read".
std::string fm_formats_listing() {
    const std::vector<FmFormat>& formats = fm_formats();
    std::vector<std::string> extensions(formats.size());
    size_t widest = 0;
    for (size_t i = 0; i < formats.size(); ++i) {
        for (const char* const* e = formats[i]->extensions; *e; ++e)
            extensions[i] += std::string(extensions[i].empty() ? "" : " ") + *e;
        widest = std::max(widest, extensions[i].size());
    }
    const int columns = static_cast<int>(widest) + LISTING_GAP;
    std::string text;
    for (size_t i = 0; i < formats.size(); ++i) {
        const FmFormatRow& row = *formats[i];
        text += fm_format("%-*s%-*s%-5s %-5s  %s\n", LISTING_NAME_COLUMNS, row.name, columns, extensions[i].c_str(),
                          row.read ? "read" : "", row.write ? "write" : "", row.about);
    }
    return text;
}

std::string fm_format_names() {
    std::string text;
    for (FmFormat row : fm_formats()) text += std::string(text.empty() ? "" : ", ") + row->name;
    return text;
}

std::string fm_writable_format_names() {
    std::string text;
    for (FmFormat row : fm_formats())
        if (row->write) text += std::string(text.empty() ? "" : " ") + row->name;
    return text;
}
