#!/usr/bin/env python3
"""Host requests to the real studio: hostsim starts build/<dir>/bin/Lumerin5 in live mode through
the library and asks IsRunning, one request at a time, timed from this script. Prints the median
and 99th percentile of each round and of hostsim's own echo (what the pipe to hostsim adds).
    bench/app/bench_host_requests.py BUILD_DIR [requests per round] [rounds]"""
import os
import subprocess
import sys
import time


def percentiles(samples):
    samples = sorted(samples)
    return samples[len(samples) // 2], samples[min(len(samples) - 1, int(len(samples) * 0.99))]


def main():
    build = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    host = subprocess.Popen([os.path.join(build, "tools/hostsim/hostsim"),
                             os.path.join(build, "lib/libLumerin5Connection.so.1")],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env,
                            bufsize=1)

    def send(command):
        host.stdin.write(command + "\n")
        host.stdin.flush()

    def until(text):
        for line in host.stdout:
            if text in line:
                return line.strip()
        sys.exit("hostsim ended before: " + text)

    def timed(command, answer):
        samples = []
        for _ in range(count):
            start = time.perf_counter_ns()
            send(command)
            until(answer)
            samples.append((time.perf_counter_ns() - start) / 1e6)
        return percentiles(samples)

    until("loaded")
    send("init 15 bench 1.0")
    opened = until("init -> ")
    print(opened)
    if opened != "init -> ZARIM_OK":
        send("quit")
        return 1
    for index in range(rounds):
        median, p99 = timed("running", "running -> ")
        print("round %d of %d, %d IsRunning requests (ms): median %.3f p99 %.3f"
              % (index + 1, rounds, count, median, p99))
    median, p99 = timed("echo pong", "pong")
    print("hostsim's own echo (ms): median %.3f p99 %.3f" % (median, p99))
    send("exit")
    print(until("exit -> "))
    send("quit")
    host.wait(timeout=60)
    return 0


if __name__ == "__main__":
    sys.exit(main())
