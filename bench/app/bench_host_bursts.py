#!/usr/bin/env python3
"""Image backgrounds a host asks for back to back against the same requests spaced out: hostsim
starts BUILD_DIR/bin/Lumerin5 in live mode through the library, shows it, empties its project and
sends each sequence once with no pause and once with SPACING seconds after every request. Printed
for each: the sum of the host's last 646 x 323 live map (every channel but the first pixel's red
and green, as hostsim prints it) of the quick and of the spaced run, and the sum by hand of the
flat pictures that are left (the backgrounds add up, alpha 1; the pictures are written with
oiiotool). Side by side for each build, e.g. /work/main/build/test build/test.
    bench/app/bench_host_bursts.py [--spacing S] BUILD_DIR..."""
import argparse
import os
import select
import subprocess
import sys
import tempfile
import time

from benchstudio import private_studio_env, start_hostsim

PICTURES = {"A": (0.5, 0.02, 0.02), "B": (0.02, 0.4, 0.02), "C": (0.02, 0.02, 0.3)}
SEQUENCES = [
    ("three backgrounds", ["background A", "background B", "background C"], "ABC"),
    ("five backgrounds", ["background A", "background B", "background C", "background A",
                          "background B"], "ABCAB"),
    ("new gradient project between", ["background A", "background B", "new 1",
                                      "background C", "background A", "background B"], "CAB"),
    ("new image project between", ["background A", "background B", "new 2 C", "background A",
                                   "background B"], "CAB"),
]
MARK = "cb LiveUpdateRaw 646 323 sum "
# No new map for this long after the last request: the studio has drawn what it will.
QUIET_SECONDS = 8.0


def hand_sum(left):
    red = sum(PICTURES[p][0] for p in left)
    green = sum(PICTURES[p][1] for p in left)
    blue = sum(PICTURES[p][2] for p in left)
    return 646.0 * 323.0 * (red + green + blue + 1.0) - (red + green)


def write_pictures(folder):
    paths = {}
    for name, colour in PICTURES.items():
        path = os.path.join(folder, name + ".exr")
        subprocess.run(["oiiotool", "--pattern", "constant:color=%g,%g,%g" % colour, "16x8", "3",
                        "-d", "float", "-o", path], check=True)
        paths[name] = path
    return paths


class Host:
    def __init__(self, build, folder):
        self.host = start_hostsim(build, private_studio_env(folder))
        self.buffer = b""
        self.lines = []

    def send(self, line):
        self.host.stdin.write(line.encode() + b"\n")
        self.host.stdin.flush()

    def read(self, seconds):
        """Reads what comes within seconds; False when nothing came."""
        if not select.select([self.host.stdout], [], [], seconds)[0]:
            return False
        chunk = os.read(self.host.stdout.fileno(), 65536)
        if not chunk:
            return False
        self.buffer += chunk
        *done, self.buffer = self.buffer.split(b"\n")
        self.lines += [line.decode(errors="replace") for line in done]
        return True

    def answer(self, command, seconds=60):
        start = len(self.lines)
        end = time.monotonic() + seconds
        mark = command.split()[0] + " -> "
        while time.monotonic() < end:
            for line in self.lines[start:]:
                if line.startswith(mark):
                    return line
            self.read(0.2)
        sys.exit("no answer to " + command)

    def last_map_after(self, start):
        """The sum of the last map after line start once no map came for QUIET_SECONDS."""
        quiet_from = time.monotonic()
        seen = len(self.lines)
        while time.monotonic() - quiet_from < QUIET_SECONDS:
            self.read(0.2)
            maps = [l for l in self.lines[seen:] if l.startswith(MARK)]
            if maps:
                quiet_from = time.monotonic()
            seen = len(self.lines)
        sums = [float(l[len(MARK):]) for l in self.lines[start:] if l.startswith(MARK)]
        return sums[-1] if sums else float("nan")


def run(build, requests, paths, spacing):
    with tempfile.TemporaryDirectory() as folder:
        host = Host(build, folder)
        host.send("init 15 bench 1.0")
        if host.answer("init") != "init -> ZARIM_OK":
            sys.exit("no handshake with " + build)
        for command in ("callbacks", "show", "new 0"):
            host.send(command)
            host.answer(command)
        host.last_map_after(len(host.lines))
        start = len(host.lines)
        for request in requests:
            for name, path in paths.items():
                request = request.replace(" " + name, " " + path)
            host.send(request)
            host.answer(request)
            if spacing:
                time.sleep(spacing)
        result = host.last_map_after(start)
        host.send("exit")
        host.answer("exit")
        host.send("quit")
        host.host.wait(60)
        return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--spacing", type=float, default=4.0)
    parser.add_argument("builds", nargs="+")
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory() as pictures:
        paths = write_pictures(pictures)
        for build in arguments.builds:
            print(build)
            print("  %-32s %12s %12s %12s" % ("sequence", "quick", "spaced", "by hand"))
            for name, requests, left in SEQUENCES:
                quick = run(build, requests, paths, 0.0)
                spaced = run(build, requests, paths, arguments.spacing)
                print("  %-32s %12.0f %12.0f %12.0f" % (name, quick, spaced, hand_sum(left)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
