#!/usr/bin/env python3
"""Measured costs of the test suite, and the shards that follow from them.

Reads the runs of the suite given (each a folder holding each GoogleTest shard's XML report,
`<executable>.shard<N>.xml`, written when the build is configured with
`-DTALLOWMERE_TEST_TIMES=folder`, and the run's `CTestCostData.txt`, copied from the build's
Testing/Temporary), then:

  --slowest N   lists the N slowest cases, the slowest shards and each executable's total;
  --write FILE  writes the cost table cmake/Layers.cmake reads (cmake/TestCosts.txt): for each test
                executable how many shards it runs as and what each is expected to take, for each
                other test what it took.

A case's time is its median over the runs (a run that failed it by waiting out a patience does
not set it); a shard's time beyond its cases' (the process's start, its suites' set-ups, the leak
check at its exit) is the executable's overhead, paid once per shard. GoogleTest deals an
executable's cases out in the order they are listed, the i-th runnable one to shard i mod N, so
the time of each shard follows from the cases' times. An executable runs as one shard per
SHARD_SECONDS of its time: at `ctest -j4` on two cores the run is bound by its total work (it
ends about a quarter of the sum of its tests' times after it began), so more shards only add
their overhead, while a long shard costs nothing once it is started first, which its measured
cost makes ctest do.

  scripts/test-costs.py --build build/test --slowest 40 RUN...
  scripts/test-costs.py --build build/test --write cmake/TestCosts.txt --note "..." RUN...
"""
import argparse
import collections
import datetime
import glob
import json
import math
import os
import re
import statistics
import subprocess
import sys
import xml.etree.ElementTree as ET

SHARD_SECONDS = 60
MOST_SHARDS = 12


def read_run(folder):
    """The cases' times and the shards' wall times of one run."""
    cases = {}  # (executable, case) -> seconds
    failed = set()
    shards = collections.defaultdict(dict)  # executable -> {index: sum of its cases}
    for path in glob.glob(os.path.join(folder, '*.shard*.xml')):
        match = re.match(r'(.+)\.shard(\d+)\.xml$', os.path.basename(path))
        executable, index = match.group(1), int(match.group(2))
        root = ET.parse(path).getroot()
        total = 0.0
        for suite in root.iter('testsuite'):
            for case in suite.iter('testcase'):
                if case.get('status') == 'notrun':
                    continue
                name = suite.get('name') + '.' + case.get('name')
                seconds = float(case.get('time', 0))
                cases[(executable, name)] = seconds
                total += seconds
                if case.find('failure') is not None:
                    failed.add((executable, name))
        shards[executable][index] = total
    walls = {}
    cost_data = os.path.join(folder, 'CTestCostData.txt')
    if os.path.exists(cost_data):
        for line in open(cost_data):
            fields = line.split()
            if len(fields) == 3:
                walls[fields[0]] = float(fields[2])
    return cases, failed, shards, walls


def ctest_tests(build):
    """Each test's name and command, as ctest holds them."""
    shown = subprocess.run(['ctest', '--show-only=json-v1'], cwd=build, capture_output=True, text=True, check=True)
    return {test['name']: test.get('command', []) for test in json.loads(shown.stdout)['tests']}


def listed_cases(executable_path):
    """The executable's runnable cases in the order GoogleTest deals them to shards."""
    listed = subprocess.run([executable_path, '--gtest_list_tests'], capture_output=True, text=True,
                            env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))
    names, suite = [], None
    for line in listed.stdout.splitlines():
        if not line.strip() or line.startswith('Running main'):
            continue
        if not line.startswith(' '):
            suite = line.split()[0]
        else:
            case = line.split()[0]
            if not suite.startswith('DISABLED_') and not case.startswith('DISABLED_'):
                names.append(suite + case)
    return names


def shard_times(order, times, overhead, count):
    shards = [overhead] * count
    for index, name in enumerate(order):
        shards[index % count] += times.get(name, 0.0)
    return shards


