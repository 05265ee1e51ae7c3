#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora (fuzz/corpus/<name>/). Run it after
changing a seed; the files it writes are committed. Every seed is made here
from scratch, small, and reaches a different path of its parser."""
import gzip
import io
import os
import struct
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


TEXT = b"kite fuzz seed: " + bytes(range(32, 127)) * 3


def base64_seeds():
    write("base64", "group", "TWFu")
    write("base64", "fill-one", "TWE=")
    write("base64", "fill-two", "TQ==")
    write("base64", "lines", "SGVsbG8s\r\nIHdvcmxk\nIQ==\n")
    write("base64", "noise", " T W*F u /+/+ ")
    write("base64", "one-pending", "TWFuT=")
    write("base64", "no-fill", "Zm9vYmFyYg")


def utf8_seeds():
    write("utf8", "mixed", "plain, caf\u00e9, \u4e2d\u6587, \U0001F600 smile".encode("utf-8"))
    write("utf8", "bom", "\ufeffhi".encode("utf-8"))
    write("utf8", "zero", b"before\x00after")
    write("utf8", "ill-formed", b"ok \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xe2\x82")
    write("utf8", "utf16", "wide \U0001F600".encode("utf-16-le"))


def ktz(signature, kind, version, declared, body):
    return signature + struct.pack(">HHIi", kind, version, 0, declared) + body


def inflate_seeds():
    write("inflate", "zlib", zlib.compress(TEXT))
    write("inflate", "zlib-empty", zlib.compress(b""))
    write("inflate", "gzip", gzip.compress(TEXT, mtime=0))
    # gzip header with a name, a comment and a header CRC.
    body = zlib.compressobj(9, zlib.DEFLATED, -15)
    raw = body.compress(TEXT) + body.flush()
    header = b"\x1f\x8b\x08\x1e" + b"\x00" * 4 + b"\x00\x03" + b"\x04\x00abcd" + b"n.png\x00" + b"c\x00"
    header += struct.pack("<H", zlib.crc32(header) & 0xFFFF)
    write("inflate", "gzip-fields", header + raw + struct.pack("<II", zlib.crc32(TEXT), len(TEXT)))
    stored = zlib.compressobj(0)
    write("inflate", "zlib-stored", stored.compress(TEXT[:40]) + stored.flush())
    write("inflate", "ktz", ktz(b"KTZ!", 0, 2, len(TEXT), zlib.compress(TEXT)))
    write("inflate", "ktz-enciphered", ktz(b"KTZp", 0, 2, len(TEXT), zlib.compress(TEXT)))
    write("inflate", "zlib-dictionary", bytes([0x78, 0xBB, 0, 0, 0, 1, 0x03, 0x00]))


PLIST_HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n'
              '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
              '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n')


def plist_seeds():
    write("plist", "every-kind", PLIST_HEAD + """<plist version="1.0">
<dict>
  <key>name</key><string>hero &amp; co</string>
  <key>count</key><integer>-42</integer>
  <key>hex</key><integer>0x7fffffff</integer>
  <key>scale</key><real>0.5e1</real>
  <key>nan</key><real>nan</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>when</key><date>2020-01-01T00:00:00Z</date>
  <key>blob</key><data>AAEC</data>
  <key>list</key><array><string>a</string><integer>1</integer><array/></array>
  <key>inner</key><dict><key>x</key><real>-infinity</real></dict>
</dict>
</plist>
""")
    write("plist", "array-root", "<plist><array><dict/><string>&#13;</string><real>1e308</real></array></plist>")
    write("plist", "bare-dict", "<dict><key>k</key><!-- c --><string>a<![CDATA[<b>]]>c</string><key>lonely</key></dict>")
    write("plist", "frames", PLIST_HEAD + """<plist version="1.0"><dict>
