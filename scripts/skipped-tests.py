#!/usr/bin/env python3
"""Tells which test cases skipped themselves in the last run, and why.

A case that skips itself (GTEST_SKIP) passes as far as ctest can tell, so a suite whose program
this machine lacks would pass without a word. Each shard writes GoogleTest's XML report into the
build folder's test-reports (cmake/Layers.cmake); this reads them all and prints how many cases ran
and skipped, then each reason with the cases it stopped.

    scripts/skipped-tests.py build/test/test-reports
"""
import collections
import pathlib
import sys
import xml.etree.ElementTree as ElementTree


def main() -> int:
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/test/test-reports")
    reports = sorted(folder.glob("*.xml"))
    if not reports:
        print(f"skipped-tests: no test reports in {folder}", file=sys.stderr)
        return 1
    ran = 0
    by_reason = collections.defaultdict(list)
    for report in reports:
        for case in ElementTree.parse(report).iter("testcase"):
            if case.get("status") == "notrun":
                continue  # filtered out or another shard's
            ran += 1
            skipped = case.find("skipped")
            if case.get("result") == "skipped" or skipped is not None:
                message = (skipped.get("message", "") if skipped is not None else "").strip()
                # GoogleTest writes the file and line, then "Skipped", then the reason given.
                reason = message.splitlines()[-1].strip() if message else "no reason given"
                by_reason[reason].append(f"{case.get('classname')}.{case.get('name')}")
    skipped_count = sum(len(cases) for cases in by_reason.values())
    print(f"skipped-tests: {skipped_count} of {ran} cases skipped themselves")
    for reason, cases in sorted(by_reason.items(), key=lambda item: -len(item[1])):
        shown = ", ".join(cases[:4]) + (f" and {len(cases) - 4} more" if len(cases) > 4 else "")
        print(f"  {len(cases)}: {reason} ({shown})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
