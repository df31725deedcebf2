#!/usr/bin/env python3
"""A 16384 x 8192 picture chosen for an image light, in each build given side by side:
   bench/dialogs/picture_stall.py [--runs N] BUILD_DIR... (e.g. /work/main/build/test build/test)
The honest OpenEXR and Radiance pictures of tests/support/make_pictures.py through
bench_picture_stall (a build without it gets it compiled from this tree's source against that
build's own libraries, beside that build's decoder), N runs each (3 by default): the decode's own time, the
choosing thread's longest stall, the part of it after the wait the busy cursor shows, and when a
render thread's first shade came back. Run it on a quiet machine; one process at a time."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from bench_builds import bench_program, print_side_by_side, runs_and_builds

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
MAKE = os.path.join(ROOT, "tests", "support", "make_pictures.py")


def stall_program(build, scratch):
    ocio = subprocess.run(["pkg-config", "--cflags", "--libs", "OpenColorIO"], check=True,
                          capture_output=True, text=True).stdout.split()
    return bench_program(build, scratch, "bench_picture_stall", "BenchPictureStall.cpp",
                         ["src/scene/shading/liblumerin_scene_shading.a",
                          "src/pictures/liblumerin_pictures.a", "src/core/liblumerin_core.a"],
                         ocio + ["-lOpenImageIO", "-lOpenImageIO_Util", "-lOpenEXR-3_1",
                                 "-lImath-3_1", "-lIex-3_1", "-lz", "-lpthread", "-lrt"])


def runs(program, picture, count):
    text = subprocess.run([program, picture, str(count)], capture_output=True, text=True).stdout
    found = re.findall(r"decode ([\d.]+) s, stall ([\d.]+) s, after the wait ([\d.]+) s, "
                       r"first shade ([\d.]+) s", text)
    return ["%s / %s / %s / %s" % run for run in found] or [text.strip()[:40] or "no answer"]


def main():
    count, builds = runs_and_builds(__doc__, 3)
    scratch = tempfile.mkdtemp(prefix="lumerin-picture-stall-")
    try:
        subprocess.run([sys.executable, MAKE, scratch, "honest.exr", "honest.hdr"], check=True)
        programs = [stall_program(build, scratch) for build in builds]
        rows = []
        for name in ["honest.exr", "honest.hdr"]:
            columns = [runs(program, os.path.join(scratch, name), count) for program in programs]
            for run in range(max(len(column) for column in columns)):
                rows.append(["16384x8192 %s, run %d" % (name, run + 1)] +
                            [column[run] if run < len(column) else "-" for column in columns])
        print_side_by_side(rows, builds, 30, ("seconds:", "decode / stall / after / shade"))
    finally:
        shutil.rmtree(scratch)
    return 0


if __name__ == "__main__":
    sys.exit(main())
