#!/usr/bin/env python3
"""Compares the web run with the native one for scripts/test-web.

web-compare.py WORK: WORK holds native.json, native.png, native.status and
web.json (the page's report: exit, dump, screenshot as base64). Exit 0 when
the exit, the screenshot's pixels, the text lines and the variables agree.
"""
import base64
import json
import struct
import sys
import zlib

work = sys.argv[1]


def pixels(png):
    """(width, height, rows) of an 8-bit RGB or RGBA PNG, rows unfiltered."""
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, head = 8, b"", None
    while at < len(png):
        size, kind = struct.unpack(">I4s", png[at:at + 8])
        data = png[at + 8:at + 8 + size]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", data)
        elif kind == b"IDAT":
            idat += data
        at += 12 + size
    width, height, depth, colour = head[:4]
    if depth != 8 or colour not in (2, 6):
        raise ValueError("PNG of depth %d, colour type %d" % (depth, colour))
    bpp = 3 if colour == 2 else 4
    raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b, c = prev[x], prev[x - bpp] if x >= bpp else 0
            if f == 1: line[x] = (line[x] + a) & 255
            elif f == 2: line[x] = (line[x] + b) & 255
            elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line if bpp == 3 else b"".join(line[i:i + 3] for i in range(0, stride, 4))))
        prev = line
    return width, height, rows


native = json.load(open(work + "/native.json"))
report = json.load(open(work + "/web.json"))
web = json.loads(report["dump"]) if report.get("dump") else None
faults = []
native_status = int(open(work + "/native.status").read())
if report.get("exit") != native_status:
    faults.append("exit status: native %d, web %s" % (native_status, report.get("exit")))
if web is None:
    faults.append("the page made no dump")
else:
    for key in ("exit", "error", "lines", "text", "numeric", "string"):
        if native.get(key) != web.get(key):
            faults.append("dump %s differs:\n  native %s\n  web    %s" % (key, json.dumps(native.get(key))[:400],
                                                                       json.dumps(web.get(key))[:400]))
if not report.get("screenshot"):
    faults.append("the page made no screenshot")
else:
    shot = base64.b64decode(report["screenshot"])
    open(work + "/web.png", "wb").write(shot)
    nw, nh, nrows = pixels(open(work + "/native.png", "rb").read())
    ww, wh, wrows = pixels(shot)
    if (nw, nh) != (ww, wh):
        faults.append("screenshot size: native %dx%d, web %dx%d" % (nw, nh, ww, wh))
    else:
        differing = [y for y in range(nh) if nrows[y] != wrows[y]]
        if differing:
            faults.append("screenshot: %d of %d rows differ, the first %d" % (len(differing), nh, differing[0]))
if faults:
    print("test-web: the web run differs from the native one:\n" + "\n".join(faults), file=sys.stderr)
    sys.exit(1)
print("test-web: the web run matches the native one (%d text lines, exit %s, %dx%d screenshot)"
      % (len(native.get("lines", [])), native.get("exit"), nw, nh))
