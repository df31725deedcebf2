#!/usr/bin/env python3
"""Letting a picture go, in each build given side by side:
   bench/scene/picture_drop.py [--load N] BUILD_DIR... (e.g. /work/main/build/test build/test)
1. bench_picture_drop of the last build: the dropping thread's time with a 1 GB heap half freed,
   beside the same drop with a trim of the whole heap on that thread;
2. a host (hostsim through each build's connection library and studio) replacing its background
   with 20 small Radiance pictures, 5 rounds, while N processes keep the processors busy
   (default 0): milliseconds per request, median and mean."""
import multiprocessing
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dialogs"))
from bench_builds import print_side_by_side  # noqa: E402
from picture_starts import host_backgrounds, write_radiance  # noqa: E402


def busy():
    while True:
        pass


def main():
    arguments = sys.argv[1:]
    load = 0
    if arguments[:1] == ["--load"]:
        load = int(arguments[1])
        arguments = arguments[2:]
    builds = [os.path.abspath(build) for build in arguments]
    if not builds:
        sys.exit(__doc__)
    drop = os.path.join(builds[-1], "bench", "scene", "bench_picture_drop")
    print(subprocess.run([drop, "5"], check=True, capture_output=True, text=True).stdout)
    scratch = tempfile.mkdtemp(prefix="lumerin-picture-drop-")
    workers = [multiprocessing.Process(target=busy, daemon=True) for _ in range(load)]
    try:
        pictures = []
        for index in range(100):
            pictures.append(os.path.join(scratch, "background%03d.hdr" % index))
            write_radiance(pictures[-1], 40 + 2 * index)
        for worker in workers:
            worker.start()
        columns = [host_backgrounds(build, pictures) for build in builds]
        rows = [["host background x20 at load %d, round %d: median / mean ms" % (load, run + 1)] +
                [column[run] for column in columns] for run in range(5)]
        print_side_by_side(rows, builds, 26)
    finally:
        for worker in workers:
            worker.terminate()
        shutil.rmtree(scratch)
    return 0


if __name__ == "__main__":
    sys.exit(main())