<key>frames</key><dict>
<key>walk_01.png</key><dict><key>frame</key><string>{{2,2},{32,48}}</string>
<key>rotated</key><false/><key>offset</key><string>{0,0}</string></dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>2</integer>
<key>textureFileName</key><string>hero.png</string></dict>
</dict></plist>
""")
    write("plist", "malformed", "<plist><dict><key>a</key><string>b</dict></plist>")


def fnt_text(line_end="\n", page_line='page id=0 file="digits.png"'):
    lines = [
        'info face="Seed" size=16 bold=0 italic=0 padding=1,2,3,4 spacing=1,1',
        "common lineHeight=16 base=12 scaleW=64 scaleH=32 pages=1 packed=0",
        page_line,
        "chars count=3",
        "char id=65   x=0  y=0  width=8  height=12 xoffset=0 yoffset=2 xadvance=9  page=0 chnl=15",
        "char id=86   x=8  y=0  width=8  height=12 xoffset=-1 yoffset=2 xadvance=9 page=0 chnl=15",
        "char id=32   x=16 y=0  width=0  height=0  xoffset=0 yoffset=0 xadvance=5  page=0 chnl=15",
        "kernings count=1",
        "kerning first=65  second=86  amount=-2",
    ]
    return line_end.join(lines) + line_end


def fnt_block(kind, data):
    return bytes([kind]) + struct.pack("<I", len(data)) + data


def fnt_binary():
    info = bytes(7) + bytes([1, 2, 3, 4]) + bytes(3) + b"Seed\x00"
    common = struct.pack("<HHHHH", 16, 12, 64, 32, 1) + bytes(5)
    chars = b"".join(struct.pack("<IHHHHhhhBB", cid, x, 0, w, 12, 0, 2, adv, 0, 15)
                     for cid, x, w, adv in ((65, 0, 8, 9), (86, 8, 8, 9), (32, 16, 0, 5)))
    kerning = struct.pack("<IIh", 65, 86, -2)
    return (b"BMF\x03" + fnt_block(1, info) + fnt_block(2, common) + fnt_block(3, b"digits.png\x00")
            + fnt_block(4, chars) + fnt_block(5, kerning))


def fnt_seeds():
    write("fnt", "text", fnt_text())
    write("fnt", "text-crlf", fnt_text("\r\n"))
    write("fnt", "page-without-quotes", fnt_text(page_line="page id=0 file=digits.png"))
    write("fnt", "binary", fnt_binary())
    write("fnt", "binary-block-past-end", fnt_binary()[:-3])
    write("fnt", "binary-header-only", b"BMF\x03")


def charmap_seeds():
    write("charmap", "digits", PLIST_HEAD + """<plist version="1.0"><dict>
