// The pointer sprite: a 15 x 15 crosshair put on the screen by XOR, so that
// drawing it again at the same place takes it off and leaves the screen as
// it was. It marks the editor cursor; its hot spot is its centre pixel.
#include "gfx/gfx.h"
#include "input/input.h"

namespace {

constexpr int16_t HOT_SPOT = 7;             // hot spot offset from the top-left corner
constexpr int16_t SPRITE_COLOUR = GR_WHITE;  // all three planes: pixels turn to colour XOR 7

// Bit pattern: width 16, height 16 (little-endian), then two bytes a row.
constexpr uint8_t SPRITE[] = {
    16, 0, 16, 0,
    0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00,
    0xFF, 0xFE,
    0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00,
    0x00, 0x00,
};

struct PointerState {
    int16_t x = 0, y = 0;  // top-left corner as last drawn
    int16_t visible = 0;   // 1 while the sprite is on the screen
};
PointerState pointer;

void draw_sprite() { gr_put_pattern(pointer.x, pointer.y, SPRITE, SPRITE_COLOUR, GR_XOR); }

}  // namespace

void ptr_move(int16_t x, int16_t y) {
    const int16_t nx = static_cast<int16_t>(x - HOT_SPOT);
    const int16_t ny = static_cast<int16_t>(y - HOT_SPOT);
    if (pointer.visible && nx == pointer.x && ny == pointer.y) return;
    if (pointer.visible) draw_sprite();
    pointer.x = nx;
    pointer.y = ny;
    pointer.visible = 1;
    draw_sprite();
}

void ptr_hide() {
    if (pointer.visible) draw_sprite();
    pointer.visible = 0;
}

void ptr_show() {
    if (!pointer.visible) draw_sprite();
    pointer.visible = 1;
}

void ptr_forget() { pointer.visible = 0; }

void ptr_init() { pointer = PointerState{}; }
