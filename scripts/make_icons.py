#!/usr/bin/env python3
"""Draws the manager's icons (32x32, 32-bit) and writes them as .ico files into src/main/icons/.

Each tray state has its own colour; the letter-free design keeps the icons language-neutral.
Run it again after changing a colour; the .ico files are committed."""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "main", "icons")

# name -> (ring colour, inner colour) as RGB
ICONS = {
    "MYICON0": ((30, 160, 60), (200, 255, 200)),    # playing
    "MYICON1": ((60, 90, 200), (210, 220, 255)),    # waiting
    "MYICON2": ((200, 160, 20), (255, 240, 180)),   # paused
    "MYICON3": ((120, 60, 180), (230, 210, 255)),   # configuring
    "MYICON4": ((140, 80, 200), (240, 220, 255)),   # busy animation
    "MYICON5": ((160, 100, 220), (245, 230, 255)),
    "MYICON6": ((200, 40, 40), (255, 210, 210)),    # stopped / failed
    "MYICON7": ((170, 40, 40), (255, 230, 180)),    # stopped while paused
    "MYICON8": ((120, 120, 120), (230, 230, 230)),  # player paused
    "MYICONAVS": ((20, 120, 160), (200, 240, 255)),
    "MYICONPP": ((160, 120, 20), (255, 245, 200)),
    "MYICONZIR": ((40, 40, 40), (120, 200, 255)),
    "MYICONTMG": ((20, 140, 120), (200, 255, 240)),
    "MYICONYM": ((180, 30, 120), (255, 210, 235)),
    "ZFORM1_TRAYICON1": ((40, 40, 40), (120, 200, 255)),
}


def draw(ring, inner, size=32):
    px = []
    c = (size - 1) / 2.0
    for y in range(size):
        row = []
        for x in range(size):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            if d <= 15.5 and d >= 11:
                r, g, b = ring
                a = 255
            elif d < 11:
                r, g, b = inner
                a = 255
                # a play-arrow shape in the ring colour
                if -6 <= x - c <= 6 and abs(y - c) <= (6 - (x - c)) * 0.6:
                    r, g, b = ring
            else:
                r = g = b = a = 0
            row.append((b, g, r, a))
        px.append(row)
    return px


def ico_bytes(px):
    size = len(px)
    xor = b"".join(bytes(p) for row in reversed(px) for p in row)
    and_row = ((size + 31) // 32) * 4
    andmask = b"\x00" * (and_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(andmask), 0, 0, 0, 0)
    image = header + xor + andmask
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16)
    return icondir + entry + image


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (ring, inner) in ICONS.items():
        with open(os.path.join(OUT, name.lower() + ".ico"), "wb") as f:
            f.write(ico_bytes(draw(ring, inner)))


if __name__ == "__main__":
    main()
