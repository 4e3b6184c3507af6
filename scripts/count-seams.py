#!/usr/bin/env python3
"""Counts how the parts of the program meet: friend declarations between product classes, virtual
functions per interface, public `std::function` hook fields, and the classes with the most public
members. Reads the headers of core/ and app/ (tests, bench and fuzz left out), so it runs in seconds.

- a friend is a `friend class X;` in a product header; one naming a class that no product source
  defines (a test's probe or parts fixture) is a test seam and is counted apart;
- an interface's virtuals are the `virtual` member functions its own body declares;
- a hook field is a public data member whose type is `std::function<...>`, counted by its kind:
  a notification (a part tells that something happened: `closed`, `didComplete`, `willPlay`;
  more than one listener is possible, so it belongs in `base::Listeners` or a Qt signal), a
  dependency (a function a part is handed to do or answer something: a clock, a sender, a reader,
  a predicate, in a class of its setup), an action (what a view's control does, wired by the view's
  one owner: a view's actions bundle), or a value's own function (a menu item's act, a migration
  step, a hold's release, the callbacks of one call). The kind is read from the field's name (a
  notification names what happened: `...Changed`, `did...`, `...Written`), what it answers (a
  dependency answers something) and its class's name (`...Actions`, `...Setup`); a notification
  in a setup struct is an outlet the part is given at its making, counted apart;
- a class's public members are the declarations in its public part (functions, data, nested types
  and constants; `using` (alias templates too), `friend`, `static_assert` and access labels left
  out); a declaration with a braced default argument counts once.

    scripts/count-seams.py               # the figures
    scripts/count-seams.py --over 60     # also every class over that many public members
    scripts/count-seams.py --rev REV     # the figures of a commit (read through git, no checkout)
    scripts/count-seams.py --hooks notification  # also every hook field of that kind
"""
import argparse
import importlib.util
import pathlib
import re
import subprocess

ROOT = pathlib.Path(__file__).resolve().parent.parent
_spec = importlib.util.spec_from_file_location("members", ROOT / "scripts" / "check-test-only-members.py")
members = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(members)

SCANNED = ("core/", "app/")
TEST_PLACES = re.compile(r"(^|/)tests/|^testsupport/|^bench/|^fuzz/")
FRIEND = re.compile(r"\bfriend\s+(?:class|struct)\s+([A-Za-z_]\w*)\s*;")
NOT_MEMBERS = ("friend", "using", "typedef", "static_assert")


def sources(rev, suffixes=(".hpp",)):
    if rev:
        listing = subprocess.run(["git", "ls-tree", "-r", "--name-only", rev], cwd=ROOT, check=True,
                                 capture_output=True, text=True).stdout.splitlines()
    else:
        listing = subprocess.run(["git", "ls-files", "-co", "--exclude-standard"], cwd=ROOT, check=True,
                                 capture_output=True, text=True).stdout.splitlines()
    for path in listing:
        if not path.endswith(suffixes) or not path.startswith(SCANNED) or TEST_PLACES.search(path):
            continue
        if rev:
            text = subprocess.run(["git", "show", f"{rev}:{path}"], cwd=ROOT, check=True, capture_output=True,
                                  text=True, errors="replace").stdout
        elif (ROOT / path).exists():
            text = (ROOT / path).read_text(errors="replace")
        else:
            continue
        yield path, members.spoken(text)


def classes(text):
    """(name, [(access, statement)]) for each class or struct a header defines."""
    for head in members.CLASS_HEAD.finditer(text):
        kind, name = head.group(1), head.group(2)
        opening = head.end() - 1
        body = text[opening + 1:members.closing_brace(text, opening)]
        yield name, list(whole_declarations(members.top_level_statements(body, "public" if kind == "struct" else "private")))


def whole_declarations(statements):
    """Joins a declaration that a braced default argument (`Finished finished = {}`) cut in two: a
    part whose parentheses are still open runs on into the next."""
    held = None
    for access, statement in statements:
        if held:
            access, statement = held[0], held[1] + statement
        if statement.count("(") > statement.count(")"):
            held = (access, statement)
            continue
        held = None
        yield access, statement
    if held:
        yield held


def is_member(statement):
    # An alias template (`template <typename T> using Answer = ...`) is a `using` too.
    words = re.sub(r"^\s*template\s*<[^;{]*?>\s*(?=using\b)", "", statement).split()
    return bool(words) and words[0] not in NOT_MEMBERS


def is_hook(statement):
    text = " ".join(statement.split())
    if not text.startswith("std::function<"):
        return False
    # The type's closing `>` then a name: a field, not a function answering a std::function.
    depth = 0
    for index, char in enumerate(text):
        depth += char == "<"
        depth -= char == ">"
        if depth == 0 and char == ">":
            rest = text[index + 1:].strip()
            return re.match(r"[A-Za-z_]\w*\s*(=|\{|$)", rest) is not None
    return False


