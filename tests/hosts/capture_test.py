#!/usr/bin/python3
"""--capture, read back with PIL as any GIF viewer draws it: the frames of a headless capture are
the screens that {shot:} snapshots show at the same frame numbers, and vga_scroll's capture
shows every step of its slide in order.

Usage: capture_test.py BIN_DIR SCRATCH_DIR
"""
import os
import subprocess
import sys

from PIL import Image, ImageChops

bin_dir, scratch = sys.argv[1], sys.argv[2]
os.makedirs(scratch, exist_ok=True)
failures = []


def run(program, *args):
    result = subprocess.run([os.path.join(bin_dir, program), "--headless", *args],
                            capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        failures.append(f"{program} {args}: exit {result.returncode}: {result.stderr}")
    return result


def frames(path):
    """Every frame of the GIF as the viewer shows it, as RGB, with its duration."""
    shown = []
    with Image.open(path) as gif:
        for index in range(gif.n_frames):
            gif.seek(index)
            shown.append((gif.convert("RGB").copy(), gif.info.get("duration", 0)))
    return shown


def same(a, b):
    return a.size == b.size and ImageChops.difference(a, b).getbbox() is None


def picture(path):
    with Image.open(path) as image:
        return image.convert("RGB").copy()


# vga_boxes, captured for 600 frames and the pass that the key ends, with snapshots taken by
# {shot:} at every frame of its first pass and a little beyond, and at chosen frames later.
every = list(range(0, 231))
later = [300, 301, 443, 444, 445, 599]
shots = every + later
script = ""
at = 0
for n in shots:
    script += "{frames:%d}{shot:%s}" % (n - at, os.path.join(scratch, f"boxes-{n}.png"))
    at = n
script += "{frames:%d}x" % (600 - at)
capture = os.path.join(scratch, "boxes.gif")
run("vga_boxes", "--keys", script, "--capture", capture,
    "--final-snap", os.path.join(scratch, "boxes-end.png"))
if not failures:
    boxes = frames(capture)
    # The GIF holds one frame per change: the snapshots of consecutive frames with the repeats
    # left out.
    distinct = []
    for n in every:
        image = picture(os.path.join(scratch, f"boxes-{n}.png"))
        if not distinct or not same(image, distinct[-1][1]):
            distinct.append((n, image))
    for i, (n, image) in enumerate(distinct):
        if i >= len(boxes) or not same(boxes[i][0], image):
            failures.append(f"vga_boxes: stored frame {i} is not the {{shot:}} of frame {n}")
            break
    # From then on a figure is drawn or erased in every frame: one stored frame each.
    offset = len(every) - len(distinct)
    for n in later:
        i = n - offset
        if i >= len(boxes) or not same(boxes[i][0], picture(os.path.join(scratch, f"boxes-{n}.png"))):
            failures.append(f"vga_boxes: stored frame {i} is not the {{shot:}} of frame {n}")
    # The static figure, then a change in every frame of the three passes of 222 frames.
    if len(boxes) != 1 + 3 * 222:
        failures.append(f"vga_boxes: {len(boxes)} frames stored, not {1 + 3 * 222}")
    if boxes and not same(boxes[-1][0], picture(os.path.join(scratch, "boxes-end.png"))):
        failures.append("vga_boxes: the last frame is not the final screen")
    if any(duration < 20 for _, duration in boxes):
        failures.append("vga_boxes: a frame shorter than 2/100 s, which browsers stretch")
    if os.path.getsize(capture) >= 2_000_000:
        failures.append(f"vga_boxes: the capture has {os.path.getsize(capture)} bytes")

# vga_scroll: the drawn halves, the 42 steps of the slide, the joined figure.
steps = [os.path.join(scratch, f"scroll-{i}.png") for i in range(46)]
script = "{snap:%s}a" % os.path.join(scratch, "scroll-drawn.png")
script += "".join("{shot:%s}{frames:1}" % path for path in steps)
script += "{snap:%s}b" % os.path.join(scratch, "scroll-joined.png")
capture = os.path.join(scratch, "scroll.gif")
run("vga_scroll", "--keys", script, "--capture", capture)
if not failures:
    scroll = [image for image, _ in frames(capture)]
    expected = [picture(os.path.join(scratch, "scroll-drawn.png"))]
    for path in steps + [os.path.join(scratch, "scroll-joined.png")]:
        image = picture(path)
        if not same(image, expected[-1]):
            expected.append(image)
    if len(expected) < 1 + 42:
        failures.append(f"vga_scroll: the snapshots show {len(expected) - 1} steps, not 42")
    if len(scroll) != len(expected):
        failures.append(f"vga_scroll: {len(scroll)} frames, not {len(expected)}")
    for i, (got, want) in enumerate(zip(scroll, expected)):
        if not same(got, want):
            failures.append(f"vga_scroll: frame {i} is not step {i}")
            break

# The 640 x 200 screen of a simulator is stored with its rows doubled. (A simulator takes no
# time of the virtual clock but what the script holds it for.)
capture = os.path.join(scratch, "gain.gif")
run("gain_loop", "--keys",
    "0.5{Enter}10{Enter}1{Enter}sn{frames:30}{snap:%s}e" % os.path.join(scratch, "gain.png"),
    "--capture", capture)
if not failures:
    gain = frames(capture)
    plot = picture(os.path.join(scratch, "gain.png"))
    doubled = plot.resize((640, 400), Image.NEAREST)
    if not any(same(image, doubled) for image, _ in gain):
        failures.append("gain_loop: no frame shows the plot with its rows doubled")
    if any(image.size != (640, 400) for image, _ in gain):
        failures.append("gain_loop: frames are not 640 x 400")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
