#!/usr/bin/python3
"""Every frame of a capture (as a GIF viewer draws it) must be one of the pictures of a
headless run's {shot:} snapshots: a window or terminal shows the screen as scanned at a frame
boundary, never a drawing half done.

Usage: whole_frames.py CAPTURE.gif SHOTS_DIR MINIMUM_FRAMES
"""
import glob
import os
import sys

from PIL import Image

capture, shots_dir, minimum = sys.argv[1], sys.argv[2], int(sys.argv[3])
whole = set()
for path in glob.glob(os.path.join(shots_dir, "*.png")):
    with Image.open(path) as image:
        whole.add(image.convert("RGB").tobytes())
torn = []
with Image.open(capture) as gif:
    count = gif.n_frames
    for index in range(count):
        gif.seek(index)
        if gif.convert("RGB").tobytes() not in whole:
            torn.append(index)
print(f"{capture}: {count} frames, {len(torn)} not a whole frame {torn[:10]}")
sys.exit(0 if not torn and count >= minimum else 1)
