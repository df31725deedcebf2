#!/usr/bin/env python3
"""Writes a project of COUNT lights for memory measurements of the studio:
   bench/app/make_lights_project.py SAVED_PROJECT OUT.qmb COUNT
The header of a saved project is kept and its second light is copied COUNT times, each copy with
its own id, name and place on the map (a grid over longitude and latitude). From the two-light
project in tests/scene/project/corpus, 2,000 lights make a file of 95 MB. Open the result in
build/test/bin/Lumerin5 under xvfb-run with HOME set to a fresh folder and read VmRSS and VmHWM
from /proc/PID/status."""
import math
import re
import sys

source, target, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
text = open(source, encoding="utf-8").read()
start = text.index("<nodecount>")
nodes = re.findall(r"<node>\n.*?\n</node>\n", text[start:], re.S)
if len(nodes) < 2:
    sys.exit("the project needs a second light to copy")
light = nodes[1]
columns = 50
rows = math.ceil(count / columns)
parts = [text[:start], "<nodecount>%d</nodecount>\n" % count]
for index in range(count):
    longitude = (index % columns + 0.5) / columns * 2 * math.pi
    latitude = (index // columns + 0.5) / rows * math.pi
    node = re.sub(r"<nodeid>[^<]*</nodeid>", "<nodeid>%d</nodeid>" % index, light, 1)
    node = re.sub(r"<longitide>[^<]*</longitide>", "<longitide>%.8f</longitide>" % longitude,
                  node, 1)
    node = re.sub(r"<latitude>[^<]*</latitude>", "<latitude>%.8f</latitude>" % latitude, node, 1)
    node = re.sub(r"<nodename>[^<]*</nodename>", "<nodename>Light %d</nodename>" % index, node, 1)
    parts.append(node)
parts.append("</ZARIMProject>\n")
with open(target, "w", encoding="utf-8") as out:
    out.write("".join(parts))
