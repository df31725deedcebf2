#!/usr/bin/env python3
"""How fast a 16384 x 8192 picture comes through the decoder, in each build given side by side,
against the image library's own reading of the same file in the same run:
   bench/dialogs/picture_speed.py [--runs N] BUILD_DIR... (e.g. /work/main/build/test build/test)
The pictures: a noisy OpenEXR (half RGB, ZIP, a four-corner gradient with gaussian noise, made
by oiiotool) and the honest Radiance picture of tests/support/make_pictures.py. Each is read
through each build's tests/pictures/decode_one (as RGBA, the whole process: the decoder's start,
the decode and the pixels taken) and by bench_library_read of the last build given (the image
library into RGBA floats with as many threads as the processors, and with one), N runs each
(3 by default) taking turns, first on a quiet machine and then with a busy loop on every
processor. Printed: the median seconds, and each build's median over the library's, with the
machine's load average after each picture (other work on the machine counts in it)."""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from bench_builds import runs_and_builds

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
MAKE = os.path.join(ROOT, "tests", "support", "make_pictures.py")


def noisy_exr(path):
    corners = "topleft=0.05,0.1,0.2:topright=2,0.5,0.1:bottomleft=0.3,3,0.6:bottomright=4,2,1"
    subprocess.run(["oiiotool", "--pattern", "fill:" + corners, "16384x8192", "3",
                    "--noise:type=gaussian:stddev=0.2:seed=7", "-d", "half",
                    "--compression", "zip", "-o", path], check=True)


def seconds(command, answer):
    start = time.perf_counter()
    text = subprocess.run(command, capture_output=True, text=True).stdout
    taken = time.perf_counter() - start
    found = re.search(answer, text)
    if not found:
        sys.exit("%s: %s" % (" ".join(command), text.strip()[:200]))
    return float(found.group(1)) if found.groups() else taken


def measure(commands, runs):
    """Median seconds of each (label, command, answer), the commands taking turns."""
    times = {label: [] for label, _, _ in commands}
    for _ in range(runs):
        for label, command, answer in commands:
            times[label].append(seconds(command, answer))
    return {label: statistics.median(values) for label, values in times.items()}


def busy(processors):
    """A busy loop on each processor; the processes started."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"])
            for _ in range(processors)]


def main():
    runs, builds = runs_and_builds(__doc__, 3)
    library = os.path.join(builds[-1], "bench", "dialogs", "bench_library_read")
    processors = len(os.sched_getaffinity(0))
    scratch = tempfile.mkdtemp(prefix="lumerin-picture-speed-")
    loops = []
    try:
        noisy = os.path.join(scratch, "noisy.exr")
        noisy_exr(noisy)
        subprocess.run([sys.executable, MAKE, scratch, "honest.hdr"], check=True)
        pictures = [("noisy.exr", noisy), ("honest.hdr", os.path.join(scratch, "honest.hdr"))]
        print("%-34s %s" % ("", "  ".join("%-22s" % build[-22:] for build in builds)))
        for load in ["quiet", "busy loop on %d processors" % processors]:
            if load != "quiet":
                loops = busy(processors)
            for name, path in pictures:
                commands = [("library, %d threads" % processors, [library, path, "0"],
                             r"in ([\d.]+) s"),
                            ("library, 1 thread", [library, path, "1"], r"in ([\d.]+) s")]
                commands += [(build, [os.path.join(build, "tests", "pictures", "decode_one"),
                                      path], r"(?m)^decoded$") for build in builds]
                medians = measure(commands, runs)
                reference = medians[commands[0][0]]
                print("%s, %s (load average %.1f after):" % (name, load, os.getloadavg()[0]))
                print("  library %.2f s with %d threads, %.2f s with 1" %
                      (reference, processors, medians["library, 1 thread"]))
                print("%-34s %s" % ("  decode_one s (x the library's)",
                                    "  ".join("%-22s" % ("%.2f (%.2fx)" % (
                                        medians[build], medians[build] / reference))
                                        for build in builds)))
            for loop in loops:
                loop.kill()
                loop.wait()
            loops = []
    finally:
        for loop in loops:
            loop.kill()
            loop.wait()
        shutil.rmtree(scratch)
    return 0


if __name__ == "__main__":
    sys.exit(main())
