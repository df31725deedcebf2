#!/usr/bin/env python3
"""The busy cursor while a host's new project takes a 16384 x 8192 background, in each build
given side by side, under Xvfb:
   bench/dialogs/picture_cursor.py [--runs N] BUILD_DIR... (e.g. /work/main/build/test build/test)
hostsim starts each build's studio on its own Xvfb display with the pointer over the window,
then asks for a new project whose background is the honest OpenEXR picture of
tests/support/make_pictures.py. The X server's cursor is read through XFixes every 5 ms (a
screenshot never shows the cursor): printed are when the cursor first changed after the request,
when it last changed back, and when the answer came, in seconds from the request. The GUI thread
is busy from the request to the answer; the busy cursor should cover that whole time.
Needs Xvfb and the X11 and XFixes libraries; run it on a quiet machine."""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from bench_builds import runs_and_builds
from hostsim_session import ask

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE = os.path.join(HERE, "..", "..", "tests", "support", "make_pictures.py")


class CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


class CursorWatch(threading.Thread):
    """The cursor's image over time: (seconds, image) at each change."""

    def __init__(self, display):
        super().__init__(daemon=True)
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xfixes = ctypes.CDLL("libXfixes.so.3")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong] + \
            [ctypes.c_int] * 2 + [ctypes.c_uint] * 2 + [ctypes.c_int] * 2
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
        self.xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            sys.exit("cannot open display " + display)
        self.changes = []
        self.running = True

    def point_at(self, x, y):
        root = self.x11.XDefaultRootWindow(self.display)
        self.x11.XWarpPointer(self.display, 0, root, 0, 0, 0, 0, x, y)
        self.x11.XFlush(self.display)

    def image(self):
        cursor = self.xfixes.XFixesGetCursorImage(self.display)
        if not cursor:
            return None
        c = cursor.contents
        pixels = bytes(ctypes.cast(c.pixels, ctypes.POINTER(ctypes.c_ulong * (c.width * c.height)))
                       .contents)
        self.x11.XFree(cursor)
        return hash(pixels)

    def run(self):
        last = None
        while self.running:
            now = time.monotonic()
            image = self.image()
            if image != last:
                self.changes.append((now, image))
                last = image
            time.sleep(0.005)


def xvfb():
    """An Xvfb server on a free display: the process and the display's name."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x900x24",
                               "-nolisten", "tcp"], pass_fds=(write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as pipe:
        number = pipe.readline().strip()
    if not number:
        sys.exit("Xvfb did not start")
    return server, ":" + number


def one_run(build, picture, scratch):
    server, display = xvfb()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
    home = tempfile.mkdtemp(dir=scratch)
    for folder in ("runtime", "config/Tessmoor", "tmp"):
        os.makedirs(os.path.join(home, folder), mode=0o700)
    with open(os.path.join(home, "config", "Tessmoor", "LumerinV5.conf"), "w") as settings:
        settings.write("[General]\nGlCheckForUpdates=0\n")
    env.update(HOME=home, XDG_RUNTIME_DIR=os.path.join(home, "runtime"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), TMPDIR=os.path.join(home, "tmp"))
    process = subprocess.Popen([os.path.join(build, "tools", "hostsim", "hostsim"),
                                os.path.join(build, "lib", "libLumerin5Connection.so.1")],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True, env=env, bufsize=1)
    try:
        ask(process, "init 15 bench 1.0", "init -> ")
        ask(process, "show", "show -> ")
        time.sleep(4)
        watch = CursorWatch(display)
        watch.point_at(800, 450)
        watch.start()
        time.sleep(1)
        start = time.monotonic()
        ask(process, "new 2 " + picture, "new -> ")
        answered = time.monotonic() - start
        time.sleep(2)
        watch.running = False
        watch.join()
        before = [image for at, image in watch.changes if at < start][-1:]
        after = [(at - start, image) for at, image in watch.changes if at >= start]
        first = after[0][0] if after else None
        back = [at for at, image in after if [image] == before]
        ask(process, "exit", "exit -> ")
        process.stdin.close()
        process.wait(timeout=60)
        return "%s / %s / %.2f" % ("%.2f" % first if first is not None else "-",
                                   "%.2f" % back[-1] if back else "-", answered)
    finally:
        if process.poll() is None:
            process.kill()
        server.terminate()
        server.wait()


def main():
    count, builds = runs_and_builds(__doc__, 1)
    scratch = tempfile.mkdtemp(prefix="lumerin-picture-cursor-")
    try:
        subprocess.run([sys.executable, MAKE, scratch, "honest.exr"], check=True)
        picture = os.path.join(scratch, "honest.exr")
        print("seconds from the request: busy cursor / cursor back / answer")
        for run in range(count):
            cells = [one_run(build, picture, scratch) for build in builds]
            print("run %d  %s" % (run + 1, "  ".join("%-30s" % cell for cell in cells)))
        print("        %s" % "  ".join("%-30s" % build[-30:] for build in builds))
    finally:
        shutil.rmtree(scratch)
    return 0


if __name__ == "__main__":
    sys.exit(main())
