#!/usr/bin/env python3
"""How long the studio takes to end after a host's Exit is answered: hostsim starts
BUILD_DIR/bin/Lumerin5 in live mode through the library and shows it; then the host exits with the
studio idle, with a model of about 40 MB loaded into the render view (the host's LoadScene), right
after loading a project that names that model (its read still under way), or during a production
render of a 16000-pixel map started from the menu (bench_turns_driver, built in bench/app, opens
the dialog and accepts it). Printed for each: the seconds from the answer
until the studio process is gone (min, median, max of RUNS), whether the render's failure box was
logged and whether any file of the map (under its name or a temporary one) was left. Side by side
for each build, e.g. /work/main/build/test build/test.
    bench/app/bench_exit.py [--runs N] [--driver SO] BUILD_DIR..."""
import argparse
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_turns import Studio, find_driver  # noqa: E402

CASES = ["idle", "40 MB model loaded", "40 MB model being read",
         "production render under way"]
CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                      "../../tests/scene/project/corpus/v26-two-lights.qmb")
# 810 x 810 cells of a bumpy grid: some 40 MB of OBJ text.
MODEL_CELLS = 810


def write_model(path, cells):
    with open(path, "w") as out:
        for y in range(cells + 1):
            out.write("".join("v %g %g %g\n" % (x * 0.01, y * 0.01, ((x ^ y) & 3) * 0.002)
                              for x in range(cells + 1)))
        for y in range(cells):
            rows = []
            for x in range(cells):
                a = y * (cells + 1) + x + 1
                b = a + cells + 1
                rows.append("f %d %d %d\nf %d %d %d\n" % (a, a + 1, b, a + 1, b + 1, b))
            out.write("".join(rows))


def studio_pid(control):
    """The studio process whose environment names the bench's control pipe; None when gone."""
    mark = ("LUMERIN_BENCH_CONTROL=" + control).encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % entry, "rb") as comm:
                if comm.read().strip() != b"Lumerin5":
                    continue
            with open("/proc/%s/environ" % entry, "rb") as env:
                if mark in env.read().split(b"\0"):
                    return int(entry)
        except OSError:
            continue
    return None


def wait_for_log(path, texts, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if os.path.exists(path):
            with open(path, "rb") as log:
                if any(all(t in line for t in texts) for line in log.read().split(b"\n")):
                    return True
        time.sleep(0.05)
    return False


def run_once(build, driver, case, model):
    """(seconds from the Exit's answer to the studio's end, box logged, map files left)"""
    with tempfile.TemporaryDirectory(prefix="bench-exit-") as folder:
        studio = Studio(build, driver, folder)
        studio.shown(build)
        log = os.path.join(folder, "studio.log")
        if case == CASES[1]:
            studio.send("scene %s 0" % model)
            answer = studio.answer("scene", 300)
            if answer != "scene -> ZARIM_OK":
                sys.exit("the model was not loaded: %s" % answer)
        elif case == CASES[2]:
            with open(CORPUS) as source:
                text = source.read().replace("<glowvexmodel></glowvexmodel>",
                                             "<glowvexmodel>%s</glowvexmodel>" % model, 1)
            project = os.path.join(folder, "model.qmb")
            with open(project, "w") as out:
                out.write(text)
            studio.send("load-file " + project)
            if studio.answer("load-file", 120) != "load-file -> ZARIM_OK":
                sys.exit("the project was not loaded in " + build)
        elif case == CASES[3]:
            studio.send("settings <?xml version=\"1.0\"?><ZARIMSettings><ZARIMSetting>"
                        "render_parameter_override,pr_env_size,16000;pr_output_filename,%s"
                        "</ZARIMSetting></ZARIMSettings>" % os.path.join(folder, "map.exr"))
            studio.answer("settings", 60)
            studio.drive("action Render Production DIDO", "opened CProductionRenderDlg")
            studio.drive("accept", "accepted")
            if not wait_for_log(log, [b":JobStarted"], 120):
                sys.exit("the production render did not start in " + build)
        pid = studio_pid(studio.control)
        studio.send("exit")
        answer = studio.answer("exit", 60)
        start = time.monotonic()
        while studio_pid(studio.control) == pid and time.monotonic() - start < 60:
            time.sleep(0.01)
        seconds = time.monotonic() - start
        if answer != "exit -> ZARIM_OK":
            sys.exit("exit answered %s in %s" % (answer, build))
        studio.send("quit")
        studio.host.wait(timeout=60)
        with open(log, "rb") as text:
            box = b"Failed to write file" in text.read()
        left = [name for name in os.listdir(folder) if "map" in name]
        for root, _, files in os.walk(folder):
            left += [name for name in files if name.startswith("PD-TMP")]
        return seconds, box, left


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--driver")
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    driver = find_driver(args.driver, args.builds)
    with tempfile.TemporaryDirectory(prefix="bench-exit-model-") as models:
        model = os.path.join(models, "grid.obj")
        write_model(model, MODEL_CELLS)
        print("model: %.1f MB" % (os.path.getsize(model) / 1e6))
        results = {}
        # The builds take turns, so that a change in the machine's load falls on each alike.
        for _ in range(args.runs):
            for case in CASES:
                for build in args.builds:
                    results.setdefault((case, build), []).append(
                        run_once(build, driver, case, model))
    for case in CASES:
        print("Exit, %s: seconds from the answer until the studio has ended" % case)
        for build in args.builds:
            runs = results[(case, build)]
            times = [r[0] for r in runs]
            boxes = sum(1 for r in runs if r[1])
            left = sorted({name for r in runs for name in r[2]})
            print("  %-30s min %6.2f  median %6.2f  max %6.2f  failure box %d of %d%s"
                  % (build, min(times), statistics.median(times), max(times), boxes, len(runs),
                     "  left: " + " ".join(left) if left else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
