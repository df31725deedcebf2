#!/usr/bin/env python3
"""How soon a host gets in after the person's gesture has ended, where the gesture's end never
reaches the studio as an event: hostsim starts BUILD_DIR/bin/Lumerin5 in live mode on an Xvfb of
its own (1600x1000, no window manager, the studio's first-start layout), the bench plays the
person through the X server's test extension (libXtst) and a drag source of another process
(kit_drag_source, built with the kit's tests), and from the gesture's end, the pointer not moved,
the host asks SetHostRendererTransform again and again until it is accepted or LIMIT seconds have
passed. One path's gesture does not end (a drag held over the canvas under another program's
window): there no change should be accepted in the LIMIT. Side by side for each build, e.g.
/work/main/build/test build/test.
    bench/app/bench_gesture_turns.py [--limit SECONDS] [--source PROGRAM] BUILD_DIR..."""
import argparse
import ctypes
import glob
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_turns  # noqa: E402

# Places on the 1600x1000 screen in the studio's first-start layout.
CANVAS = (572, 625)
PRESET = (92, 551)
OUTSIDE = (1450, 900)
SOURCE = (1300, 100)
IN_SOURCE = (1400, 200)
# Another program's window over the canvas, as a drag's icon that takes input lies there.
OVER_CANVAS = (CANVAS[0] - 100, CANVAS[1] - 100)

LEFT, BACK = 1, 8

CONTROL, D, ESCAPE = 0xffe3, 0x64, 0xff1b


