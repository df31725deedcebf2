"""What the side-by-side picture benches share: their command line and their bench programs in
builds made before those programs existed."""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DECODER = "lumerin5-picture-decoder"


def runs_and_builds(usage, runs):
    """[--runs N] BUILD_DIR... of the command line: N (runs when not given) and the builds'
    absolute paths; exits with the usage when no build is named."""
    arguments = sys.argv[1:]
    if arguments[:1] == ["--runs"]:
        runs = int(arguments[1])
        arguments = arguments[2:]
    builds = [os.path.abspath(build) for build in arguments]
    if not builds:
        sys.exit(usage)
    return runs, builds


def bench_program(build, scratch, name, source, archives, libraries):
    """The build's bench/dialogs/NAME; for a build without it, NAME compiled into a folder of
    scratch from this tree's SOURCE against the build's own headers and static ARCHIVES (paths
    in the build) and LIBRARIES (link flags), beside a link to that build's decoder."""
    program = os.path.join(build, "bench", "dialogs", name)
    if os.path.exists(program):
        return program
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        tree = re.search(r"^CMAKE_HOME_DIRECTORY:INTERNAL=(.*)$", cache.read(), re.M).group(1)
    folder = tempfile.mkdtemp(dir=scratch)
    program = os.path.join(folder, name)
    subprocess.run(["c++", "-std=c++17", "-O2", "-I", os.path.join(tree, "src"),
                    os.path.join(HERE, source), "-o", program] +
                   [os.path.join(build, archive) for archive in archives] + libraries, check=True)
    os.symlink(os.path.join(build, "bin", DECODER), os.path.join(folder, DECODER))
    return program


def print_side_by_side(rows, builds, cell, headings=None):
    """The rows (a label, then a cell for each build) under the builds' names, each column CELL
    characters wide; HEADINGS, when given, is a line of its own under the names."""
    width = max(len(row[0]) for row in rows)
    print("%-*s  %s" % (width, "", "  ".join("%-*s" % (cell, build[-cell:]) for build in builds)))
    if headings:
        print("%-*s  %s" % (width, headings[0],
                            "  ".join("%-*s" % (cell, headings[1]) for _ in builds)))
    for row in rows:
        print("%-*s  %s" % (width, row[0], "  ".join("%-*s" % (cell, text) for text in row[1:])))