# The words of a hook's name that say something happened (camel-case words, lower-cased).
EVENT_WORDS = {
    "added", "answered", "arrived", "began", "changed", "clicked", "closed", "complete", "deleted",
    "done", "ended", "handled", "held", "hovered", "idle", "imported", "moved", "opened", "read",
    "reached", "received", "recorded", "registered", "removed", "requested", "returned", "saved",
    "sent", "stalled", "switched", "turned", "written",
}
EVENT_PREFIXES = ("did", "will", "on")
# Classes whose hooks are what a view's controls do, handed over by the view's one owner.
ACTION_CLASSES = re.compile(r"(Actions|Acts|Act|Targets)$")
# Classes whose hooks are what a part is given to work with.
DEPENDENCY_CLASSES = re.compile(
    r"((Setup|Dependencies|Links|Services|Parts|Timing|Pacing|Environment|Clocks|Runtime|Tools|"
    r"Callbacks|Components|Knobs|Readers|Sources|Hooks)|^(Words|Motion|Speakers|Sharing|Views))$")
# Value types that carry a function of their own.
VALUE_CLASSES = {"Item", "Action", "Row", "UpgradeStep", "FolderAccessHold", "Other", "Question", "Content",
                 "Context", "Act", "MergeTools", "DecodeCallbacks"}
NOT_EVENTS = {"onMainThread", "whenIdle"}  # where or when work runs, not what happened
KINDS = ("notification", "dependency", "action", "value")
PLURALS = {"notification": "notifications", "dependency": "dependencies", "action": "actions",
           "value": "values' own functions"}


def hook_parts(statement):
    """(return type, field name) of a hook field."""
    text = " ".join(statement.split())
    depth = 0
    for index, char in enumerate(text):
        depth += char == "<"
        depth -= char == ">"
        if depth == 0 and char == ">":
            signature = text[len("std::function<"):index]
            name = re.match(r"\s*([A-Za-z_]\w*)", text[index + 1:]).group(1)
            return signature.split("(", 1)[0].strip(), name
    return "", ""


def names_an_event(name):
    words = [w.lower() for w in re.findall(r"[a-z]+|[A-Z][a-z]*", name)]
    tense = {"did", "will"}  # `recordingWillStart` as well as `willPlay`
    return bool(words) and (words[0] in EVENT_PREFIXES and len(words) > 1 or
                            any(w in EVENT_WORDS or w in tense and w is not words[-1] for w in words))


def hook_kind(path, class_name, statement):
    answers, name = hook_parts(statement)
    if class_name in VALUE_CLASSES:
        return "value"
    if answers == "void" and name not in NOT_EVENTS and names_an_event(name):
        return "notification"
    if ACTION_CLASSES.search(class_name) or ACTION_CLASSES.search(pathlib.Path(path).stem):
        return "action"  # a bundle's own field, or one of its groups
    if answers != "void" or DEPENDENCY_CLASSES.search(class_name):
        return "dependency"
    return "action"  # a widget's own field for what one of its controls does


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--over", type=int, default=60)
    parser.add_argument("--rev")
    parser.add_argument("--hooks", choices=KINDS, help="also list every hook field of this kind")
    parser.add_argument("--virtuals", default="core/Library/", help="the folder whose interfaces are listed")
    arguments = parser.parse_args()

    product = dict(sources(arguments.rev, (".hpp", ".cpp")))
    defined = {head.group(2) for text in product.values() for head in members.CLASS_HEAD.finditer(text)}
    friends, probes = [], 0
    hooks = {kind: [] for kind in KINDS}
    public_counts, virtual_counts = [], []
    for path, text in product.items():
        if not path.endswith(".hpp"):
            continue
        for match in FRIEND.finditer(text):
            if match.group(1) not in defined:
                probes += 1
            else:
                friends.append(f"{path}: {match.group(1)}")
        for name, statements in classes(text):
            public = [s for access, s in statements if access == "public" and is_member(s)]
            for statement in public:
                if is_hook(statement):
                    hooks[hook_kind(path, name, statement)].append(f"{path}: {name}::{hook_parts(statement)[1]}")
            public_counts.append((len(public), name, path))
            virtuals = sum(1 for _, s in statements if re.match(r"\s*virtual\b", s))
            if virtuals and path.startswith(arguments.virtuals):
                virtual_counts.append((virtuals, name, path))

    print(f"friend declarations (tests' probes left out): {len(friends)}")
    for line in friends:
        print(f"  {line}")
    print(f"friends that are test seams: {probes}")
    print(f"public std::function hook fields: {sum(len(listed) for listed in hooks.values())}")
    for kind in KINDS:
        line = f"  {PLURALS[kind]}: {len(hooks[kind])}"
        if kind == "notification":
            given = sum(1 for hook in hooks[kind] if DEPENDENCY_CLASSES.search(hook.split(": ")[1].split("::")[0]))
            line += f" ({given} of them outlets of a part's setup, given at its making)"
        print(line)
        if kind == arguments.hooks:
            for line in hooks[kind]:
                print(f"    {line}")
    print(f"interfaces in {arguments.virtuals} by virtuals:")
    for count, name, path in sorted(virtual_counts, reverse=True):
        print(f"  {count:3} {name} ({path})")
    over = sorted((c for c in public_counts if c[0] > arguments.over), reverse=True)
    print(f"classes over {arguments.over} public members: {len(over)}")
    for count, name, path in over:
        print(f"  {count:3} {name} ({path})")


main()
