#!/usr/bin/env python3
"""Every live map a host is sent while the project changes: hostsim starts the test studio
(BUILD_DIR/tests/app/studio, the studio program with its canvas control pipe) in live mode
through the library and runs each scenario in a studio of its own:
    open      the person's Project > Open of a four-light project over the shown start-up project
    loadshow  the host's LoadProject of that project before the first Show, then the Show
    hostload  the host's LoadProject of that project over the shown start-up project
    undo      the first Undo of the shown start-up project (the light names after it)
    new       the person's Project > New over the shown start-up project
Printed for each, in the order they came: the host's answers, the marks where the change begins
and the sum of every 646 x 323 live map (every channel but the first pixel's red and green, as
hostsim prints it). The four-light project is the second light of the corpus's two-light project
copied four times (bench/app/make_lights_project.py), drawn on the map rather than as cards.
    bench/app/bench_host_maps.py BUILD_DIR [SCENARIO...]"""
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

from benchstudio import private_studio_env

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "../../tests/scene/project/corpus/v26-two-lights.qmb")
MARK = "cb LiveUpdateRaw 646 323 sum "


class Session:
    """One studio started by hostsim, its output gathered as it comes."""

    def __init__(self, build, folder):
        self.folder = folder
        pipe = os.path.join(folder, "canvas")
        os.mkfifo(pipe, 0o600)
        env = private_studio_env(folder, LUMERIN_CANVAS_CONTROL=pipe,
                                 ZARIM_TEMPRENDER_DIR=os.path.join(folder, "proxy/"))
        self.host = subprocess.Popen(
            [os.path.join(build, "tools/hostsim/hostsim"),
             os.path.join(build, "tests/app/studio/lib/libLumerin5Connection.so.1")],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        self.lines = []
        self.changed = threading.Condition()
        self.asked = 0
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for raw in self.host.stdout:
            with self.changed:
                self.lines.append(raw.decode(errors="replace").rstrip("\n"))
                self.changed.notify_all()

    def ask(self, text, timeout=120):
        """Sends the lines and waits for an echo after them."""
        self.asked += 1
        marker = "answered-%d." % self.asked
        self.host.stdin.write((text + "\necho " + marker + "\n").encode())
        self.host.stdin.flush()
        with self.changed:
            self.changed.wait_for(lambda: marker in self.lines, timeout)

    def logged(self, text, timeout=120):
        end = time.time() + timeout
        while time.time() < end:
            with open(os.path.join(self.folder, "studio.log"), errors="replace") as log:
                if text in log.read():
                    return
            time.sleep(0.05)

    def settle(self):
        """The studio's renders are done and their maps sent: an area light moved after them
        reaches the host after every earlier map. Then three seconds more."""
        self.ask("canvas light\nwaitfor 10000 cb LightCreated\ncanvas settle\n"
                 "waitfor 90000 cb LightTransformed")
        time.sleep(3)

    def events(self):
        out = []
        for line in self.lines:
            if line.startswith(MARK):
                out.append("%.0f" % float(line[len(MARK):]))
            elif line.startswith("== ") or re.match(r"(show|load-file|save) -> ", line):
                out.append("[" + line.lstrip("= ").split(" [")[0] + "]")
            elif line.startswith("<nodename>"):
                out.append(line)
        return out

    def close(self):
        self.ask("exit", 30)
        self.host.stdin.write(b"quit\n")
        self.host.stdin.flush()
        try:
            self.host.wait(30)
        except subprocess.TimeoutExpired:
            self.host.kill()


def four_lights(folder):
    path = os.path.join(folder, "four.qmb")
    subprocess.check_call([sys.executable, os.path.join(HERE, "make_lights_project.py"), CORPUS,
                           path, "4"])
    with open(path, encoding="utf-8") as f:
        text = f.read().replace("<rendertocard>true</rendertocard>",
                                "<rendertocard>false</rendertocard>")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def run(build, name):
    with tempfile.TemporaryDirectory() as folder:
        project = four_lights(folder)
        studio = Session(build, folder)
        studio.ask("init 15 TestHost 1.0\ncallbacks")
        if name == "loadshow":
            studio.ask("load-file " + project + "\nshow\ncanvas live 646")
        else:
            studio.ask("show\ncanvas live 646\nwaitfor 30000 " + MARK)
            studio.settle()
            studio.ask("echo == " + name)
            if name == "open":
                studio.ask("canvas open " + project)
                studio.logged("CanvasStudio: open done")
            elif name == "hostload":
                studio.ask("load-file " + project)
            elif name == "undo":
                studio.ask("canvas action Undo")
                studio.logged("CanvasStudio: action Undo opened")
            elif name == "new":
                studio.ask("canvas action New Project")
                studio.logged("CanvasStudio: action New Project opened")
        studio.settle()
        if name == "undo":
            studio.ask("save")
        events = studio.events()
        studio.close()
        return events


def main():
    build = sys.argv[1]
    for name in sys.argv[2:] or ["open", "loadshow", "hostload", "undo", "new"]:
        print("%-9s %s" % (name, " ".join(run(build, name))), flush=True)


if __name__ == "__main__":
    main()
