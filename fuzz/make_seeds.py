#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs into fuzz/corpus/TARGET/ (run from anywhere).

Each seed is a small input that reaches one feature of the code under test, so that every fuzz
run starts from coverage. The binary layouts follow the harnesses in this folder.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def w16(v):
    return struct.pack("<H", v & 0xFFFF)


def seeds():
    s = {}
    s["key_script"] = {
        "simulator": b"0.5{Enter}10{Enter}1{Enter}sn{snap:step.png}{F3}{snap:f3.png}e",
        "frames": b"{frames:300}x{frames:0}",
        "extended": b"{Up}{Down}{Left}{Right}{Home}{End}{PgUp}{PgDn}{Ins}{Del}{F1}{F10}{F12}",
        "controls": b"{Enter}{Esc}{Backspace}{Tab}{Ctrl-C}{{}}",
        "utf8": "ä€ü{snap:a.txt}{shot:b.png}".encode(),
        "too_many_frames": b"{frames:100000000}{frames:1}",
        "unclosed": b"ab{snap:",
        "unknown": b"{Bogus}",
    }
    s["read_real"] = {
        "plain": b"3.25 rest",
        "exponent": b"-1.5e-3",
        "huge": b"1e999",
        "tiny": b"4e-330",
        "comma": b"0,1",
        "bare_point": b".5",
        "blanks": b"  \t7",
        "backspace": b"12\x083",
        "extended": b"\x00\x48" b"8",
    }
    s["terminal_keys"] = {
        "cursor": b"\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F",
        "ss3": b"\x1bOP\x1bOQ\x1bOR\x1bOS\x1bOA",
        "tilde": b"\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[15~\x1b[24~",
        "modifiers": b"\x1b[15;2~\x1b[1;5A\x1b[3;5:1~",
        "utf8": "ä€x".encode(),
        "answer": b"\x1b[?1;2c",
        "lone_escape": b"\x1b\xfe\x1b[\xfea",
        "long_number": b"\x1b[4294967301~",
    }
    # Window keys: scan code (4 bytes), key symbol (4), modifiers (2), then text.
    def event(scancode, sym, mod, text=b""):
        return struct.pack("<IIH", scancode, sym, mod) + text
    s["window_keys"] = {
        "enter": event(40, 13, 0),
        "ctrl_c": event(6, ord("c"), 0x0040),
        "ctrl_cyrillic": event(6, 0x0441, 0x0040),
        "keypad_home": event(95, 0x4000005F, 0),
        "keypad_numlock": event(95, 0x4000005F, 0x1000, b"7"),
        "f12": event(69, 0x40000045, 0, "ä€".encode()),
    }
    # Web keys: the modifiers (Shift 1, Ctrl 2, Alt 4, Meta 8, AltGraph 16), then
    # KeyboardEvent.code, a NUL and KeyboardEvent.key.
    def browser(modifiers, code, key):
        return bytes([modifiers]) + code.encode() + b"\0" + key.encode()
    s["web_keys"] = {
        "letter": browser(0, "KeyA", "a"),
        "umlaut": browser(0, "Quote", "ä"),
        "ctrl_c": browser(2, "KeyC", "c"),
        "alt_digit": browser(4, "Digit1", "1"),
        "shift_f1": browser(1, "F1", "F1"),
        "keypad": browser(0, "Numpad7", "Home"),
        "altgr": browser(16 | 2 | 4, "KeyQ", "@"),
        "enter": browser(0, "Enter", "Enter"),
        "euro": browser(0, "KeyE", "€"),
    }
    # VGA adapter: an op byte (port index << 4 | operation), then its operands.
    SEQI, SEQD, GCI, GCD, CRTI, CRTD, IS1 = range(7)
    def out_word(port, value):
        return bytes([port << 4 | 1]) + w16(value)
    def write(offset, value):
        return bytes([4]) + w16(offset) + bytes([value])
    def read(offset):
        return bytes([3]) + w16(offset)
    s["vga_adapter"] = {
        "write_mode2": out_word(GCI, 0x0205) + out_word(GCI, 0x0F08) + write(0, 0x0A),
        "bank": out_word(GCI, 0x050F) + out_word(GCI, 0x0A09) + write(0xFFFF, 0xFF),
        "latches": read(80) + out_word(GCI, 0x0105) + write(160, 0),
        "read_map": out_word(GCI, 0x0304) + read(0x1234) + out_word(GCI, 0x0805) + read(1),
        "display_start": out_word(CRTI, 0xFF0C) + out_word(CRTI, 0xFF0D) + bytes([IS1 << 4 | 2]) + w16(17),
        "xor_set_reset": out_word(GCI, 0x1803) + out_word(GCI, 0x0F01) + out_word(GCI, 0x0500)
        + out_word(SEQI, 0x0602) + write(40, 0x81),
        "rotate_mode3": out_word(GCI, 0x0703) + out_word(GCI, 0x0305) + write(7, 0x3C),
    }
    # Video BIOS: buffer count, their sizes; then calls: AL, a choice byte (odd: a whole AX
    # follows), BX, CX, a place byte (bit 0: ES is the data segment, else a word follows;
    # bit 1: DX names a registered buffer, bits 2-6 which, plus a signed byte; bit 7: directly
    # on memory of the asked size), then DX or its delta.
    def call(al, bx, cx, place, dx_part, es=None):
        out = bytes([al, 0]) + w16(bx) + w16(cx) + bytes([place])
        if not place & 1:
            out += w16(es or 0)
        return out + dx_part
    s["video_bios"] = {
        "palette": bytes([1]) + w16(16) + call(0x02, 0, 0, 0b11, bytes([0])) + call(0x09, 0, 0, 0b11, bytes([0])),
        "dac_block": bytes([1]) + w16(767) + call(0x12, 250, 10, 0b11, bytes([0])) + call(0x17, 0, 256, 0b11, bytes([0])),
        "past_end": bytes([2]) + w16(29) + w16(100) + call(0x17, 0, 10, 0b111, bytes([1])),
        "wrong_segment": bytes([1]) + w16(50) + call(0x09, 0, 0, 0b10, bytes([0]), es=0xA000),
        "single": call(0x00, 0x3F05, 0, 1, w16(0)) + call(0x10, 0xFF, 0x3F3F, 1, w16(0x3F00)),
        "direct": call(0x12, 3, 0xFFFF, 0x81, w16(0x100)) + call(0x02, 0, 0, 0x81, w16(0)),
    }
    # Graph clipping: box x1, y1, width, height (words); four coordinates (a kind byte: below
    # 200 a near word follows, else a far one of five bytes); viewport x1, y1, width, height;
    # clip.
    def near(v):
        return bytes([0]) + w16(v)
    def far(v, negative=False):
        return bytes([201 if not negative else 202]) + w16(v >> 24) + w16(v >> 8) + bytes([v & 0xFF])
    box = w16(10) + w16(20) + w16(100) + w16(50)
    view = w16(100) + w16(50) + w16(200) + w16(100)
    s["graph_clip"] = {
        "inside": box + near(15) + near(25) + near(90) + near(60) + view + bytes([1]),
        "far": box + far(1 << 39) + near(30) + far(1 << 38, True) + near(40) + view + bytes([1]),
        "steep": box + near(50) + far(1 << 35, True) + near(51) + far(1 << 35) + view + bytes([0]),
        "point": box + near(12) + near(22) + near(12) + near(22) + w16(0) * 4 + bytes([1]),
        "halves": box + near(0) + near(20) + near(4) + near(22) + view + bytes([1]),
    }
    return s


def main():
    for target, files in seeds().items():
        folder = os.path.join(HERE, "corpus", target)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
