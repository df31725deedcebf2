#!/usr/bin/env python3
"""How long a host waits for the user: hostsim starts BUILD_DIR/bin/Lumerin5 in live mode through
the library; a driver preloaded into the studio (bench_turns_driver, built in bench/app) opens the
production render dialog or Project Assets from their menu actions, as a click does, and the host
asks IsVisible, NewProject or Exit while it is open (the dialog opened anew for each). An answer
not given within LIMIT seconds is waited for once the bench has closed the dialog. Side by side
for each build, e.g. /work/main/build/test build/test.
    bench/app/bench_turns.py [--limit SECONDS] [--driver SO] BUILD_DIR..."""
import argparse
import os
import select
import subprocess
import sys
import tempfile
import time

from benchstudio import private_studio_env, start_hostsim

DIALOGS = [("production render dialog", "Render Production DIDO"),
           ("Project Assets", "Manage File Links")]
REQUESTS = [("IsVisible", "visible"), ("NewProject", "new 1"), ("Exit", "exit")]


class Studio:
    def __init__(self, build, driver, folder):
        self.folder = folder
        self.control = os.path.join(folder, "control")
        self.reply = os.path.join(folder, "reply")
        os.mkfifo(self.control)
        env = private_studio_env(folder, LD_PRELOAD=driver, LUMERIN_BENCH_CONTROL=self.control,
                                 LUMERIN_BENCH_REPLY=self.reply)
        self.host = start_hostsim(build, env)
        self.buffer = b""
        self.reported = 0

    def send(self, line):
        self.host.stdin.write(line.encode() + b"\n")
        self.host.stdin.flush()

    def shown(self, build):
        """The host's handshake and Show; the bench ends when the handshake fails."""
        self.send("init 15 bench 1.0")
        if self.answer("init", 60) != "init -> ZARIM_OK":
            sys.exit("no handshake with " + build)
        self.send("show")
        self.answer("show", 60)

    def answer(self, command, seconds):
        """The answer line of command within seconds; None when it has not come."""
        end = time.monotonic() + seconds
        mark = command.split()[0].encode() + b" -> "
        while True:
            for line in self.buffer.split(b"\n")[:-1]:
                if line.startswith(mark):
                    self.buffer = self.buffer[self.buffer.index(line) + len(line) + 1:]
                    return line.decode(errors="replace")
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.host.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.host.stdout.fileno(), 65536)
            if not chunk:
                return None
            self.buffer += chunk

    def drive(self, line, expect, seconds=60):
        with open(self.control, "w") as pipe:
            pipe.write(line + "\n")
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            lines = open(self.reply).read().splitlines() if os.path.exists(self.reply) else []
            if len(lines) > self.reported:
                self.reported = len(lines)
                if not lines[-1].startswith(expect):
                    sys.exit("the studio reported: " + lines[-1])
                return
            time.sleep(0.01)
        sys.exit("the studio did not report " + expect)


def measure(build, driver, limit):
    """{(dialog, request): (seconds, answer, note)}"""
    results = {}
    for dialog, action in DIALOGS:
        for name, request in REQUESTS:
            with tempfile.TemporaryDirectory(prefix="bench-turns-") as folder:
                studio = Studio(build, driver, folder)
                studio.shown(build)
                studio.drive("action " + action, "opened")
                start = time.monotonic()
                studio.send(request)
                answer = studio.answer(request, limit)
                note = ""
                if answer is None:
                    studio.drive("dismiss", "dismissed")
                    answer = studio.answer(request, 120)
                    note = "answered once the bench closed the dialog at %g s" % limit
                seconds = time.monotonic() - start
                if request != "exit":
                    studio.drive("dismiss", "dismissed")
                    studio.send("exit")
                    studio.answer("exit", 60)
                studio.send("quit")
                studio.host.wait(timeout=60)
                results[(dialog, name)] = (seconds, answer or "no answer", note)
    return results


def find_driver(named, builds):
    """The driver named, else the last build's that has one."""
    if named:
        return named
    found = [os.path.join(b, "bench/app/libbench_turns_driver.so") for b in builds]
    found = [f for f in found if os.path.exists(f)]
    if not found:
        sys.exit("no bench_turns_driver: build it, or name it with --driver")
    return os.path.abspath(found[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--limit", type=float, default=10.0)
    parser.add_argument("--driver")
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    driver = find_driver(args.driver, args.builds)
    table = {build: measure(build, driver, args.limit) for build in args.builds}
    for dialog, _ in DIALOGS:
        for name, _ in REQUESTS:
            print("%s while %s is open:" % (name, dialog))
            for build in args.builds:
                seconds, answer, note = table[build][(dialog, name)]
                print("  %-30s %8.3f s  %s%s" % (build, seconds, answer,
                                               "  (" + note + ")" if note else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
