#!/usr/bin/env python3
"""Checks the web runs of the save test's game for scripts/test-web.

web-check-saves.py DRIVE SAVES: DRIVE holds the page's results (exit, dump,
screenshot and audio as base64) of the runs first, loaded, cleared and
imported; SAVES is the exported save folder. Exit 0 when the first run
played its MIDI at the song's pitch and saved, the reload and the import
loaded that save (the same page, variables and picture), the export holds
it, and the run with the storage cleared found none.
"""
import base64
import json
import math
import struct
import sys
import tarfile

drive, saves = sys.argv[1], sys.argv[2]
FIRST, SECOND = "一ページ目です。", "二ページ目です。"
faults = []


def result(name):
    report = json.load(open("%s/%s.json" % (drive, name)))
    report["dump"] = json.loads(report["dump"]) if report.get("dump") else {}
    return report


def expect(name, report, exit_name, lines):
    dump = report["dump"]
    if dump.get("exit") != exit_name or dump.get("text") != lines:
        faults.append("%s: exit %s, text %s; expected exit %s, text %s"
                      % (name, dump.get("exit"), json.dumps(dump.get("text"), ensure_ascii=False), exit_name,
                         json.dumps(lines, ensure_ascii=False)))


def wav(data):
    """(rate, left channel samples) of a 16-bit stereo WAV file."""
    at, rate = 12, 0
    while at + 8 <= len(data):
        kind, size = struct.unpack("<4sI", data[at:at + 8])
        if kind == b"fmt ":
            rate = struct.unpack("<I", data[at + 12:at + 16])[0]
        elif kind == b"data":
            body = data[at + 8:at + 8 + size]
            return rate, struct.unpack("<%dh" % (len(body) // 2), body[:len(body) // 2 * 2])[::2]
        at += 8 + size + (size & 1)
    raise ValueError("no sound data")


def peak(samples, rate, low, high):
    """The loudest frequency from low to high Hz (1 Hz steps), and the RMS."""
    if not samples:
        return 0, 0.0
    best, best_power = 0, -1.0
    for f in range(low, high + 1):
        k = 2 * math.cos(2 * math.pi * f / rate)
        s1 = s2 = 0.0
        for x in samples:
            s1, s2 = x + k * s1 - s2, s1
        power = s1 * s1 + s2 * s2 - k * s1 * s2
        if power > best_power:
            best, best_power = f, power
    return best, math.sqrt(sum(x * x for x in samples) / len(samples))


first, loaded, cleared, imported = (result(n) for n in ("first", "loaded", "cleared", "imported"))
expect("the first run", first, "end", [FIRST, SECOND])
expect("the run after the reload", loaded, "end", [SECOND])
expect("the run with the storage cleared", cleared, "timeout", [FIRST])
expect("the run after the import", imported, "end", [SECOND])
for name, report in (("the reload", loaded), ("the import", imported)):
    if report["dump"].get("numeric") != first["dump"].get("numeric"):
        faults.append("%s: variables %s, saved %s" % (name, report["dump"].get("numeric"),
                                                       first["dump"].get("numeric")))
    if not report.get("screenshot") or report["screenshot"] != first.get("screenshot"):
        faults.append("%s: the picture is not the one saved" % name)

# The song: A4 (440 Hz) on a piano for 400 ms of every 500, from where the
# music starts (when the engine is up).
if not first.get("audio"):
    faults.append("the first run wrote no sound")
else:
    rate, left = wav(base64.b64decode(first["audio"]))
    start = next((i for i, x in enumerate(left) if abs(x) > 100), len(left))
    frequency, rms = peak(left[start + rate // 20:start + rate * 3 // 20], rate, 300, 600)
    if rms < 300 or abs(frequency - 440) > 3:
        faults.append("the MIDI music: %d Hz at RMS %.0f; expected 440 Hz, heard" % (frequency, rms))
    else:
        print("test-web: the MIDI music sounds at %d Hz (RMS %.0f)" % (frequency, rms))

try:
    with tarfile.open(saves) as t:
        names = t.getnames()
    if not any(n.endswith("/save1.dat") for n in names):
        faults.append("the exported save folder has no save1.dat: %s" % names)
except (OSError, tarfile.TarError) as e:
    faults.append("the exported save folder: %s" % e)

if faults:
    print("test-web: the save test failed:\n  " + "\n  ".join(faults), file=sys.stderr)
    sys.exit(1)
print("test-web: the save survives a reload, an export and an import (%d files exported)" % len(names))