<key>version</key><integer>1</integer>
<key>textureFilename</key><string>digits.png</string>
<key>itemWidth</key><integer>16</integer>
<key>itemHeight</key><integer>32</integer>
<key>firstChar</key><integer>48</integer>
</dict></plist>
""")
    write("charmap", "missing-keys", PLIST_HEAD + "<plist><dict><key>itemWidth</key><string>wide</string></dict></plist>")
    write("charmap", "not-a-plist", "textureFilename=digits.png")


def tiny_ttf(with_kerning=True):
    """A TrueType font made here: .notdef, space, A (a triangle), V (the
    triangle upside down) and g (a square with a hole), 1000 units a em."""
    def glyph(contours):
        if not contours:
            return b""
        xs = [x for c in contours for x, _ in c]
        ys = [y for c in contours for _, y in c]
        out = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
        end = -1
        for c in contours:
            end += len(c)
            out += struct.pack(">H", end)
        out += struct.pack(">H", 0)  # no instructions
        points = [p for c in contours for p in c]
        out += bytes([0x01] * len(points))  # on curve, 16-bit deltas
        px = py = 0
        dx = b""
        dy = b""
        for x, y in points:
            dx += struct.pack(">h", x - px)
            dy += struct.pack(">h", y - py)
            px, py = x, y
        out += dx + dy
        if len(out) % 2:
            out += b"\x00"
        return out

    glyphs = [
        glyph([]),                                             # .notdef
        glyph([]),                                             # space
        glyph([[(50, 0), (350, 700), (650, 0)]]),              # A
        glyph([[(50, 700), (650, 700), (350, 0)]]),            # V
        glyph([[(100, -200), (100, 500), (500, 500), (500, -200)],
               [(200, -100), (400, -100), (400, 400), (200, 400)]]),  # g
    ]
    advances = [500, 300, 700, 700, 600]
    chars = {0x20: 1, 0x41: 2, 0x56: 3, 0x67: 4}

    glyf = b"".join(glyphs)
    offsets = [0]
    for g in glyphs:
        offsets.append(offsets[-1] + len(g))
    loca = b"".join(struct.pack(">H", o // 2) for o in offsets)
    head = struct.pack(">IIIIHH", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, 1000)
    head += bytes(16) + struct.pack(">hhhhHHhhh", 50, -200, 650, 700, 0, 8, 2, 0, 0)
    hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, 700, 0, 0, 650, 1, 0, 0,
                       0, 0, 0, 0, 0, len(glyphs))
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, len(glyphs), 8, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0)
    hmtx = b"".join(struct.pack(">Hh", a, 0) for a in advances)
    codes = sorted(chars)
    ends = codes + [0xFFFF]
    segs = len(ends)
    deltas = [(chars[c] - c) & 0xFFFF for c in codes] + [1]
    sub = struct.pack(">HHHHHHH", 4, 0, 0, segs * 2, 2 * (2 ** (segs.bit_length() - 1)),
                      segs.bit_length() - 1, 2 * segs - 2 * (2 ** (segs.bit_length() - 1)))
    sub += b"".join(struct.pack(">H", e) for e in ends) + b"\x00\x00"
    sub += b"".join(struct.pack(">H", s) for s in ends)
    sub += b"".join(struct.pack(">H", d) for d in deltas)
    sub += bytes(2 * segs)
    sub = sub[:2] + struct.pack(">H", len(sub)) + sub[4:]
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub
    tables = {b"cmap": cmap, b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx,
              b"loca": loca, b"maxp": maxp}
    if with_kerning:
        pairs = [(2, 3, -80), (3, 2, -60)]
        kern_sub = struct.pack(">HHHHHHH", 0, 14 + 6 * len(pairs), 0x0001, len(pairs), 12, 1, 0)
        kern_sub += b"".join(struct.pack(">HHh", l, r, v) for l, r, v in pairs)
        tables[b"kern"] = struct.pack(">HH", 0, 1) + kern_sub
    tags = sorted(tables)
    out = struct.pack(">IHHHH", 0x00010000, len(tags), 16 * 4, 2, len(tags) * 16 - 64)
    offset = 12 + 16 * len(tags)
    body = b""
    for tag in tags:
        data = tables[tag]
        out += tag + struct.pack(">III", 0, offset + len(body), len(data))
        body += data + bytes((4 - len(data) % 4) % 4)
    return out + body


def outlinefont_seeds():
    # First byte: 0 plain, 1 outlined, 2 distance field; the font follows.
    font = tiny_ttf()
    write("outlinefont", "plain", b"\x00" + font)
    write("outlinefont", "outlined", b"\x01" + font)
    write("outlinefont", "distance-field", b"\x02" + font)
    write("outlinefont", "no-kerning", b"\x00" + tiny_ttf(with_kerning=False))
    write("outlinefont", "truncated", b"\x01" + font[:len(font) * 2 // 3])


def settings_seeds():
    # First byte: 0 = the store's file, 1 = the older XML file, 2 = both.
    store = ("<plist><dict><key>values</key><dict>"
             "<key>level</key><integer>3</integer><key>sound</key><true/>"
             "<key>name</key><string>ann</string></dict>"
             "<key>legacyKeysTaken</key><array><string>key</string></array></dict></plist>")
    legacy = ('<?xml version="1.0" encoding="utf-8"?>\n<userDefaultRoot>'
              "<key>value</key><name>bob</name><level>12</level><sound>true</sound><empty/>"
              "</userDefaultRoot>")
    write("settings", "store", b"\x00" + store.encode())
    write("settings", "legacy", b"\x01" + legacy.encode())
    write("settings", "both", b"\x02" + legacy.encode())
    write("settings", "store-damaged", b"\x00<plist><dict><key>values</key><array/></dict></plist>")
    write("settings", "legacy-empty-root", b"\x01<userDefaultRoot/>")
    write("settings", "previous-copy", b"\x03" + store.encode())
    write("settings", "store-not-utf8", b"\x00<plist><dict><key>values</key><dict><key>k\xc3\x28</key>"
          b"<integer>1</integer><key>s</key><string>\xff</string></dict></dict></plist>")
    # Well-formed, but holding what the store never writes: damaged.
    write("settings", "store-flipped-tag", b"\x00" + store.replace("<true/>", "<trud/>").encode())
    # A key that a reference to NUL would cut short to another key.
    write("settings", "store-nul-reference",
          b"\x00" + store.replace("<key>name</key>", "<key>level&#0;x</key><integer>9</integer>"
                                  "<key>name</key>").encode())


def touchscript_seeds():
    write("touchscript", "every-kind", """# a run
0.50 began 1 100 200
0.60 moved 1 110 200   # trailing comment
0.70 ended 1 110 200
0.80 cancelled 2 -5.5 1e3
2.00 keydown 27
2.10 keyup 27
4.00 background
5.00 foreground
9.00 quit
""")
    write("touchscript", "bad-line", "0.1 began 1 2\n")
    write("touchscript", "numbers", "1e-3 began 9223372036854775807 3.4e38 -3.4e38\n0x10 keydown -1\n")
    write("touchscript", "device-input", """0.50 accel 0.1 -0.2 -0.97
