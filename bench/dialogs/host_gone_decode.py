#!/usr/bin/env python3
"""A host killed during the decode its request started, in each build given side by side:
   bench/dialogs/host_gone_decode.py BUILD_DIR... (e.g. /work/main/build/test build/test)
hostsim starts the build's studio through its connection library and asks for the honest
16384 x 8192 OpenEXR of tests/support/make_pictures.py as its background; once the decoding
process runs it is killed. Per run (3 runs): how long the decoding process lives on after the
host was killed, and how long the next host's Initialise takes."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from hostsim_session import ask, host

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE = os.path.join(HERE, "..", "..", "tests", "support", "make_pictures.py")
DECODER = "lumerin5-picture-decoder"


def children(pid):
    found = []
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/children" % (pid, task)) as listed:
                found += [int(child) for child in listed.read().split()]
    except OSError:
        pass
    return found


def name(pid):
    try:
        return os.path.basename(os.readlink("/proc/%d/exe" % pid))
    except OSError:
        return ""


def started(pid):
    with open("/proc/%d/stat" % pid) as stat:
        return int(stat.read().rsplit(")", 1)[1].split()[19])


def studio_of(build, host_pid):
    """The build's studio that started after the host: the library starts it on its own."""
    program = os.path.join(build, "bin", "Lumerin5")
    after = started(host_pid)
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink("/proc/%s/exe" % entry) == program and started(int(entry)) >= after:
                    found.append(int(entry))
            except OSError:
                pass
    return max(found, key=started)


def decoding(studio):
    """The decoder processes furthest down under the studio: those that decode."""
    level, found = [studio], []
    while level:
        below = [child for pid in level for child in children(pid) if name(child) == DECODER]
        found = below or found
        level = below
    return found


def one_run(build, picture):
    dying = host(build)
    if ask(dying, "init 15 bench 1.0", "init -> ") != "init -> ZARIM_OK":
        sys.exit("the studio of %s did not start" % build)
    studio = studio_of(build, dying.pid)
    dying.stdin.write("background %s\n" % picture)
    dying.stdin.flush()
    started = time.monotonic()
    while not decoding(studio) and time.monotonic() - started < 60:
        time.sleep(0.01)
    # A prepared decoder process forks the decoding one a moment after it starts.
    time.sleep(0.5)
    decoders = decoding(studio)
    dying.send_signal(signal.SIGKILL)
    dying.wait()
    killed = time.monotonic()
    while any(name(pid) == DECODER for pid in decoders) and time.monotonic() - killed < 120:
        time.sleep(0.01)
    lived = time.monotonic() - killed
    nxt = host(build)
    start = time.monotonic()
    answer = ask(nxt, "init 15 bench 1.0", "init -> ")
    initialise = time.monotonic() - start
    ask(nxt, "exit", "exit -> ")
    nxt.stdin.close()
    nxt.wait(timeout=60)
    return "%.2f s / %.2f s%s" % (lived, initialise, "" if answer.endswith("ZARIM_OK") else " " + answer)


def main():
    builds = [os.path.abspath(build) for build in sys.argv[1:]]
    if not builds:
        sys.exit(__doc__)
    scratch = tempfile.mkdtemp(prefix="lumerin-host-gone-")
    try:
        subprocess.run([sys.executable, MAKE, scratch, "honest.exr"], check=True)
        picture = os.path.join(scratch, "honest.exr")
        print("%-40s %s" % ("decoding lives on / next Initialise",
                            "  ".join("%-26s" % build[-26:] for build in builds)))
        for run in range(3):
            print("%-40s %s" % ("run %d" % (run + 1), "  ".join(
                "%-26s" % one_run(build, picture) for build in builds)), flush=True)
    finally:
        shutil.rmtree(scratch)
    return 0


if __name__ == "__main__":
    sys.exit(main())
