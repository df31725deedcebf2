#!/usr/bin/env python3
"""How a 16384 x 8192 OpenEXR picture comes through the decoder on 1, 4 and 8 processors, in each
build given side by side, against the image library's own threaded reading on the same
processors:
   bench/dialogs/picture_processors.py [--runs N] BUILD_DIR...
(e.g. /work/main/build/test build/test).
The picture: the noisy ZIP OpenEXR of picture_speed.py. Each run is a program of its own started
on the first 1, 4 or 8 processors this one may use (sched_setaffinity): each build's
tests/pictures/decode_one (as RGBA, the whole process) and bench_library_read of the last build
given (RGBA floats, as many threads as the processors), N runs each (3 by default) taking turns.
Printed: the median seconds and processor seconds (every process of the run, the decoder's
too), and each build's seconds over the library's, with the load average after each count."""
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from bench_builds import print_side_by_side, runs_and_builds
from picture_speed import noisy_exr


def run_on(processors, command, answer):
    """Seconds and processor seconds of command run on the first processors processors."""
    chosen = set(sorted(os.sched_getaffinity(0))[:processors])
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    text = subprocess.run(command, capture_output=True, text=True,
                          preexec_fn=lambda: os.sched_setaffinity(0, chosen)).stdout
    taken = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if not re.search(answer, text):
        sys.exit("%s: %s" % (" ".join(command), text.strip()[:200]))
    used = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    return taken, used


def main():
    runs, builds = runs_and_builds(__doc__, 3)
    library = os.path.join(builds[-1], "bench", "dialogs", "bench_library_read")
    allowed = len(os.sched_getaffinity(0))
    scratch = tempfile.mkdtemp(prefix="lumerin-picture-processors-")
    try:
        picture = os.path.join(scratch, "noisy.exr")
        noisy_exr(picture)
        commands = [("library", [library, picture, "0"], r"read \d+ x \d+")]
        commands += [(build, [os.path.join(build, "tests", "pictures", "decode_one"), picture],
                      r"(?m)^decoded$") for build in builds]
        rows = []
        for processors in [count for count in (1, 4, 8) if count <= allowed]:
            times = {label: [] for label, _, _ in commands}
            for _ in range(runs):
                for label, command, answer in commands:
                    times[label].append(run_on(processors, command, answer))
            median = {label: (statistics.median(t for t, _ in values),
                              statistics.median(u for _, u in values))
                      for label, values in times.items()}
            library_seconds = median["library"][0]
            rows.append(["%d processors (load %.1f): library %.2f s, %.2f s cpu" %
                         (processors, os.getloadavg()[0], library_seconds,
                          median["library"][1])] +
                        ["%.2f s, %.2f s cpu (%.2fx)" % (median[build][0], median[build][1],
                                                         median[build][0] / library_seconds)
                         for build in builds])
        print_side_by_side(rows, builds, 30, ["", "decode_one (x the library's)"])
    finally:
        shutil.rmtree(scratch)
    return 0


if __name__ == "__main__":
    sys.exit(main())
