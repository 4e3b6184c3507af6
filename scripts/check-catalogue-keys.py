#!/usr/bin/env python3
"""Lists every key of resources/strings/en.json that no product code asks for, and fails when there is one.

A key is asked for when the program's own sources (app/, core/, platform/, not their tests) name the
key's member of core/Localization/Keys/*.inc or the dotted key itself, or when a lookup builds the key
from a dotted prefix and a case's text (`words("library.undo." + ...)`). A sentence builder of
core/Localization/Sentences asks for the keys it names only while code that runs calls it: product code
outside the builders (as `L10n::name(`, or by its bare name within core/Localization), or a builder
that is itself called so. Two lists beside this file name
the keys that may stay unasked, each with its reason after a '#':
  check-catalogue-keys-not-here.txt  words of what this desktop does not have;
  check-catalogue-keys-awaiting.txt  words of work under way on another branch, emptied when it lands.
A listed key that the code asks for after all is reported too, so neither list goes stale unseen.
Run with --self-test to see the check find an unasked key in a small tree of its own.
"""
import json
import pathlib
import re
import sys
import tempfile

here = pathlib.Path(__file__).resolve().parent
member_pattern = re.compile(r'TALLOWMERE_(?:FORMAT_)?KEY\((\w+),\s*"([^"]+)"')
prefix_lookup = re.compile(r'(?:words|fill)\(\s*"([\w.]+\.)"\s*\+')
product_folders = ("app", "core", "platform")
sentences_folder = pathlib.PurePath("core/Localization/Sentences")
# A definition at namespace scope whose body opens at the end of its signature and closes with a
# '}' alone at the start of a line, as the project's format lays builders out.
definition = re.compile(r"^(?![ \t#/}]|namespace\b|using\b)[^;{}]*?\b(\w+)\([^;{}]*?\)\s*(?:const\s*)?\{[ \t]*\n(.*?)^\}",
                        re.M | re.S)


def listed(path):
    keys = {}
    if not path.exists():
        return keys
    for line in path.read_text().splitlines():
        entry, _, reason = line.partition("#")
        if entry.strip():
            keys[entry.strip()] = reason.strip()
    return keys


def product_sources(root):
    """(path relative to the root, text) of each product source."""
    for folder in product_folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".hpp", ".inc"):
                continue
            parts = path.relative_to(root).parts
            if "tests" in parts or path.parent.name == "Keys" or path.stem == "KeyRegistry":
                continue
            yield pathlib.PurePath(*parts), path.read_text(errors="replace")


def called(name, text, bare):
    pattern = rf"\b{name}\s*\(" if bare else rf"\bL10n::{name}\s*\("
    return re.search(pattern, text) is not None


def running_sources(root):
    """The product sources that run: everything but the bodies of builders that nothing running calls."""
    others, localization, bodies = [], [], {}
    for path, text in product_sources(root):
        if path.parent != sentences_folder:
            others.append(text)
            if path.parts[:2] == ("core", "Localization"):
                localization.append(text)
            continue
        if path.suffix == ".hpp":
            continue  # declarations only
        for found in definition.finditer(text):
            bodies[found.group(1)] = bodies.get(found.group(1), "") + "\n" + found.group(2)
        others.append(definition.sub("", text))
    outside, inside = "\n".join(others), "\n".join(localization)
    live = {name for name in bodies if called(name, outside, False) or called(name, inside, True)}
    while True:
        reached = {name for name in bodies if name not in live and any(called(name, bodies[b], True) for b in live)}
        if not reached:
            break
        live |= reached
    return outside + "\n" + "\n".join(bodies[name] for name in sorted(live))


def unasked_keys(root):
    catalogue = json.loads((root / "resources/strings/en.json").read_text())
    members = {}
    for inc in (root / "core/Localization/Keys").glob("*.inc"):
        for member, key in member_pattern.findall(inc.read_text()):
            members.setdefault(key, []).append(member)
    sources = running_sources(root)
    names = set(re.findall(r"\b\w+\b", sources))
    prefixes = tuple(prefix_lookup.findall(sources))
    unasked = []
    for key in catalogue:
        if any(member in names for member in members.get(key, [])):
            continue
        if f'"{key}"' in sources or (prefixes and key.startswith(prefixes)):
            continue
        unasked.append(key)
    return unasked


