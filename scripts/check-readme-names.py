#!/usr/bin/env python3
"""Fails when an area folder has no README, when an area README has MAX_AREA_README_LINES lines or more, or when an area README names a source file or a `Type::member` that the tree does not have.

A README is read by the next engineer as the map of its area, so a name in it that no longer exists
sends them looking for nothing, and a README that grows into a diary stops being read: it says what
the area is for, its main types, what it includes and who includes it, and long figures go to docs/. Names are taken from backticks: a file name with a source or
document extension, and `Type::member` (with or without a call's parentheses). A file counts when a
file of that name (or that path, from the README's folder or the root) is tracked; a member counts
when the type is declared somewhere and the member's name appears in a file that declares the type
or in a line that says `Type::member`.
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FILE_NAME = re.compile(r"^[\w./-]+\.(hpp|cpp|cc|h|md|sh|py|cmake)$")
MEMBER = re.compile(r"^(?:[\w:]*::)?([A-Z]\w*)::(~?[A-Za-z_]\w*)(?:\(.*\))?$")
QT_NAME = re.compile(r"^Q[A-Z]\w*$|^Qt$")
SOURCE_SUFFIXES = {".hpp", ".cpp", ".cc", ".h"}
MAX_AREA_README_LINES = 80
# Guides still being cut to size, each with why it may stay long for now. Keep this empty.
LONG_README_PENDING = {}


def tracked_files():
    listing = subprocess.run(["git", "ls-files"], cwd=ROOT, check=True, capture_output=True, text=True)
    return [ROOT / line for line in listing.stdout.splitlines()]


def main():
    files = tracked_files()
    names = {f.name for f in files}
    paths = {f.relative_to(ROOT).as_posix() for f in files}
    sources = {f: f.read_text(errors="replace") for f in files if f.suffix in SOURCE_SUFFIXES and f.exists()}
    readmes = [f for f in files if f.name == "README.md" and f.parent != ROOT and f.exists()]
    declared = {}
    for path, text in sources.items():
        for match in re.finditer(r"\b(?:class|struct|enum class|enum|using|namespace)\s+(?:\w+::)*([A-Z]\w*)\b", text):
            declared.setdefault(match.group(1), set()).add(path)
        # A header's free functions are named after its file (`RecordTime::recordingTime`).
        declared.setdefault(path.stem, set()).add(path)

    def file_exists(readme, name):
        if "/" not in name:
            return name in names
        here = (readme.parent / name).resolve()
        return here.exists() or name in paths or name.lstrip("./") in paths

    def member_exists(type_name, member):
        homes = declared.get(type_name)
        if not homes:
            return False
        word = re.compile(r"\b" + re.escape(member) + r"\b")
        if any(word.search(sources[h]) for h in homes):
            return True
        qualified = type_name + "::" + member
        return any(qualified in text for text in sources.values())

    failures = []
    areas = [ROOT / "base", ROOT / "service"] + [
        d for layer in ("packages", "core", "platform", "app", "tools")
        for d in sorted((ROOT / layer).iterdir()) if d.is_dir() and d.name != "tests"]
    for area in areas:
        readme = area / "README.md"
        where = readme.relative_to(ROOT).as_posix()
        if not readme.exists():
            failures.append(f"{area.relative_to(ROOT)}: no README.md")
            continue
        lines = len(readme.read_text(errors="replace").splitlines())
        if lines < MAX_AREA_README_LINES:
            if where in LONG_README_PENDING:
                failures.append(f"{where}: {lines} lines now, take it out of LONG_README_PENDING")
            continue
        if where in LONG_README_PENDING:
            print(f"note: {where} has {lines} lines, allowed for now: {LONG_README_PENDING[where]}")
            continue
        failures.append(f"{where}: {lines} lines, an area README must stay under {MAX_AREA_README_LINES}")
    for readme in sorted(readmes):
        text = readme.read_text(errors="replace")
        for lineno, line in enumerate(text.splitlines(), 1):
            for token in re.findall(r"`([^`\n]+)`", line):
                token = token.strip()
                where = f"{readme.relative_to(ROOT)}:{lineno}"
                if FILE_NAME.match(token):
                    if not file_exists(readme, token):
                        failures.append(f"{where}: no file {token}")
                    continue
                match = MEMBER.match(token)
                if match and QT_NAME.match(match.group(1)):
                    continue  # a Qt type, documented by Qt
                if match and not member_exists(match.group(1), match.group(2)):
                    failures.append(f"{where}: no {match.group(1)}::{match.group(2)}")
    for failure in failures:
        print(failure)
    if failures:
        print(f"{len(failures)} problems in area READMEs", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
