// The formats of Load and Save (inside the font files subsystem): which
// format a file is read as, and the bytes Save writes for a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "canvas/canvas.h"

enum FfReadResult : int16_t {
    FF_READ_OK,        // the editor's font holds the file's glyphs
    FF_READ_SHORT,     // unknown content shorter than 752 bytes
    FF_READ_UNUSABLE,  // a known format, but no usable font (8 dots wide, 1 to 32 tall)
};
// Reads a whole file into the editor's font (shown from the design's rows):
// 752 bytes as they are, a recognised format by every glyph it numbers (what
// the file holds beyond the glyphs is remembered for Save), anything else by
// its first 752 bytes. The font is unchanged unless the result is FF_READ_OK.
FfReadResult ff_read_font_bytes(const uint8_t* data, size_t size, const char* name);
// No file is remembered (the default font is on the canvas).
void ff_forget_loaded_font();
// What is remembered of the file (all it holds but its glyphs' rows), as the
// history keeps it for the steps of Load and Initialize, and the one an undo
// or redo gives back.
CvSource ff_loaded_font();
void ff_put_loaded_font(const CvSource& font);
// The bytes such a font holds (its glyphs' records and code points, the file's bytes).
size_t ff_loaded_font_bytes(const CvSource& font);
// False when the name's extension names a format that is only read (pcf):
// Save refuses such a name before anything is written.
bool ff_can_save_as(const char* name);
// The cell height of the file a name saves to when it holds fewer rows than
// the editor's font (the 752-byte file's 8, for a taller font); 0 when it
// holds the font's cell.
int16_t ff_cell_height_held(const char* name);
// The formats Save writes, "fnt psf bdf ...", for the message that refuses a name.
const char* ff_formats_saved();
// The bytes Save writes to `name` from every glyph of the editor's font: the
// format its extension names (else the 752-byte file, "!" to "~"),
// gzip-compressed when the name ends ".gz". `existing`
// holds the file it replaces, or is null. `not_saved` counts the glyphs with
// dots the file can not hold. False when the font can not be written so.
bool ff_save_bytes(const char* name, const uint8_t* existing, size_t existing_size, std::vector<uint8_t>* out,
                   int* not_saved);