def check(root, lists, say=print):
    not_here = listed(lists / "check-catalogue-keys-not-here.txt")
    awaiting = listed(lists / "check-catalogue-keys-awaiting.txt")
    unasked = unasked_keys(root)
    failed = False
    for key in unasked:
        if key in not_here:
            say(f"not on this desktop: {key} ({not_here[key]})")
        elif key in awaiting:
            say(f"awaiting work: {key} ({awaiting[key]})")
        else:
            say(f"check-catalogue-keys: no code asks for {key}", file=sys.stderr)
            failed = True
    for key in sorted((set(not_here) | set(awaiting)) - set(unasked)):
        say(f"check-catalogue-keys: {key} is listed as unasked but the code asks for it", file=sys.stderr)
        failed = True
    say(f"check-catalogue-keys: {len(unasked)} keys unasked, "
          f"{sum(k not in not_here and k not in awaiting for k in unasked)} of them unlisted")
    return not failed


def self_test():
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        (root / "resources/strings").mkdir(parents=True)
        (root / "core/Localization/Keys").mkdir(parents=True)
        (root / "app/Tests/tests").mkdir(parents=True)
        (root / "core/Localization/Sentences").mkdir(parents=True)
        (root / "resources/strings/en.json").write_text(json.dumps(
            {"a.byMember": "", "a.byLiteral": "", "a.undo.one": "", "a.onlyInTests": "", "a.never": "",
             "a.called": "", "a.calledByCalled": "", "a.uncalled": "", "a.byUncalled": ""}))
        (root / "core/Localization/Keys/K.inc").write_text(
            'TALLOWMERE_KEY(byMember, "a.byMember")\nTALLOWMERE_KEY(onlyInTests, "a.onlyInTests")\n'
            'TALLOWMERE_KEY(calledKey, "a.called")\nTALLOWMERE_KEY(deeperKey, "a.calledByCalled")\n'
            'TALLOWMERE_KEY(uncalledKey, "a.uncalled")\nTALLOWMERE_KEY(byUncalledKey, "a.byUncalled")\n')
        (root / "core/Localization/Sentences/S.hpp").write_text(
            "std::string told(const Strings& s);\nstd::string untold(const Strings& s);\n")
        (root / "core/Localization/Sentences/S.cpp").write_text(
            "namespace {\n\nstd::string deeper(const Strings& s) {\n  return s.words(deeperKey);\n}\n\n"
            "std::string byUncalled(const Strings& s) {\n  return s.words(byUncalledKey);\n}\n\n}  // namespace\n\n"
            "std::string told(const Strings& s) {\n  return s.words(calledKey) + deeper(s);\n}\n\n"
            "std::string untold(const Strings& s) {\n  return s.words(uncalledKey) + byUncalled(s);\n}\n")
        (root / "app/Tests/View.cpp").write_text(
            'f(L10n::byMember); g("a.byLiteral"); strings.words("a.undo." + text); h(L10n::told(strings));\n'
            "meeting.untold();\n")
        (root / "app/Tests/tests/ViewTests.cpp").write_text("f(L10n::onlyInTests); L10n::untold(strings);\n")
        found = unasked_keys(root)
        if found != ["a.onlyInTests", "a.never", "a.uncalled", "a.byUncalled"]:
            print(f"check-catalogue-keys self-test: found {found}", file=sys.stderr)
            return False
        (root / "lists").mkdir()
        (root / "lists/check-catalogue-keys-awaiting.txt").write_text("a.never # later\na.byMember # stale\n")
        if check(root, root / "lists", say=lambda *words, **where: None):
            print("check-catalogue-keys self-test: an unlisted and a stale key passed", file=sys.stderr)
            return False
    return True


if __name__ == "__main__":
    if "--self-test" in sys.argv:
        sys.exit(0 if self_test() else 1)
    sys.exit(0 if check(here.parent, here) else 1)
