#!/usr/bin/env python3
"""Writes a long editing session as a headless script, for the end-to-end
benchmark: cursor motion (keys and mouse), dot edits, drags, every pull-down,
every area operation (chosen by letter and from the pull-down, confirmed and
cancelled), the mouse speed dialog, and File menu commands that redraw the
whole canvas. The session keeps track of the mode and of the editor cursor,
so every line does what it says.

    gen_script.py LINES [SEED] > session.kms
"""
import random
import sys

DOTS_X, DOTS_Y = 128, 48
MOUSE_STEP = 8  # counts per dot


class Session:
    def __init__(self, rng):
        self.rng = rng
        self.lines = []
        self.x, self.y = 0, 0
        self.limits = (0, 0, DOTS_X, DOTS_Y)  # left, top inclusive; right, bottom exclusive

    def emit(self, line):
        self.lines.append(line)

    # The cursor moves all or nothing, within the limits.
    def motion(self, dx, dy):
        left, top, right, bottom = self.limits
        nx, ny = self.x + dx, self.y + dy
        if left <= nx < right and top <= ny < bottom:
            self.x, self.y = nx, ny

    def move_line(self, dx, dy):
        """One line of motion: an arrow key, or the mouse by whole steps."""
        if self.rng.random() < 0.5:
            key = {(1, 0): "right", (-1, 0): "left", (0, 1): "down", (0, -1): "up"}
            if (dx, dy) not in key:
                dx, dy = self.rng.choice(list(key))
            self.emit(key[(dx, dy)])
        else:
            self.emit(f"move {dx * MOUSE_STEP} {dy * MOUSE_STEP}")
        self.motion(dx, dy)

    def wander(self, count, reach=1):
        for _ in range(count):
            dx = self.rng.randint(-reach, reach)
            dy = self.rng.randint(-reach, reach)
            if dx == 0 and dy == 0:
                dx = 1
            self.move_line(dx, dy)

    def toward(self, tx, ty, step=4):
        """Mouse lines that bring the cursor to (tx, ty) within the limits."""
        left, top, right, bottom = self.limits
        tx = min(max(tx, left), right - 1)
        ty = min(max(ty, top), bottom - 1)
        while (self.x, self.y) != (tx, ty):
            dx = max(-step, min(step, tx - self.x))
            dy = max(-step, min(step, ty - self.y))
            self.emit(f"move {dx * MOUSE_STEP} {dy * MOUSE_STEP}")
            self.motion(dx, dy)

    # ---- Dot edit mode ------------------------------------------------------------

    def dot_edit(self):
        self.emit(self.rng.choice(['"d"', '"D"']))
        for _ in range(self.rng.randint(10, 40)):
            r = self.rng.random()
            if r < 0.35:
                self.wander(1)
            elif r < 0.55:
                self.emit(self.rng.choice(['"z"', '"Z"', "return"]))
            elif r < 0.7:
                self.emit(self.rng.choice(['"x"', '"X"', "shift+return"]))
            elif r < 0.85:
                self.drag("left")
            else:
                self.drag("shift left")
        if self.rng.random() < 0.2:
            self.emit("hold right")  # a right click leaves the mode
            self.emit("release right")
        else:
            self.emit("esc")

    def drag(self, buttons):
        self.emit(f"hold {buttons}")
        for _ in range(self.rng.randint(2, 8)):
            self.wander(1)
        self.emit(f"release {buttons}")

    # ---- Edit menu ------------------------------------------------------------------

    OPERATIONS = "CMHVFD"

    def edit_menu(self):
        if self.rng.random() < 0.3:
            self.emit("return")  # the main pull-down, down to Edit
            self.emit("down")
            self.emit("down")
            self.emit("return")
        else:
            self.emit('"e"')
        for _ in range(self.rng.randint(2, 6)):
            self.operation(self.rng.choice(self.OPERATIONS))
        self.emit("esc")

    def operation(self, letter):
        r = self.rng.random()
        if r < 0.25:  # from the Edit pull-down, moved to the item
            self.emit("return")
            for _ in range(self.OPERATIONS.index(letter)):
                self.emit("down")
            self.emit("return")
        elif r < 0.4:  # the pull-down's hot key
            self.emit("return")
            self.emit(f'"{letter.lower()}"')
        else:
            self.emit(f'"{self.rng.choice([letter, letter.lower()])}"')
        # Choosing: the cursor is the anchor; the rectangle grows with it.
        ax, ay = self.x, self.y
        w, h = self.rng.randint(0, 24), self.rng.randint(0, 16)
        self.toward(ax + self.rng.choice([-w, w]), ay + self.rng.choice([-h, h]))
        if self.rng.random() < 0.08:
            self.emit("esc")  # cancelled: nothing changes
            return
        self.emit(self.rng.choice(["return", '"e"', "return"]))
        ex, ey = self.x, self.y
        if letter not in "CM":
            return  # mirrors, fill and delete happen at once
        # Placing: the shifted rectangle stays on the canvas.
        x1, x2 = min(ax, ex), max(ax, ex)
        y1, y2 = min(ay, ey), max(ay, ey)
        self.limits = (ex - x1, ey - y1, ex + DOTS_X - x2, ey + DOTS_Y - y2)
        self.toward(self.rng.randint(0, DOTS_X - 1), self.rng.randint(0, DOTS_Y - 1))
        if self.rng.random() < 0.1:
            self.emit("esc")
        else:
            self.emit(self.rng.choice(["return", '"p"']))
        self.limits = (0, 0, DOTS_X, DOTS_Y)

    # ---- Top level, pull-downs, Option and File menus ---------------------------------

    def main_pull_down(self):
        self.emit("return")
        for _ in range(self.rng.randint(1, 3)):
            self.emit(self.rng.choice(["down", "up", "move 0 8", "move 0 -8"]))
        self.emit("esc")

    def option_menu(self):
        self.emit('"o"')
        if self.rng.random() < 0.5:
            self.emit('"m"')
        else:
            self.emit("return")  # the Option pull-down, its one item chosen
            self.emit("return")
        if self.rng.random() < 0.5:
            self.emit("up")
            self.emit("down")
            self.emit("return")  # the same step is stored
        else:
            self.emit("up")
            self.emit("esc")     # dropped
        self.emit("esc")

    def file_menu(self):
        self.emit('"f"')
        r = self.rng.random()
        if r < 0.4:
            self.emit("return")  # the File pull-down, cancelled
            self.emit("down")
            self.emit("esc")
        elif r < 0.8:
            self.emit('"l"')       # Load, cancelled at the name: the canvas is drawn again
            self.emit("esc")
        else:
            self.emit('"i"')       # Initialize, answered No, then Yes
            self.emit('"n"')
            self.emit('"i"')
            self.emit('"y"')
        self.emit("esc")

    def generate(self, count):
        while len(self.lines) < count:
            r = self.rng.random()
            if r < 0.35:
                self.dot_edit()
            elif r < 0.7:
                self.edit_menu()
            elif r < 0.8:
                self.wander(self.rng.randint(1, 6), reach=2)
            elif r < 0.9:
                self.main_pull_down()
            elif r < 0.95:
                self.option_menu()
            else:
                self.file_menu()
        return self.lines


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: gen_script.py LINES [SEED]")
    count = int(sys.argv[1])
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    lines = Session(random.Random(seed)).generate(count)
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
