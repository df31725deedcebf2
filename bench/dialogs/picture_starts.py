#!/usr/bin/env python3
"""Small pictures one after another, in each build given side by side:
   bench/dialogs/picture_starts.py BUILD_DIR... (e.g. /work/main/build/test build/test)
1. a 256 x 128 OpenEXR through CPictureDecoder::Decode 20 times in one process, 5 runs
   (bench_picture_decodes; a build without it gets it compiled from this tree's source against
   that build's own libraries, beside that build's decoder): the first decode of each run, and
   the median of the others;
2. a host (hostsim through the build's connection library and studio) replacing its background
   with 20 small Radiance pictures, 5 rounds of pictures not seen before: milliseconds per
   request, median and mean;
3. the honest 16384 x 8192 OpenEXR and Radiance pictures of tests/support/make_pictures.py as an
   image light through bench_picture_paths: seconds and the process's peak memory.
Run it on a quiet machine; the builds take turns, one process at a time."""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from bench_builds import bench_program, print_side_by_side
from hostsim_session import ask, host

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
MAKE = os.path.join(ROOT, "tests", "support", "make_pictures.py")


def decodes_program(build, scratch):
    return bench_program(build, scratch, "bench_picture_decodes", "BenchPictureDecodes.cpp",
                         ["src/pictures/liblumerin_pictures.a", "src/core/liblumerin_core.a"],
                         ["-lOpenImageIO", "-lOpenImageIO_Util", "-lImath-3_1", "-lpthread",
                          "-lrt"])


def small_decodes(build, scratch):
    text = subprocess.run([decodes_program(build, scratch), "20", "5"], check=True,
                          capture_output=True, text=True).stdout
    runs = re.findall(r"first ([\d.]+), then median ([\d.]+)", text)
    return ["%.1f / %.1f" % (float(first), float(median)) for first, median in runs]


def write_radiance(path, level):
    """A 64 x 32 Radiance picture of one grey, flat rgbe scanlines."""
    with open(path, "wb") as out:
        out.write(b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 32 +X 64\n")
        out.write(bytes([level, level, level, 128]) * 64 * 32)


def host_backgrounds(build, pictures):
    process = host(build)
    ask(process, "echo ready", "loaded")
    if ask(process, "init 15 bench 1.0", "init -> ") != "init -> ZARIM_OK":
        sys.exit("the studio of %s did not start" % build)
    rounds = []
    for run in range(5):
        times = []
        for picture in pictures[run * 20:(run + 1) * 20]:
            start = time.perf_counter()
            answer = ask(process, "background " + picture, "background -> ")
            times.append((time.perf_counter() - start) * 1000)
            if answer != "background -> ZARIM_OK":
                sys.exit("%s: %s" % (picture, answer))
        rounds.append("%.0f / %.0f" % (statistics.median(times), statistics.mean(times)))
    ask(process, "exit", "exit -> ")
    process.stdin.close()
    process.wait(timeout=60)
    return rounds


def huge_light(build, picture, light, output):
    text = subprocess.run([os.path.join(build, "bench", "dialogs", "bench_picture_paths"),
                           "light", picture, output, light], capture_output=True,
                          text=True).stdout
    found = re.search(r": (taken|refused|no picture).*?, ([\d.]+) s, peak (\d+) MB$", text, re.M)
    return "%s %s s %s MB" % found.groups() if found else "no answer"


def main():
    builds = [os.path.abspath(build) for build in sys.argv[1:]]
    if not builds:
        sys.exit(__doc__)
    scratch = tempfile.mkdtemp(prefix="lumerin-picture-starts-")
    try:
        pictures = []
        for index in range(100):
            pictures.append(os.path.join(scratch, "background%03d.hdr" % index))
            write_radiance(pictures[-1], 40 + 2 * index)
        subprocess.run([sys.executable, MAKE, scratch, "small.exr", "honest.exr", "honest.hdr"],
                       check=True)
        output = os.path.join(scratch, "output")
        os.makedirs(output)
        rows = []
        columns = [small_decodes(build, scratch) for build in builds]
        for run in range(5):
            rows.append(["256x128 EXR decode, run %d: first / median ms" % (run + 1)] +
                        [column[run] for column in columns])
        columns = [host_backgrounds(build, pictures) for build in builds]
        for run in range(5):
            rows.append(["host background x20, round %d: median / mean ms" % (run + 1)] +
                        [column[run] for column in columns])
        for name in ["honest.exr", "honest.hdr"]:
            rows.append(["16384x8192 %s as a light" % name] +
                        [huge_light(build, os.path.join(scratch, name),
                                    os.path.join(scratch, "small.exr"), output)
                         for build in builds])
        print_side_by_side(rows, builds, 26)
    finally:
        shutil.rmtree(scratch)
    return 0


if __name__ == "__main__":
    sys.exit(main())
