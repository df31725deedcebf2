#!/usr/bin/env python3
"""Runs every picture of tests/support/make_pictures.py through every way a picture comes in:
   bench/dialogs/picture_paths.py BENCH_PICTURE_PATHS [--paths a,b,...] [--folder DIR] [NAME...]
BENCH_PICTURE_PATHS is the built bench_picture_paths (build/test/bench/dialogs/). One process per
file and path, one at a time, killed (with the processes it started) after 120 s. Per run: taken,
refused or without a picture and the first line of the reason, seconds, the process's own peak
resident memory (children not counted; for a run that was killed or died, the figure the kernel
gives for it and its children), and whether an image light of a small honest picture is then
still made and shaded in the same process. Each file is made just before its runs and removed
after them; with --folder the files are made (or kept) there."""
import argparse
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE = os.path.join(HERE, "..", "..", "tests", "support", "make_pictures.py")
PATHS = ["light", "convert", "backplate", "glowvex", "matcher", "transform", "project"]
DEADLINE = 120
# A guard for the shared machine: no run may map more than this.
ADDRESS_SPACE = 16 << 30


def limit():
    resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))


def run(program, path, picture, light, folder):
    """One run: (answer, reason, seconds, peak MB, after)."""
    with tempfile.TemporaryFile() as out:
        start = time.monotonic()
        process = subprocess.Popen([program, path, picture, folder, light], stdout=out,
                                   stderr=subprocess.DEVNULL, start_new_session=True,
                                   preexec_fn=limit)
        killed = False
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() - start > DEADLINE and not killed:
                os.killpg(process.pid, signal.SIGKILL)
                killed = True
            time.sleep(0.05)
        process.returncode = 0
        seconds = time.monotonic() - start
        out.seek(0)
        text = out.read().decode(errors="replace")
    peak = usage.ru_maxrss // 1024
    if killed:
        return "killed", "no answer after %d s" % DEADLINE, seconds, peak, "-"
    if os.WIFSIGNALED(status):
        number = os.WTERMSIG(status)
        return "died", "signal %d (%s)" % (number, signal.Signals(number).name), seconds, peak, "-"
    answer = re.search(re.escape(picture) + r": (taken|refused|no picture)(?: \((.*)\))?, "
                       r"([\d.]+) s, peak (\d+) MB$", text, re.M)
    if not answer:
        return "no line", "exit status %d" % os.WEXITSTATUS(status), seconds, peak, "-"
    after = re.search(r"^then a light of .*: (shaded|failed.*)$", text, re.M)
    return (answer.group(1), answer.group(2) or "", float(answer.group(3)), int(answer.group(4)),
            after.group(1) if after else "-")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program")
    parser.add_argument("--paths", default=",".join(PATHS))
    parser.add_argument("--folder")
    parser.add_argument("names", nargs="*")
    arguments = parser.parse_intermixed_args()
    program = os.path.abspath(arguments.program)
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    names = arguments.names or subprocess.run(
        [sys.executable, MAKE, "--list"], check=True, capture_output=True,
        text=True).stdout.split("\n")
    names = [line.split()[0] for line in names if line.strip()]
    folder = arguments.folder or tempfile.mkdtemp(prefix="lumerin-picture-paths-")
    output = os.path.join(folder, "output")
    os.makedirs(output, exist_ok=True)
    light = os.path.join(folder, "small.exr")
    subprocess.run([sys.executable, MAKE, folder, "small.exr"], check=True)
    print("%-19s %-9s %-10s %8s %8s  %-7s %s" % ("file", "path", "answer", "seconds", "peak MB",
                                                   "light", "reason"))
    try:
        for name in names:
            picture = os.path.join(folder, name)
            made = not os.path.exists(picture)
            if made:
                subprocess.run([sys.executable, MAKE, folder, name], check=True)
            for path in arguments.paths.split(","):
                answer, reason, seconds, peak, after = run(program, path, picture, light, output)
                print("%-19s %-9s %-10s %8.1f %8d  %-7s %s" % (
                    name, path, answer, seconds, peak, after.split(" ")[0], reason[:100]),
                    flush=True)
                if after.startswith("failed"):
                    print("%-19s %-9s light after it: %s" % ("", "", after), flush=True)
            if made and not arguments.folder:
                os.remove(picture)
    finally:
        if not arguments.folder:
            shutil.rmtree(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
