#!/usr/bin/env python3
"""Big pictures through the decoder on 1, 4 and 8 processors, in each build given side by side,
beside OpenEXR's own threaded reading into halves:
   bench/dialogs/picture_cores.py [--runs N] BUILD_DIR...
(e.g. /work/main/build/test build/test).
The pictures: the noisy 16384 x 8192 half RGB OpenEXR of picture_speed.py compressed ZIP, PIZ and
DWAA, and the honest Radiance picture of tests/support/make_pictures.py. Each run is a program
of its own started on the first 1, 4 or 8 processors this one may use: each build's
tests/pictures/decode_one (as RGBA, the whole process) at the default limits and with the
processor-time limit off (3600 s), and for the OpenEXR files bench_exr_halves of the last build
given (OpenEXR's own pool, as many threads as the processors), N runs each (1 by default) taking
turns. Printed for each: the median seconds, processor seconds, and where the processor time
goes: in user space (decompression, conversion, copies) and in the kernel (page faults, the
shared memory's pages), with the page faults; and each build's seconds on all processors over
its seconds on one, each row as soon as it is measured. The load average is printed beside
each picture: other work on the machine counts in every figure."""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from bench_builds import runs_and_builds
from picture_speed import MAKE

LIMIT_OFF = "3600"


def noisy_exr(path, compression):
    corners = "topleft=0.05,0.1,0.2:topright=2,0.5,0.1:bottomleft=0.3,3,0.6:bottomright=4,2,1"
    subprocess.run(["oiiotool", "--pattern", "fill:" + corners, "16384x8192", "3",
                    "--noise:type=gaussian:stddev=0.2:seed=7", "-d", "half",
                    "--compression", compression, "-o", path], check=True)


def default_megabytes():
    """The decoder's default memory limit: room for the largest picture and a 1 GB image cache,
    within half the machine's memory."""
    half = os.sysconf("SC_PHYS_PAGES") * os.sysconf("SC_PAGE_SIZE") // 2 >> 20
    return max(1024, min(2560 + 1024, half))


def run_on(processors, command, answer):
    """Seconds, user and kernel processor seconds and page faults of command (and every process
    it waited for) run on the first processors processors."""
    chosen = set(sorted(os.sched_getaffinity(0))[:processors])
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    text = subprocess.run(command, capture_output=True, text=True,
                          preexec_fn=lambda: os.sched_setaffinity(0, chosen)).stdout
    taken = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if answer not in text:
        sys.exit("%s: %s" % (" ".join(command), text.strip()[:200]))
    return (taken, after.ru_utime - before.ru_utime, after.ru_stime - before.ru_stime,
            (after.ru_minflt - before.ru_minflt) + (after.ru_majflt - before.ru_majflt))


def cell(figures, one=None):
    seconds, user, kernel, faults = figures
    text = "%.2f s, cpu %.2f (user %.2f, sys %.2f), %.1fk faults" % (
        seconds, user + kernel, user, kernel, faults / 1000.0)
    return text + (" %.2fx" % (seconds / one) if one else "")


# Widths of the label column and of each build's column.
LABEL = 34
CELL = 72


def show(row):
    """One row of the table, printed at once: a partial run still shows its figures."""
    print("%-*s  %s" % (LABEL, row[0], "  ".join("%-*s" % (CELL, text) for text in row[1:])),
          flush=True)


def main():
    runs, builds = runs_and_builds(__doc__, 1)
    floor = os.path.join(builds[-1], "bench", "dialogs", "bench_exr_halves")
    counts = [count for count in (1, 4, 8) if count <= len(os.sched_getaffinity(0))]
    scratch = tempfile.mkdtemp(prefix="lumerin-picture-cores-")
    try:
        pictures = []
        for compression in ("zip", "piz", "dwaa"):
            path = os.path.join(scratch, "noisy-%s.exr" % compression)
            noisy_exr(path, compression)
            pictures.append(path)
        subprocess.run([sys.executable, MAKE, scratch, "honest.hdr"], check=True)
        pictures.append(os.path.join(scratch, "honest.hdr"))
        show([""] + [build[-CELL:] for build in builds])
        show([""] + ["seconds, processor seconds, faults (x its time on 1)"] * len(builds))
        for picture in pictures:
            commands = []
            if picture.endswith(".exr"):
                commands.append(("OpenEXR halves", [floor, picture], "read "))
            for limit, seconds in (("default limit", None), ("limit off", LIMIT_OFF)):
                for build in builds:
                    command = [os.path.join(build, "tests", "pictures", "decode_one"), picture]
                    if seconds:
                        command += [str(default_megabytes()), seconds]
                    commands.append(((limit, build), command, "decoded"))
            name = os.path.basename(picture)
            show(["%s (load %.1f)" % (name, os.getloadavg()[0])] + [""] * len(builds))
            figures = {}
            for processors in counts:
                times = {label: [] for label, _, _ in commands}
                for _ in range(runs):
                    for label, command, answer in commands:
                        times[label].append(run_on(processors, command, answer))
                for label, values in times.items():
                    figures[(label, processors)] = tuple(
                        statistics.median(v[i] for v in values) for i in range(4))
                if picture.endswith(".exr"):
                    floor_cell = cell(figures[("OpenEXR halves", processors)])
                    show(["  %d processors: OpenEXR halves" % processors] +
                         [floor_cell] * len(builds))
                for limit in ("default limit", "limit off"):
                    show(["  %d processors: %s" % (processors, limit)] +
                         [cell(figures[((limit, build), processors)],
                               figures[((limit, build), counts[0])][0]
                               if processors != counts[0] else None)
                          for build in builds])
    finally:
        shutil.rmtree(scratch)
    return 0


if __name__ == "__main__":
    sys.exit(main())
