"""hostsim of a build, driven a command at a time, for the picture benches."""

import os
import subprocess
import sys


def host(build):
    """hostsim with the build's connection library, its output read line by line."""
    env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    return subprocess.Popen([os.path.join(build, "tools", "hostsim", "hostsim"),
                             os.path.join(build, "lib", "libLumerin5Connection.so.1")],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, env=env, bufsize=1)


def ask(process, command, answer):
    """Sends a command; the first line of output holding answer."""
    process.stdin.write(command + "\n")
    process.stdin.flush()
    for line in process.stdout:
        if answer in line:
            return line.strip()
    sys.exit("hostsim ended before: " + answer)
