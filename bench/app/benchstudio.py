"""What the bench scripts share: a studio's private folders and the host simulator that starts it."""
import os
import subprocess


def private_studio_env(folder, **variables):
    """The environment of a studio whose home, runtime, config and temporary folders are below
    FOLDER, with the online update check off and its log in FOLDER/studio.log; VARIABLES are
    added (QT_QPA_PLATFORM is offscreen unless given)."""
    for sub in ("runtime", "home", "tmp", "config/Tessmoor"):
        os.makedirs(os.path.join(folder, sub), mode=0o700, exist_ok=True)
    with open(os.path.join(folder, "config/Tessmoor/LumerinV5.conf"), "w") as conf:
        conf.write("[General]\nGlCheckForUpdates=0\n")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=os.path.join(folder, "home"),
               XDG_RUNTIME_DIR=os.path.join(folder, "runtime"),
               XDG_CONFIG_HOME=os.path.join(folder, "config"),
               TMPDIR=os.path.join(folder, "tmp"),
               ZARIM_LOG_FILE=os.path.join(folder, "studio.log"))
    env.update(variables)
    return env


def start_hostsim(build, env):
    """BUILD's host simulator on the build's connection library, driven through its pipes."""
    return subprocess.Popen([os.path.join(build, "tools/hostsim/hostsim"),
                             os.path.join(build, "lib/libLumerin5Connection.so.1")],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, env=env)