0.60 accel -1e300 0 1e-300   # extreme but finite
1.00 controlleradded 3 Retro Pad
1.10 controlleradded 4
2.00 controllerremoved 3
""")


def zip_bytes(entries, zip64=False):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, data, method in entries:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = method
            with z.open(info, "w", force_zip64=zip64) as entry:
                entry.write(data)
    return out.getvalue()


def zip_seeds():
    write("zip", "stored-and-deflated", zip_bytes([
        ("a.txt", TEXT[:20], zipfile.ZIP_STORED),
        ("dir/b.png", TEXT, zipfile.ZIP_DEFLATED),
        ("empty", b"", zipfile.ZIP_STORED),
        ("dir/", b"", zipfile.ZIP_STORED),
    ]))
    # An entry flagged as encrypted (its bytes are not really enciphered).
    data = bytearray(zip_bytes([("secret", TEXT[:16], zipfile.ZIP_STORED)]))
    for signature, offset in ((b"PK\x03\x04", 6), (b"PK\x01\x02", 8)):
        at = data.find(signature)
        data[at + offset] |= 1
    write("zip", "encrypted-flag", bytes(data))
    # Sizes that lie: the central record claims a huge uncompressed size.
    data = bytearray(zip_bytes([("big", TEXT, zipfile.ZIP_DEFLATED)]))
    at = data.find(b"PK\x01\x02")
    data[at + 24:at + 28] = struct.pack("<I", 0x7FFFFFFF)
    write("zip", "lying-size", bytes(data))
    write("zip", "zip64", zip_bytes([("z", TEXT[:30], zipfile.ZIP_DEFLATED)], zip64=True))


def legacysave_seeds():
    good = ("BestScore=1200\nBestWavesSurvived=14\nTotalKills=480\nStageUnlocked1=true\n"
            "MusicUnlocked3=true\nTutorialDone=true\nSavegameWave=4\nSavegameFallingKillsInRow=2\n"
            "SavegameFallingKills=9\nFVEveryWaves=5\nLastPlayedMusicTrack=3\n")
    write("legacysave", "good", good)
    write("legacysave", "windows-breaks", good.replace("\n", "\r\n"))
    write("legacysave", "edge-keys", "xBestScorex=12\nMusicUnlocked10=true\nStageUnlocked7=true\n"
          "StageUnlockedx=true\nTotalKills=99999999999\nTotalKills=-42abc\nno equals\n=5\n"
          "BestScore=1=2\nTotalRisingHeadKills=3")
    write("legacysave", "nul-breaks", b"BestScore=5\x00TotalKills=6\x00\x00TutorialDone=true")
    write("legacysave", "overlong", "a" * 4100 + "BestScore=3\nTotalKills=1\n")


def console_seeds():
    write("console", "reports-and-switches", "".join(line + "\n" for line in [
        "help", "version", "config", "fps", "fps on", "fps off", "projection", "projection 2d",
        "projection 3d", "projection 4d", "resolution", "resolution 480 320 1", "resolution 0 -5 9",
        "scenegraph", "texture", "texture flush", "texture x", "fileutils", "fileutils flush", "fileutils x",
        "debugmsg on", "debugmsg", "debugmsg off", "director help", "director pause", "director resume",
        "director stop", "director start", "director x", "nosuch"]))
    write("console", "touches", "touch tap 10 20\ntouch swipe 0 0 95 63\ntouch swipe 90 60 2 1\n"
          "touch swipe 1 2 3\ntouch help\ntouch tap 1e30 5\ntouch tap 10  20\ntouch poke 1 2\n")
    # The line after "upload" is what the client sends: a name, a blank, Base64.
    write("console", "uploads", "upload\nhello.txt aGVsbG8gd29ybGQ=\nupload\n../evil.txt QUJD\n"
          "upload\nshort QUJDRA\nupload\nnoblank\nexit\n")


def plist_doc(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>' + body + "</dict></plist>\n")


def spritesheet_seeds():
    def key(k):
        return "<key>" + k + "</key>"

    def string(v):
        return "<string>" + v + "</string>"

    def meta(fmt, texture=None):
        body = key("format") + "<integer>%d</integer>" % fmt
        if texture is not None:
            body += key("textureFileName") + string(texture)
        return key("metadata") + "<dict>" + body + "</dict>"

    f0 = (key("a") + "<dict>" + key("x") + "<real>0</real>" + key("y") + "<real>1</real>" + key("width") +
          "<real>2</real>" + key("height") + "<real>3</real>" + key("offsetX") + "<real>0.5</real>" +
          key("offsetY") + "<real>-1</real>" + key("originalWidth") + "<integer>-4</integer>" +
          key("originalHeight") + "<integer>4</integer></dict>")
    f1 = (key("b") + "<dict>" + key("frame") + string("{{0,0},{2,2}}") + key("offset") + string("{1,-1}") +
          key("sourceSize") + string("{3,3}") + "</dict>")
    f2 = (key("c") + "<dict>" + key("frame") + string("{{1,1},{3,2}}") + key("rotated") + "<true/>" +
          key("offset") + string("{0,0}") + key("colorRect") + string("{{0,0},{3,2}}") + key("sourceSize") +
          string("{3,2}") + "</dict>")
    f3 = (key("d") + "<dict>" + key("textureRect") + string("{{0,0},{2,4}}") + key("spriteSize") +
          string("{4,2}") + key("spriteOffset") + string("{0,1}") + key("spriteSourceSize") + string("{4,4}") +
          key("textureRotated") + "<true/>" + key("aliases") + "<array>" + string("d-alias") + string("a") +
          "</array></dict>")
    frames = lambda body: key("frames") + "<dict>" + body + "</dict>"
    write("spritesheet", "format-0-beside", plist_doc(frames(f0)))
    write("spritesheet", "format-1", plist_doc(frames(f1) + meta(1, "sheet.png")))
    write("spritesheet", "format-2-sub", plist_doc(frames(f2) + meta(2, "sub/art.png")))
    write("spritesheet", "format-3-aliases", plist_doc(frames(f3) + meta(3, "sheet.png")))
    write("spritesheet", "texture-outside", plist_doc(frames(f1) + meta(2, "../outside.png")))
    write("spritesheet", "texture-passwd", plist_doc(frames(f1) + meta(2, "../../../../etc/passwd")))
    write("spritesheet", "texture-sub-up", plist_doc(frames(f2) + meta(2, "sub/../sheet.png")))
    write("spritesheet", "texture-link-out", plist_doc(frames(f1) + meta(2, "link.png")))
    write("spritesheet", "format-unknown", plist_doc(frames(f1) + meta(4, "sheet.png")))
    write("spritesheet", "geometry-texts", "{{1,2},{3,4}}\n{5,6}\n{{1e39,-0},{nan,4\n{,}\n")


def gamesettings_seeds():
    def store(values):
        body = ""
        for k, v in values:
            if isinstance(v, bool):
                body += "<key>%s</key><%s/>" % (k, "true" if v else "false")
            elif isinstance(v, int):
                body += "<key>%s</key><integer>%d</integer>" % (k, v)
            else:
                body += "<key>%s</key><string>%s</string>" % (k, v)
        return plist_doc("<key>values</key><dict>" + body + "</dict><key>legacyKeysTaken</key><array/>")

    saved = [("ImportDone", True), ("TutorialDone", True), ("TutorialGrenadeDone", True),
             ("SavegameWave", 5), ("SavegameScore", 4321), ("SavegameStage", 1), ("SavegameLives", 2),
             ("SavegameMaxLives", 4), ("SavegameBullets", 3), ("SavegameMaxBullets", 6),
             ("SavegameGrenades", 1), ("SavegameMaxGrenades", 3), ("SavegameKills", 40),
             ("BestScore", 9000), ("BestWavesSurvived", 12), ("TotalKills", 300), ("StageUnlocked1", True),
             ("ImpSC", "0000000000000000000000000000000000000000"), ("ImpSCS", 3), ("ImpSCM", 10)]
    write("gamesettings", "saved-wave-5", store(saved))
    edited = [("ImportDone", True), ("TutorialDone", True), ("TutorialGrenadeDone", True),
              ("SavegameWave", 2147483647), ("SavegameScore", 2147483647), ("SavegameStage", 9),
              ("SavegameLives", -3), ("SavegameMaxLives", 2147483647), ("SavegameBullets", 2147483647),
              ("SavegameMaxBullets", -2147483648), ("SavegameGrenades", 99), ("SavegameKills", 2147483647),
              ("SavegameFallingKillsInRow", 2147483647), ("BestScore", -1), ("ImpSCS", 99), ("ImpSCM", -1)]
    write("gamesettings", "edited-extremes", store(edited))
    write("gamesettings", "fresh", store([]))
    write("gamesettings", "damaged", store(saved)[:200])


if __name__ == "__main__":
    base64_seeds()
    utf8_seeds()
    inflate_seeds()
    plist_seeds()
    fnt_seeds()
    charmap_seeds()
    outlinefont_seeds()
    settings_seeds()
    touchscript_seeds()
    zip_seeds()
    legacysave_seeds()
    console_seeds()
    spritesheet_seeds()
    gamesettings_seeds()
