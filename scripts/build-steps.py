#!/usr/bin/env python3
"""What a build's time was made of, from its .ninja_log.

    scripts/build-steps.py build/test/.ninja_log [--jobs 2] [--top 20]

Prints the steps' total time beside the build's wall time, the time of each target and of each
kind of step (unity batches, sources compiled on their own, precompiled headers, archives, links, the rest),
how long fewer steps ran than the build had jobs (cores left idle: at the end, a long last batch),
and the slowest steps. A cold build's log is the one to read: a cache hit takes no time of its own.
"""

import argparse
import collections
import re
import sys


def read_steps(path):
    """One (start, end, outputs) per command: a command with several outputs logs each on a line
    of its own with the same times and hash, and a step run again replaces the earlier one."""
    latest = {}
    with open(path, encoding="utf-8") as log:
        for line in log:
            if line.startswith("#"):
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 5:
                continue
            start, end, _, output, command_hash = fields
            latest[output] = (int(start), int(end), command_hash)
    commands = collections.defaultdict(list)
    for output, (start, end, command_hash) in latest.items():
        commands[(start, end, command_hash)].append(output)
    return [(start / 1000, end / 1000, sorted(outputs)) for (start, end, _), outputs in commands.items()]


TARGET = re.compile(r"(?:^|/)CMakeFiles/([^/]+)\.dir/")


def target_of(output):
    found = TARGET.search(output)
    if found:
        return found.group(1)
    name = output.rsplit("/", 1)[-1]
    if name.endswith("_autogen") or "_autogen/" in output:
        return output.split("_autogen")[0].rsplit("/", 1)[-1]
    return re.sub(r"^lib|\.a$", "", name)


def kind_of(output):
    if output.endswith(".gch"):
        return "precompiled headers"
    if "/unity/" in output and output.endswith(".o"):
        return "unity batches"
    if output.endswith(".o"):
        return "sources on their own"
    if "_autogen" in output or output.endswith("timestamp"):
        return "moc"
    if "CMakeFiles" in output or output.endswith((".ninja", "verify_globs")):
        return "other"
    if output.endswith(".a"):
        return "archives"
    return "links"


def idle_time(steps, jobs):
    """Seconds during which fewer than `jobs` steps ran, overall and in the build's last stretch
    (from the last moment all jobs were busy to the end)."""
    events = sorted([(start, 1) for start, _, _ in steps] + [(end, -1) for _, end, _ in steps])
    running = 0
    idle = 0.0
    last_full = events[0][0] if events else 0.0
    previous = events[0][0] if events else 0.0
    for moment, change in events:
        if running < jobs:
            idle += (moment - previous) * (jobs - running) / jobs
        elif moment > previous:
            last_full = moment
        running += change
        previous = moment
    end = events[-1][0] if events else 0.0
    return idle, end - last_full


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("log")
    parser.add_argument("--jobs", type=int, default=2, help="the build's -j (default 2)")
    parser.add_argument("--top", type=int, default=20, help="how many of the slowest steps to list")
    args = parser.parse_args()

    steps = read_steps(args.log)
    if not steps:
        sys.exit(f"{args.log}: no steps")
    first = min(start for start, _, _ in steps)
    last = max(end for _, end, _ in steps)
    total = sum(end - start for start, end, _ in steps)
    idle, tail = idle_time(steps, args.jobs)
    print(f"{len(steps)} steps, {total / 60:.1f} min of step time in {(last - first) / 60:.1f} min "
          f"of wall time at -j{args.jobs}")
    print(f"cores idle: {idle / 60:.1f} min of each core's wall time; the last stretch with fewer "
          f"than {args.jobs} steps running: {tail:.0f} s")

    for title, key in (("by target", lambda outputs: target_of(outputs[0])),
                       ("by kind of step", lambda outputs: kind_of(outputs[0]))):
        groups = collections.defaultdict(lambda: [0, 0.0])
        for start, end, outputs in steps:
            group = groups[key(outputs)]
            group[0] += 1
            group[1] += end - start
        print(f"\n{title} (steps, seconds, share of the step time):")
        for name, (count, seconds) in sorted(groups.items(), key=lambda item: -item[1][1]):
            if seconds >= 1:
                print(f"  {name:32} {count:4} {seconds:8.0f} {100 * seconds / total:5.1f} %")

    print(f"\nslowest {args.top} steps (seconds, started at minute):")
    for start, end, outputs in sorted(steps, key=lambda step: step[0] - step[1])[:args.top]:
        print(f"  {end - start:7.1f}  {(start - first) / 60:5.1f}  {outputs[0]}")


if __name__ == "__main__":
    main()
