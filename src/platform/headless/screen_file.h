// Writing the plane memory to files: the raw planes (snap) and a PNG image.
#pragma once

#include <string>

// The three planes as they are now, 96000 bytes: plane 0, 1, 2. False when
// the file can not be written.
bool headless_write_snap(const std::string& path);
// The screen as a 640x400 RGB PNG in the eight colours (colour bits blue 1,
// green 2, red 4; each channel 0 or 255). False when it can not be written.
bool headless_write_png(const std::string& path);
