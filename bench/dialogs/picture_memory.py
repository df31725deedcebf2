#!/usr/bin/env python3
"""The studio's memory while a host sends picture after picture, in each build given side by side:
   bench/dialogs/picture_memory.py BUILD_DIR... (e.g. /work/main/build/test build/test)
hostsim drives each build's studio, whose image cache size (the Preferences' setting) is set to
CACHE_MB in a private settings folder:
1. 50 different 2048 x 1024 Radiance backgrounds, each in a new project from the host
   (NEW_PROJECT with an image background), then a new empty project;
2. 50 project loads alternating two projects whose image backgrounds are two other pictures.
Printed after every 10 requests and 3 s (a deleted light is freed once the renders that may read
it have ended): the studio's resident memory, its growth since it started, its shared memory
(the pictures' pixels are shared memory) and how many pictures it has mapped, with the bound of
the growth: the pictures in use plus the image cache size (which holds the pictures kept for
reuse, their MIP levels and the image cache's tiles), plus 10% (each picture is 24 MiB of RGB
floats). A host's background request adds a background light to the project (the old ones stay
lights, in use), so the backgrounds come here in new projects.
Run it on a quiet machine; the builds take turns."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from hostsim_session import ask

CACHE_MB = 256
WIDTH, HEIGHT = 2048, 1024
SETTLE = 3
PICTURE_MB = WIDTH * HEIGHT * 3 * 4 / 2 ** 20


def write_radiance(path, level):
    """A Radiance picture of one grey, flat rgbe scanlines."""
    with open(path, "wb") as out:
        out.write(b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y %d +X %d\n" % (HEIGHT, WIDTH))
        out.write(bytes([level, level // 2 + 1, 255 - level, 128]) * WIDTH * HEIGHT)


def host(build, scratch):
    home = tempfile.mkdtemp(dir=scratch)
    for folder in ("runtime", "config/Tessmoor", "tmp"):
        os.makedirs(os.path.join(home, folder), mode=0o700)
    with open(os.path.join(home, "config", "Tessmoor", "LumerinV5.conf"), "w") as settings:
        settings.write("[General]\nGlCheckForUpdates=0\noiioimagecachesize=%d\n" % CACHE_MB)
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=os.path.join(home, "runtime"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), TMPDIR=os.path.join(home, "tmp"),
               QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    return subprocess.Popen([os.path.join(build, "tools", "hostsim", "hostsim"),
                             os.path.join(build, "lib", "libLumerin5Connection.so.1")],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, env=env, bufsize=1)


def studio_of(process):
    """The studio hostsim's library started: hostsim's child named Lumerin5."""
    for task in os.listdir("/proc/%d/task" % process.pid):
        with open("/proc/%d/task/%s/children" % (process.pid, task)) as children:
            for child in children.read().split():
                with open("/proc/%s/comm" % child) as comm:
                    if comm.read().strip() == "Lumerin5":
                        return int(child)
    sys.exit("no studio under hostsim")


def memory(pid):
    """(resident MB, shared memory MB, pictures mapped) of the studio, once the renders of the
    last request have ended and let go of the lights they read (a few seconds)."""
    time.sleep(SETTLE)
    fields = {}
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            name, _, value = line.partition(":")
            fields[name] = value.split()
    with open("/proc/%d/maps" % pid) as maps:
        mapped = sum("memfd:lumerin-picture" in line for line in maps)
    return (int(fields["VmRSS"][0]) / 1024, int(fields["RssShmem"][0]) / 1024, mapped)


def saved_project(process, picture):
    """The text of a project whose image background is picture."""
    if ask(process, "new 2 " + picture, "new -> ") != "new -> ZARIM_OK":
        sys.exit("the studio refused " + picture)
    process.stdin.write("save\n")
    process.stdin.flush()
    lines = []
    for line in process.stdout:
        if lines or "save -> " in line:
            lines.append(line)
        if lines and line.rstrip("\n").endswith("]"):
            break
    text = "".join(lines)
    return text[text.index("[") + 1:text.rindex("]")]


def run(build, scratch, pictures, projects):
    process = host(build, scratch)
    ask(process, "echo ready", "ready")
    if ask(process, "init 15 bench 1.0", "init -> ") != "init -> ZARIM_OK":
        sys.exit("the studio of %s did not start" % build)
    ask(process, "show", "show -> ")
    pid = studio_of(process)
    figures = [memory(pid)]
    for index, picture in enumerate(pictures):
        answer = ask(process, "new 2 " + picture, "new -> ")
        if answer != "new -> ZARIM_OK":
            sys.exit("%s: %s" % (picture, answer))
        if index % 10 == 9:
            figures.append(memory(pid))
    ask(process, "new 0", "new -> ")
    figures.append(memory(pid))
    files = []
    for index, picture in enumerate(projects):
        files.append(os.path.join(scratch, "project%d-%d.qmb" % (index, process.pid)))
        with open(files[-1], "w") as out:
            out.write(saved_project(process, picture))
    for index in range(50):
        answer = ask(process, "load-file " + files[index % 2], "load-file -> ")
        if answer != "load-file -> ZARIM_OK":
            sys.exit("project %d: %s" % (index % 2, answer))
        if index % 10 == 9:
            figures.append(memory(pid))
    ask(process, "exit", "exit -> ")
    process.stdin.close()
    process.wait(timeout=60)
    return figures


def main():
    builds = [os.path.abspath(build) for build in sys.argv[1:]]
    if not builds:
        sys.exit(__doc__)
    scratch = tempfile.mkdtemp(prefix="lumerin-picture-memory-")
    try:
        pictures = []
        for index in range(52):
            pictures.append(os.path.join(scratch, "background%02d.hdr" % index))
            write_radiance(pictures[-1], 2 + 4 * index)
        columns = [run(build, scratch, pictures[:50], pictures[50:]) for build in builds]
        bound = CACHE_MB * 1.1
        rows = [("started", "-")]
        rows += [("%d new projects with a background" % count,
                  "+%.0f (%.0f in use + %d + 10%%)" % (PICTURE_MB + bound, PICTURE_MB, CACHE_MB))
                 for count in range(10, 51, 10)]
        rows.append(("then a new empty project", "+%.0f (%d + 10%%)" % (bound, CACHE_MB)))
        rows += [("%d project loads, A and B in turn" % count,
                  "+%.0f (%.0f in use + %d + 10%%)" % (PICTURE_MB + bound, PICTURE_MB, CACHE_MB))
                 for count in range(10, 51, 10)]
        width = max(len(row[0]) for row in rows)
        print("%-*s  %-26s  %s" % (width, "", "bound of the growth",
                                   "  ".join("%-22s" % build[-22:] for build in builds)))
        print("%-*s  %-26s  %s" % (width, "", "",
                                   "  ".join("%-22s" % "RSS  growth  shm  maps" for _ in builds)))
        for index, (label, limit) in enumerate(rows):
            cells = []
            for column in columns:
                rss, shm, mapped = column[index]
                cells.append("%-22s" % ("%4.0f %+6.0f %6.0f %3d" %
                                        (rss, rss - column[0][0], shm, mapped)))
            print("%-*s  %-26s  %s" % (width, label, limit, "  ".join(cells)))
        print("(MB; maps: pictures mapped; image cache size %d MB, each picture %.0f MB)" %
              (CACHE_MB, PICTURE_MB))
    finally:
        shutil.rmtree(scratch)
    return 0


if __name__ == "__main__":
    sys.exit(main())