def chosen_split(order, times, overhead):
    """As many shards as SHARD_SECONDS go into the executable's time, each paying the overhead."""
    total = sum(times.get(name, 0.0) for name in order)
    count = max(1, min(MOST_SHARDS, math.ceil((total + overhead) / SHARD_SECONDS)))
    return shard_times(order, times, overhead, count)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('runs', nargs='+')
    parser.add_argument('--build', default='build/test')
    parser.add_argument('--slowest', type=int)
    parser.add_argument('--write')
    parser.add_argument('--note', default='')
    args = parser.parse_args()

    runs = [read_run(folder) for folder in args.runs]
    samples = collections.defaultdict(list)
    failed_in = collections.Counter()
    for cases, failed, _, _ in runs:
        for key, seconds in cases.items():
            if key not in failed:
                samples[key].append(seconds)
        for key in failed:
            failed_in[key] += 1
    for cases, failed, _, _ in runs:  # a case that failed in every run still has a time
        for key in failed:
            if not samples[key]:
                samples[key].append(cases[key])
    times = {key: statistics.median(values) for key, values in samples.items()}

    walls = collections.defaultdict(list)
    overheads = collections.defaultdict(list)
    for _, _, shards, run_walls in runs:
        for name, seconds in run_walls.items():
            walls[name].append(seconds)
        for executable, by_index in shards.items():
            for index, cases_seconds in by_index.items():
                wall = run_walls.get(f'{executable}.shard{index}')
                if wall is not None:
                    overheads[executable].append(max(0.0, wall - cases_seconds))

    if args.slowest:
        print(f'{len(times)} cases, {sum(times.values()):.0f} s of case time (median of {len(runs)} runs)')
        print('the slowest cases:')
        for (executable, name), seconds in sorted(times.items(), key=lambda item: -item[1])[:args.slowest]:
            failures = failed_in[(executable, name)]
            print(f'  {seconds:7.2f} s  {executable}  {name}' + (f'  (failed in {failures})' if failures else ''))
        print('the slowest tests (median wall time):')
        for name, values in sorted(walls.items(), key=lambda item: -statistics.median(item[1]))[:args.slowest]:
            print(f'  {statistics.median(values):7.2f} s  {name}')
        print('each executable: its cases, and what each shard spent besides them (median):')
        per_executable = collections.defaultdict(float)
        for (executable, _), seconds in times.items():
            per_executable[executable] += seconds
        for executable, seconds in sorted(per_executable.items(), key=lambda item: -item[1]):
            overhead = statistics.median(overheads[executable]) if overheads[executable] else 0.0
            print(f'  {seconds:7.1f} s  {executable}  (+{overhead:.1f} s a shard)')

    if args.write:
        tests = ctest_tests(args.build)
        by_executable = collections.defaultdict(dict)
        for (executable, name), seconds in times.items():
            by_executable[executable][name] = seconds
        lines = []
        done = set()
        for test, command in sorted(tests.items()):
            match = re.match(r'(.+)\.shard\d+$', test)
            if match and command:
                executable = match.group(1)
                if executable in done or executable not in by_executable:
                    continue
                done.add(executable)
                order = listed_cases(command[0])
                overhead = statistics.median(overheads[executable]) if overheads[executable] else 0.0
                shards = chosen_split(order, by_executable[executable], overhead)
                lines.append(executable + ''.join(f' {max(1, round(seconds))}' for seconds in shards))
            elif not match and walls.get(test):
                lines.append(f'{test} {max(1, round(statistics.median(walls[test])))}')
        with open(args.write, 'w') as out:
            out.write('# The seconds each shard of each test executable (and each other test) is expected to take at\n'
                      '# `ctest -j4` on two busy cores, and so how many shards it runs as: written by\n'
                      '# scripts/test-costs.py from measured runs; read by cmake/Layers.cmake. Measure again, do\n'
                      '# not edit by hand.\n')
            out.write(f'# {datetime.date.today().isoformat()}, from {len(runs)} run' + ('s' if len(runs) > 1 else '') +
                      (f': {args.note}' if args.note else '') + '\n')
            out.write('\n'.join(lines) + '\n')
        print(f'test-costs: wrote {args.write} ({len(lines)} entries)', file=sys.stderr)


if __name__ == '__main__':
    main()
