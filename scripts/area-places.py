#!/usr/bin/env python3
"""Writes each core area's place in cmake/CoreAreas.txt into the area's README.

The order lives in one list; a README says where its area stands in it. Adding an area moves the
numbers of the areas after it, so this rewrites every README's place line from the list (and adds
one where a README has none). Run it after changing cmake/CoreAreas.txt.
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
areas = [line.strip() for line in (root / "cmake/CoreAreas.txt").read_text().splitlines()
         if re.match(r"[A-Za-z]", line)]
place_line = re.compile(r"Number \d+ of \d+ in cmake/CoreAreas\.txt \([^)]*\)")


def place_of(index):
    before = "last" if index == len(areas) - 1 else f"before {areas[index + 1]}"
    after = "first" if index == 0 else f"after {areas[index - 1]}"
    return f"Number {index + 1} of {len(areas)} in cmake/CoreAreas.txt ({after}, {before})"


missing = []
for index, area in enumerate(areas):
    readme = root / "core" / area / "README.md"
    if not readme.exists():
        missing.append(area)
        continue
    text = readme.read_text()
    place = place_of(index)
    if place_line.search(text):
        text = place_line.sub(place, text, count=1)
    else:
        text = text.rstrip("\n") + (f"\n\n## Place among the areas\n\n{place}. It includes only areas "
                                    "earlier in that list.\n")
    readme.write_text(text)
if missing:
    sys.exit("areas without a README: " + ", ".join(missing))