class Person:
    """Input through the X server's test extension; each step done before the call returns."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        for name in ("XTestFakeButtonEvent", "XTestFakeKeyEvent"):
            getattr(self.xtst, name).argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                 ctypes.c_ulong]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong),
                                            ctypes.POINTER(ctypes.c_int)]
        self.x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                            ctypes.c_ulong]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + \
            [ctypes.POINTER(ctypes.c_ulong)] * 2 + [ctypes.POINTER(ctypes.c_int)] * 4 + \
            [ctypes.POINTER(ctypes.c_uint)]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            sys.exit("cannot open display " + display)

    def close(self):
        self.x11.XCloseDisplay(self.display)

    def sync(self):
        self.x11.XSync(self.display, 0)

    def move(self, at):
        self.xtst.XTestFakeMotionEvent(self.display, -1, at[0], at[1], 0)
        self.sync()

    def button(self, down, number=LEFT):
        self.xtst.XTestFakeButtonEvent(self.display, number, down, 0)
        self.sync()

    def keys(self, *keysyms):
        codes = [self.x11.XKeysymToKeycode(self.display, k) for k in keysyms]
        for code in codes:
            self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        for code in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.sync()

    def window_at(self, at):
        """The top-level window at the point (there is no window manager)."""
        self.move(at)
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        ints = [ctypes.c_int() for _ in range(4)]
        mask = ctypes.c_uint()
        self.x11.XQueryPointer(self.display, self.x11.XDefaultRootWindow(self.display),
                               ctypes.byref(root), ctypes.byref(child),
                               *[ctypes.byref(i) for i in ints], ctypes.byref(mask))
        return child.value

    def focus(self):
        window, revert = ctypes.c_ulong(), ctypes.c_int()
        self.x11.XGetInputFocus(self.display, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def give_focus(self, window):
        self.x11.XSetInputFocus(self.display, window, 1, 0)
        self.sync()
        until(lambda: self.focus() == window, 30, "the keyboard")


def until(condition, seconds, what):
    end = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > end:
            raise RuntimeError("gave up waiting for " + what)
        time.sleep(0.005)


class Studio:
    def __init__(self, build, folder):
        for sub in ("runtime", "home", "tmp", "config/Tessmoor"):
            os.makedirs(os.path.join(folder, sub), mode=0o700)
        with open(os.path.join(folder, "config/Tessmoor/LumerinV5.conf"), "w") as conf:
            conf.write("[General]\nGlCheckForUpdates=0\n")
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                                      "1600x1000x24", "-nolisten", "tcp", "-ac"], pass_fds=(write,),
                                     stderr=subprocess.DEVNULL)
        os.close(write)
        self.display = ":" + os.read(read, 64).decode().strip()
        os.close(read)
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", DISPLAY=self.display,
                   QT_XCB_GL_INTEGRATION="none", HOME=os.path.join(folder, "home"),
                   XDG_RUNTIME_DIR=os.path.join(folder, "runtime"),
                   XDG_CONFIG_HOME=os.path.join(folder, "config"),
                   TMPDIR=os.path.join(folder, "tmp"),
                   ZARIM_LOG_FILE=os.path.join(folder, "studio.log"))
        self.env = env
        self.remove_shared_memory()
        self.host = subprocess.Popen([os.path.join(build, "tools/hostsim/hostsim"),
                                      os.path.join(build, "lib/libLumerin5Connection.so.1")],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=env)
        self.buffer = b""
        self.send("init 15 bench 1.0")
        answer = self.answer("init", 60)
        if answer != "init -> ZARIM_OK":
            self.close()
            raise RuntimeError("no handshake with %s: %s" % (build, answer))
        self.send("show")
        self.answer("show", 60)
        self.person = Person(self.display)
        self.window = self.person.window_at(CANVAS)
        if not self.window:
            self.close()
            sys.exit("no studio window on " + self.display)

    # The host's requests and their answers, as the other turns bench reads them.
    send = bench_turns.Studio.send
    answer = bench_turns.Studio.answer

    def change(self):
        self.send("transform 0 0")
        return self.answer("transform", 60)

    def refused(self):
        return self.change() == "transform -> ZARIM_CANNOT_DO_FUNCTION_NOW"

    def first_accepted(self, limit):
        """Seconds until a change is accepted (None past limit), and the refusals before it."""
        start = time.monotonic()
        refusals = 0
        while time.monotonic() - start < limit:
            if self.change() == "transform -> ZARIM_OK":
                return time.monotonic() - start, refusals
            refusals += 1
        return None, refusals

    def close(self):
        try:
            if hasattr(self, "person"):
                self.person.button(False)
                self.person.button(False, BACK)
                self.person.close()
            self.send("exit")
            self.answer("exit", 60)
            self.send("quit")
            self.host.wait(timeout=60)
        finally:
            self.host.kill()
            # The next studio's shared memory may take this one's names: it must have ended.
            until(lambda: not self.programs(), 60, "the studio's end")
            self.xvfb.terminate()
            self.xvfb.wait(timeout=60)
            self.remove_shared_memory()

    def remove_shared_memory(self):
        """The shared-memory objects named after the runtime folder: a folder gone before
        without removing them may have had its number."""
        runtime = os.stat(self.env["XDG_RUNTIME_DIR"])
        for name in glob.glob("/dev/shm/ZARIMSharedMemory?.%d.%x-%x.*" % (
                os.getuid(), runtime.st_dev, runtime.st_ino)):
            os.remove(name)

    def programs(self):
        """The studio processes started for this folder."""
        mark = ("ZARIM_LOG_FILE=" + self.env["ZARIM_LOG_FILE"]).encode()
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/environ" % pid, "rb") as environ:
                    if mark in environ.read().split(b"\0"):
                        found.append(pid)
            except OSError:
                pass
        return found


class Source:
    def __init__(self, program, studio, at=SOURCE):
        self.program = program
        self.process = subprocess.Popen([program, str(at[0]), str(at[1])],
                                        stdout=subprocess.PIPE, env=studio.env)
        if self.process.stdout.readline() != b"ready\n":
            sys.exit("the drag source did not start")

    def drag_over_canvas(self, studio):
        studio.person.move(IN_SOURCE)
        studio.person.button(True)
        # The source sends no new position while it waits for the answer to the last one.
        for nudge in range(300):
            studio.person.move((CANVAS[0] + nudge % 2, CANVAS[1]))
            if studio.refused():
                break
        else:
            raise RuntimeError("the drag over the canvas")
        # The press gave the source the keyboard; the studio takes it back, as a window manager
        # gives it.
        studio.person.give_focus(studio.window)

    def die(self):
        self.process.kill()
        self.process.wait()


def dialog_opened(studio):
    """Edit > Duplicate's name dialog, from its key."""
    studio.person.keys(CONTROL, D)
    until(lambda: studio.person.focus() != studio.window, 30, "the dialog")
    studio.dialog = studio.person.focus()


