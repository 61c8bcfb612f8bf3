#!/usr/bin/python3
"""--capture, read back with PIL as any GIF viewer draws it: the frames of a headless capture are
the screens that {shot:} snapshots show at the same frame numbers, each for as long as the
session showed it (a screen shown for less than 2/100 s giving its place to the next), the
delays adding up to the session's time; vga_scroll's capture shows every step of its slide in
order.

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


# vga_boxes, captured for 600 frames and the pass that the key ends (frame 666, 11.1 s), with
# snapshots taken by {shot:} at every frame before the key.
shots = list(range(0, 600))
script = ""
at = 0
for n in shots:
    script += "{frames:%d}{shot:%s}" % (n - at, os.path.join(scratch, f"boxes-{n}.png"))
    at = n
script += "{frames:%d}x" % (600 - at)
script_file = os.path.join(scratch, "boxes-keys.txt")
with open(script_file, "w") as f:
    f.write(script)
capture = os.path.join(scratch, "boxes.gif")
run("vga_boxes", "--keys-file", script_file, "--capture", capture,
    "--final-snap", os.path.join(scratch, "boxes-end.png"))
if not failures:
    boxes = frames(capture)
    # The session's changes, at their hundredths of a second (frame n at n * 100 / 60), and
    # what a GIF that plays in the session's time shows of them: a screen shown for 2/100 s or
    # more is a frame that lasts until the next change; one shown for less gives its place to
    # the next screen.
    changes = []
    for n in shots:
        image = picture(os.path.join(scratch, f"boxes-{n}.png"))
        if not changes or not same(image, changes[-1][1]):
            changes.append((round(n * 100 / 60), image, n))
    expected = []
    start, shown, shown_n = 0, changes[0][1], changes[0][2]
    for t, image, n in changes[1:]:
        if t - start >= 2:
            expected.append((shown, (t - start) * 10, shown_n))
            start = t
        shown, shown_n = image, n
    if len(expected) < 300:
        failures.append(f"vga_boxes: only {len(expected)} frames expected before the key")
    for i, (image, duration, n) in enumerate(expected):
        if i >= len(boxes) or not same(boxes[i][0], image):
            failures.append(f"vga_boxes: stored frame {i} is not the {{shot:}} of frame {n}")
            break
        if boxes[i][1] != duration:
            failures.append(f"vga_boxes: stored frame {i} lasts {boxes[i][1]} ms, not {duration}")
            break
    # The delays add up to the session's time, 666 frames of 1/60 s.
    total = sum(duration for _, duration in boxes)
    if total != 11100:
        failures.append(f"vga_boxes: the frames last {total} ms in all, not the session's 11100")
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
    scroll = frames(capture)
    expected = [picture(os.path.join(scratch, "scroll-drawn.png"))]
    for path in steps + [os.path.join(scratch, "scroll-joined.png")]:
        image = picture(path)
        if not same(image, expected[-1]):
            expected.append(image)
    if len(expected) < 1 + 42:
        failures.append(f"vga_scroll: the snapshots show {len(expected) - 1} steps, not 42")
    # A step a frame (1/60 s): the GIF shows the steps in order, from the drawn halves to the
    # joined figure, leaving out no two in a row (one shown for less than 2/100 s gives its
    # place to the next).
    at = -1
    for i, (got, duration) in enumerate(scroll):
        step = next((k for k in range(at + 1, len(expected)) if same(got, expected[k])), None)
        if step is None or step - at > 2 or (i == 0 and step != 0):
            failures.append(f"vga_scroll: frame {i} is not the step after step {at} or the one after it")
            break
        if duration < 20:
            failures.append(f"vga_scroll: frame {i} lasts {duration} ms, less than 2/100 s")
        at = step
    if at != len(expected) - 1:
        failures.append(f"vga_scroll: the last frame is step {at}, not the joined figure")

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
