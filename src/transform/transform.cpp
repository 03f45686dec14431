// The transforms as one rule each: where a dot of the result comes from in
// the picture as it was (a turn, a transpose, a shift), or what it becomes
// from the dots around it (invert, bold, outline). A glyph's rows are
// unpacked into a picture of one byte a dot and packed again.
#include "transform/transform.h"

#include <cstring>
#include <vector>

namespace {

// Each transform is computed by pulling: for every dot of the result, result_dot works out which
// dots of an unchanged copy decide it. tf_apply_rows unpacks a glyph's bits, hands them to
// tf_apply_dots and packs the answer; tf_apply_dots also serves larger pictures directly. Both ask
// tf_keeps_shape first, so a refused picture is left untouched. The table is indexed by the
// transform's value, so its order must match the enum.
constexpr TfRow ROWS[TF_COUNT] = {
    {TF_ROTATE_RIGHT, "rotate-right", "Rotate right", true},
    {TF_ROTATE_LEFT, "rotate-left", "Rotate left", true},
    {TF_ROTATE_180, "rotate-180", "Rotate 180", false},
    {TF_TRANSPOSE, "transpose", "Transpose", true},
    {TF_SHIFT_LEFT, "shift-left", "Shift left", false},
    {TF_SHIFT_RIGHT, "shift-right", "Shift right", false},
    {TF_SHIFT_UP, "shift-up", "Shift up", false},
    {TF_SHIFT_DOWN, "shift-down", "Shift down", false},
    {TF_INVERT, "invert", "Invert", false},
    {TF_BOLD, "bold", "Bold", false},
    {TF_OUTLINE, "outline", "Outline", false},
};
// Checked at compile time, because lookups use ROWS[transform] without a search. A row left out at
// the end would be zero-filled, and its transform 0 would fail the comparison too.
constexpr bool rows_in_order() {
    for (int i = 0; i < TF_COUNT; ++i)
        if (ROWS[i].transform != i) return false;
    return true;
}
static_assert(rows_in_order());

constexpr uint8_t LEFTMOST_BIT = 0x80;

// The picture as it was, read with the edges of the picture as its bounds.
struct Source {
    const uint8_t* dots;
    int width;
    int height;
    // Outside the picture every dot reads as clear, so bold and outline need no edge cases of
    // their own. The bounds are tested before the index is formed.
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && dots[y * width + x] != 0;
    }
};

// Dot (x, y) of the result.
bool result_dot(TfTransform t, const Source& s, int x, int y) {
    const int w = s.width;
    const int h = s.height;
    switch (t) {
        // In an 8 x 8 picture, result dot (7, 0) reads (0, 7 - 7) = (0, 0): the top left corner
        // moves to the top right.
        case TF_ROTATE_RIGHT: return s.at(y, h - 1 - x);
        case TF_ROTATE_LEFT: return s.at(w - 1 - y, x);
        case TF_ROTATE_180: return s.at(w - 1 - x, h - 1 - y);
        case TF_TRANSPOSE: return s.at(y, x);
        case TF_SHIFT_LEFT: return s.at((x + 1) % w, y);
        // Adding w - 1 instead of subtracting 1 keeps the operand of % from going negative: with w
        // = 8, x = 0 reads column 7.
        case TF_SHIFT_RIGHT: return s.at((x + w - 1) % w, y);
        case TF_SHIFT_UP: return s.at(x, (y + 1) % h);
        case TF_SHIFT_DOWN: return s.at(x, (y + h - 1) % h);
        case TF_INVERT: return !s.at(x, y);
        case TF_BOLD: return s.at(x, y) || s.at(x - 1, y);
        case TF_OUTLINE: {
            if (s.at(x, y)) return false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (s.at(x + dx, y + dy)) return true;
            return false;
        }
        case TF_COUNT: break;
    }
    return s.at(x, y);
}

}  // namespace

const TfRow* tf_rows() { return ROWS; }

TfTransform tf_by_name(const char* name) {
    for (const TfRow& row : ROWS)
        if (std::strcmp(row.name, name) == 0) return row.transform;
    return TF_COUNT;
}

const char* tf_name(TfTransform transform) {
    return transform >= 0 && transform < TF_COUNT ? ROWS[transform].name : "?";
}

bool tf_keeps_shape(TfTransform transform, int width, int height) {
    if (transform < 0 || transform >= TF_COUNT || width <= 0 || height <= 0) return false;
    return !ROWS[transform].needs_square || width == height;
}

bool tf_apply_dots(TfTransform transform, const TfDots& picture) {
    const int w = picture.width;
    const int h = picture.height;
    if (!tf_keeps_shape(transform, w, h)) return false;
    // The copy is needed because the result overwrites the picture: a shift or bold would
    // otherwise read dots already changed. It is packed without the stride.
    std::vector<uint8_t> was(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) was[static_cast<size_t>(y * w + x)] = picture.dots[y * picture.stride + x] != 0;
    const Source source{was.data(), w, h};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) picture.dots[y * picture.stride + x] = result_dot(transform, source, x, y) ? 1 : 0;
    return true;
}

bool tf_apply_rows(TfTransform transform, uint8_t* rows, int width, int height) {
    // These limits keep the fixed buffer below from overflowing: at most 8 x 32 dots.
    if (width < 1 || width > TF_ROW_DOTS || height < 1 || height > TF_MAX_ROWS ||
        !tf_keeps_shape(transform, width, height))
        return false;
    uint8_t dots[TF_ROW_DOTS * TF_MAX_ROWS];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) dots[y * width + x] = (rows[y] & (LEFTMOST_BIT >> x)) != 0;
    tf_apply_dots(transform, TfDots{dots, width, height, width});
    for (int y = 0; y < height; ++y) {
        // Starting from 0 leaves the bits past the cell clear: a width of 6 never sets bits 1 and
        // 0.
        int row = 0;
        for (int x = 0; x < width; ++x)
            if (dots[y * width + x]) row |= LEFTMOST_BIT >> x;
        rows[y] = static_cast<uint8_t>(row);
    }
    return true;
}