def dialog_closed(studio):
    studio.person.keys(ESCAPE)
    until(lambda: studio.person.focus() != studio.dialog, 30, "the dialog to close")


def release_lost_under_a_dialog(studio, source, number=LEFT):
    studio.person.move(CANVAS)
    studio.person.button(True, number)
    until(studio.refused, 30, "the press")
    dialog_opened(studio)
    studio.person.button(False, number)
    dialog_closed(studio)


def side_release_lost_under_a_dialog(studio, source):
    release_lost_under_a_dialog(studio, source, BACK)


def source_dies_over_the_canvas(studio, source):
    source.drag_over_canvas(studio)
    source.die()


def held_under_another_window(studio, source):
    source.drag_over_canvas(studio)
    source.cover = Source(source.program, studio, OVER_CANVAS)


def leave_during_a_dialog(studio, source):
    source.drag_over_canvas(studio)
    dialog_opened(studio)
    studio.person.move(OUTSIDE)
    dialog_closed(studio)


def preset_dragged_out_and_cancelled(studio, source):
    studio.person.move(PRESET)
    studio.person.button(True)
    studio.person.move((PRESET[0] + 20, PRESET[1] + 20))
    studio.person.move((PRESET[0] + 40, PRESET[1] + 40))
    until(studio.refused, 30, "the preset's drag")
    studio.person.move(OUTSIDE)
    studio.person.keys(ESCAPE)
    studio.person.button(False)


PATHS = [("a release lost under a dialog closed by Escape", release_lost_under_a_dialog),
         ("a side button's release lost under a dialog closed by Escape",
          side_release_lost_under_a_dialog),
         ("a drag source that dies over the canvas", source_dies_over_the_canvas),
         ("a drag held over the canvas under another program's window (none is right)",
          held_under_another_window),
         ("a drag's leave while a dialog is open", leave_during_a_dialog),
         ("a preset dragged out and cancelled with Escape", preset_dragged_out_and_cancelled)]


def started(build, folder):
    """A studio shown; on a busy machine a start may miss the host's 10 s: it is tried again."""
    for attempt in range(5):
        try:
            return Studio(build, os.path.join(folder, str(attempt)))
        except RuntimeError as error:
            print(error, file=sys.stderr, flush=True)
    sys.exit("the studio of %s did not start" % build)


def measure(build, program, limit):
    results = {}
    for name, path in PATHS:
        print("%s: %s" % (build, name), file=sys.stderr, flush=True)
        with tempfile.TemporaryDirectory(prefix="bench-gesture-turns-") as folder:
            studio = started(build, folder)
            try:
                source = Source(program, studio)
                studio.person.give_focus(studio.window)
                try:
                    path(studio, source)
                    results[name] = studio.first_accepted(limit)
                except RuntimeError as error:
                    results[name] = (None, str(error))
                source.die()
                if hasattr(source, "cover"):
                    source.cover.die()
            finally:
                studio.close()
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--limit", type=float, default=10.0)
    parser.add_argument("--source")
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    program = args.source or os.path.join(args.builds[-1], "tests/kit/kit_drag_source")
    if not os.path.exists(program):
        sys.exit("no kit_drag_source: build it, or name it with --source")
    table = {build: measure(build, program, args.limit) for build in args.builds}
    for name, _ in PATHS:
        print("%s: seconds from the gesture's end to the host's next accepted change" % name)
        for build in args.builds:
            seconds, refusals = table[build][name]
            shown = "%8.3f s" % seconds if seconds is not None else "  none in %g s" % args.limit
            print("  %-30s %s  (%s refused before)" % (build, shown, refusals))
    return 0


if __name__ == "__main__":
    sys.exit(main())
