#!/usr/bin/env python3
"""Writes the seed corpora and the regression inputs of the targets for downloaded game
content (character maps, bitmap-font labels, sprite sheets, animation lists, script
packages) and for the HTTP client's and the debug console's readers (run from anywhere;
rewrites tests/fuzz/<target>/seeds and regressions of those targets):
    /usr/bin/python3 tests/fuzz/content_seeds.py
"""

import io
import os
import shutil
import struct
import zipfile

ROOT = os.path.dirname(os.path.abspath(__file__))
TARGETS = ["char_map", "bitmap_label", "sprite_sheet", "animation_list", "http_headers", "cookie_file",
           "script_package", "console_commands"]


def put(target, kind, name, data):
    folder = os.path.join(ROOT, target, kind)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def seed(target, name, data):
    put(target, "seeds", name, data)


def regression(target, name, data):
    put(target, "regressions", name, data)


def plist(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>%s</dict></plist>\n' % body)


# Character maps: [flags][text length][text][list].

def char_map_list(width, height, first, image="cells.png"):
    return plist("<key>textureFilename</key><string>%s</string><key>itemWidth</key><integer>%d</integer>"
                 "<key>itemHeight</key><integer>%d</integer><key>firstChar</key><integer>%d</integer>"
                 % (image, width, height, first))


def char_map_input(flags, text, listing):
    text = text.encode()
    return bytes([flags, len(text)]) + text + listing.encode()


def char_map():
    seed("char_map", "both-kinds", char_map_input(0x03, "0123 45\n67", char_map_list(16, 16, 48)))
    seed("char_map", "scale-2-clamped", char_map_input(0x17, "01234567", char_map_list(16, 16, 48)))
    seed("char_map", "scale-half-wrapped", char_map_input(0x2B, "0 1 2 3 4 5 6 7", char_map_list(8, 16, 32)))
    seed("char_map", "small-box", char_map_input(0x3F, "\x7f\x80\xff0", char_map_list(16, 32, 0)))
    seed("char_map", "missing-image", char_map_input(0x03, "0", char_map_list(16, 16, 48, "none.png")))
    seed("char_map", "sizeless", char_map_input(0x03, "0", plist("<key>textureFilename</key><string>cells.png</string>")))
    # The code point counter of a Label's map once overflowed past 2147483647.
    regression("char_map", "first-char-int-max", char_map_input(0x01, "0", char_map_list(16, 16, 2147483647)))
    # Counting a LabelAtlas byte from -2147483648 once overflowed.
    regression("char_map", "first-char-int-min", char_map_input(0x02, "0", char_map_list(16, 16, -2147483648)))
    # Negative item sizes were once turned into unsigned numbers unchecked.
    regression("char_map", "negative-item-width", char_map_input(0x02, "0", char_map_list(-16, 16, 48)))
    regression("char_map", "negative-item-height", char_map_input(0x06, "0", char_map_list(16, -16, 48)))
    regression("char_map", "cells-larger-than-image", char_map_input(0x03, "01", char_map_list(65, 33, 48)))


# Bitmap-font labels: [mode][sets][width][height][kerning][size, 2 bytes][line][text length, 2 bytes][text][font].

GLYPHS = [(65, 0, 0, 16, 16, 1, 2, 17), (86, 16, 0, 15, 16, -1, 2, 15), (97, 32, 4, 12, 12, 0, 6, 13),
          (32, 0, 0, 0, 0, 0, 0, 8), (0x4E2D, 48, 0, 16, 16, 0, 1, 17)]
KERNINGS = [(65, 86, -2), (86, 65, -3)]


def font(size=24, line_height=30):
    lines = ['info face="Seed" size=%d bold=0 padding=0,0,0,0 spacing=1,1' % size,
             "common lineHeight=%d base=24 scaleW=64 scaleH=32 pages=1" % line_height,
             'page id=0 file="page.png"',
             "chars count=%d" % len(GLYPHS)]
    for g in GLYPHS:
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15" % g)
    lines.append("kernings count=%d" % len(KERNINGS))
    for k in KERNINGS:
        lines.append("kerning first=%d second=%d amount=%d" % k)
    return ("\n".join(lines) + "\n").encode()


def label_input(mode, sets, width, height, text, fnt, kerning=0, size=0, line=0):
    text = text.encode()
    return (bytes([mode, sets, width, height, kerning & 0xFF]) + struct.pack("<HBH", size, line, len(text)) + text
            + fnt)


def bitmap_label():
    f = font()
    seed("bitmap_label", "plain", label_input(0x00, 0x00, 0, 0, "AVa AVa", f))
    seed("bitmap_label", "word-wrap", label_input(0x04, 0x01, 40, 0, "AVa AVa aaa AV", f))
    seed("bitmap_label", "char-wrap-centred", label_input(0x1C, 0x03, 30, 60, "AVAVAVAV aVa", f))
    seed("bitmap_label", "clamp", label_input(0x01, 0x02, 30, 20, "AVAVAVAV\nAV", f))
    seed("bitmap_label", "shrink", label_input(0x06, 0x02, 40, 20, "AV aa AV\nVA", f))
    seed("bitmap_label", "resize-height", label_input(0x07, 0x02, 40, 5, "AV aa AV VA", f))
    seed("bitmap_label", "kerning-and-size", label_input(0x20, 0x0C, 0, 0, "AVAVA", f, kerning=-5, size=48))
    seed("bitmap_label", "line-height-spacing", label_input(0x90, 0x32, 50, 50, "A\nV\n\na", f, line=12))
    seed("bitmap_label", "scale-2-shrink", label_input(0x46, 0x42, 30, 10, "A V a A V a", f))
    seed("bitmap_label", "utf8-mixed", label_input(0x05, 0x03, 40, 40, "A中V\r\b\ba\xe2\x80\xa8中中", f))
    seed("bitmap_label", "tiny-declared-size", label_input(0x06, 0x02, 20, 8, "AVA", font(size=1)))
    # A font declaring 20000000 points once took 12.5 million trial layouts to shrink.
    regression("bitmap_label", "shrink-huge-font-size", label_input(0x06, 0x02, 40, 10, "AV\nAa AV", font(size=20000000)))


# Sprite sheets: [flags][list].

def frames_plist(frames, metadata):
    return plist("<key>frames</key><dict>%s</dict><key>metadata</key><dict>%s</dict>" % (frames, metadata))


def frame(name, keys):
    return "<key>%s</key><dict>%s</dict>" % (name, keys)


def sprite_sheet():
    f0 = frame("zero.png", "<key>x</key><real>0</real><key>y</key><real>0</real><key>width</key><real>16</real>"
               "<key>height</key><real>16</real><key>offsetX</key><real>1</real><key>offsetY</key><real>-1</real>"
               "<key>originalWidth</key><integer>-18</integer><key>originalHeight</key><integer>18</integer>")
    seed("sprite_sheet", "format-0", b"\x00" + frames_plist(f0, "<key>format</key><integer>0</integer>").encode())
    f1 = frame("one.png", "<key>frame</key><string>{{16,0},{16,16}}</string><key>offset</key><string>{0,0}</string>"
               "<key>sourceSize</key><string>{16,16}</string>")
    seed("sprite_sheet", "format-1", b"\x00" + frames_plist(f1, "<key>format</key><integer>1</integer>").encode())
    f2 = frame("two.png", "<key>frame</key><string>{{32,0},{16,32}}</string><key>offset</key><string>{2,0}</string>"
               "<key>sourceSize</key><string>{20,32}</string><key>rotated</key><true/>")
    seed("sprite_sheet", "format-2-file", b"\x03" + frames_plist(
        f2, "<key>format</key><integer>2</integer><key>textureFileName</key><string>cells.png</string>"
            "<key>pixelFormat</key><string>RGBA4444</string>").encode())
    f3 = frame("mesh.png", "<key>spriteSize</key><string>{16,16}</string><key>spriteOffset</key><string>{0,0}</string>"
               "<key>spriteSourceSize</key><string>{16,16}</string><key>textureRect</key><string>{{0,0},{16,16}}</string>"
               "<key>textureRotated</key><false/><key>aliases</key><array><string>alias.png</string></array>"
               "<key>anchor</key><string>{0.25,0.75}</string>"
               "<key>vertices</key><string>0 0 16 0 16 16 0 16</string>"
               "<key>verticesUV</key><string>0 0 16 0 16 16 0 16</string>"
               "<key>triangles</key><string>0 1 2 0 2 3</string>")
    seed("sprite_sheet", "format-3-mesh", b"\x00" + frames_plist(f3, "<key>format</key><integer>3</integer>").encode())
    # The sheet names a texture size other than the texture's: coordinates divide by the sheet's.
    seed("sprite_sheet", "format-3-sheet-size", b"\x01" + frames_plist(
        f3, "<key>format</key><integer>3</integer><key>size</key><string>{128,64}</string>"
            "<key>textureFileName</key><string>cells.png</string>").encode())
    bad = frame("bad.png", "<key>spriteSize</key><string>{16,16}</string><key>textureRect</key><string>{{0,0},{16,16}}</string>"
                "<key>vertices</key><string>0 0 16 0 16 16</string><key>verticesUV</key><string>0 0</string>"
                "<key>triangles</key><string>0 1 5 -1</string>")
    seed("sprite_sheet", "format-3-bad-mesh", b"\x00" + frames_plist(bad, "<key>format</key><integer>3</integer>").encode())
    nine = frame("button.9.png", "<key>frame</key><string>{{0,0},{24,24}}</string><key>offset</key><string>{0,0}</string>"
                 "<key>sourceSize</key><string>{24,24}</string>")
    nine_rotated = frame("side.9.png", "<key>frame</key><string>{{0,0},{24,24}}</string><key>offset</key><string>{0,0}</string>"
                         "<key>sourceSize</key><string>{24,24}</string><key>rotated</key><true/>")
    seed("sprite_sheet", "nine-patch-frames", b"\x03" + frames_plist(
        nine + nine_rotated, "<key>format</key><integer>2</integer><key>textureFileName</key><string>nine.png</string>").encode())
    seed("sprite_sheet", "unknown-format", b"\x00" + frames_plist(f1, "<key>format</key><integer>7</integer>").encode())


# Animation lists: the list.

def animation_list():
    v1 = plist("<key>animations</key><dict><key>walk</key><dict><key>frames</key><array><string>a.png</string>"
               "<string>b.png</string><string>missing.png</string></array><key>delay</key><real>0.1</real></dict>"
               "<key>empty</key><dict><key>frames</key><array/><key>delay</key><real>0.1</real></dict>"
               "<key>nodelay</key><dict><key>frames</key><array><string>a.png</string></array></dict></dict>")
    seed("animation_list", "format-1", v1)
    v2 = plist("<key>animations</key><dict><key>jump</key><dict><key>frames</key><array>"
               "<dict><key>spriteframe</key><string>a.png</string><key>delayUnits</key><real>1</real></dict>"
               "<dict><key>spriteframe</key><string>c.png</string><key>delayUnits</key><real>2</real>"
               "<key>notification</key><dict><key>sound</key><string>hop</string></dict></dict></array>"
               "<key>delayPerUnit</key><real>0.2</real><key>loops</key><integer>3</integer>"
               "<key>restoreOriginalFrame</key><true/></dict>"
               "<key>zero</key><dict><key>frames</key><array><dict><key>spriteframe</key><string>b.png</string>"
               "<key>delayUnits</key><real>0</real></dict></array><key>delayPerUnit</key><real>0</real></dict></dict>"
               "<key>properties</key><dict><key>format</key><integer>2</integer><key>spritesheets</key><array>"
               "<string>sheet.plist</string><string>none.plist</string></array></dict>")
    seed("animation_list", "format-2", v2)
    seed("animation_list", "unknown-format", v2.replace("<integer>2</integer>", "<integer>5</integer>"))


# HTTP answers: the header lines.

def http_headers():
    seed("http_headers", "ok", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 12\r\n"
         "Set-Cookie: a=1\r\nset-cookie: b=2\r\n\r\n")
    seed("http_headers", "redirect", "HTTP/1.1 302 Found\r\nLocation: /next\r\n\r\nHTTP/2 404 \r\nX-Reason: gone\r\n\r\n")
    seed("http_headers", "interim-and-folded", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.0 599 Odd Thing\r\n"
         "X-Long: first\r\n  second part\r\n\tthird\r\nBad Name: x\r\n: empty\r\nNoColon\r\n")
    seed("http_headers", "no-reason", "HTTP/1.1 204\nETag: \"abc\"\n")


# Cookie files.

def cookie_file():
    seed("cookie_file", "netscape", "# Netscape HTTP Cookie File\n\n"
         ".example.com\tTRUE\t/\tFALSE\t0\tsession\tabc\n"
         "#HttpOnly_example.org\tFALSE\t/app\tTRUE\t1893456000\ttoken\tx=y;z\r\n"
         "example.net\tTRUE\t/\tFALSE\t0\tempty\n"
         "example.net\tTRUE\t/\tFALSE\t0\tempty\tagain\n"
         "bad\tMAYBE\t/\tFALSE\t0\tn\tv\n"
         "short\tTRUE\t/\n")


# Script packages: [mode][bytes].

def put_size(value):
    if value < 255:
        return bytes([value])
    return b"\xff" + struct.pack("<I", value)


def module_table(modules):
    out = put_size(len(modules))
    for key, chunk in modules:
        out += put_size(len(key)) + key + put_size(len(chunk)) + chunk
    return out


def zipped(entries):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries:
            archive.writestr(name, data)
    return buffer.getvalue()


def script_package():
    table = module_table([(b"Main", b"return 1"), (b"zh.game.scene", b"local a = 2 return a"), (b"x" * 300, b"y" * 300)])
    for mode, name in [(1, "signed"), (0, "unsigned"), (2, "other-key"), (3, "flipped-signature")]:
        seed("script_package", name, bytes([mode]) + table)
    seed("script_package", "signed-zip", bytes([5]) + zipped([("modules", table), ("second", b"ignored")]))
    seed("script_package", "signed-empty-zip", bytes([5]) + zipped([]))
    seed("script_package", "signed-short-table", bytes([1]) + b"\x05\x01k\x01x")
    seed("script_package", "signed-huge-count", bytes([1]) + b"\xff\xff\xff\xff\x7f")
    # The first entry declares 4 GiB: refused before anything is read, past the inflate limit.
    declared = bytearray(zipped([("modules", table)]))
    declared[22:26] = b"\xff\xff\xff\xff"
    central = declared.find(b"PK\x01\x02")
    declared[central + 24:central + 28] = b"\xff\xff\xff\xff"
    seed("script_package", "signed-zip-declares-4gib", bytes([5]) + bytes(declared))


# Debug console: what one client sends.

def console_commands():
    seed("console_commands", "help", "help\n")
    seed("console_commands", "commands", "version\nfps on\nfps off\ndebugmsg\ndebugmsg on\nconfig\ntexture\n"
         "fileutils\nprojection\nresolution\nscenegraph\nallocator\ndirector -h\ntouch -h\nnothing here\n")
    seed("console_commands", "touch-and-director", "touch tap 10 20\ntouch swipe 1 2 3 4\ndirector pause\n"
         "director resume\nprojection 2d\nresolution 480 320 1\n")
    seed("console_commands", "upload", "upload notes.txt aGVsbG8gd29ybGQ=\nversion\n")
    seed("console_commands", "upload-refused", "upload ../x aGk=\nupload\nuploadx\nupload  \n")
    seed("console_commands", "long-line", "help " + "x" * 700 + "\nexit\n")
    seed("console_commands", "exit-first", "exit\nhelp\n")
    seed("console_commands", "no-line-feed", "debugmsg off")


def main():
    for target in TARGETS:
        for kind in ("seeds", "regressions"):
            shutil.rmtree(os.path.join(ROOT, target, kind), ignore_errors=True)
    char_map()
    bitmap_label()
    sprite_sheet()
    animation_list()
    http_headers()
    cookie_file()
    script_package()
    console_commands()


if __name__ == "__main__":
    main()
