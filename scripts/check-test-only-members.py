#!/usr/bin/env python3
"""Lists the public member functions of core/ and app/ classes that only tests reach, and fails on one
that scripts/check-test-only-members-known.txt does not name.

A member that only a test calls is test code in the product: the test should reach what it checks
through what the program itself uses, or through a test seam that says it is one (a friend fixture
in the tests, a hook installed once). This reads the sources, not the objects, so it runs in seconds:

- a class's public members are the functions declared in the public part of a class or struct in a
  header below core/ or app/ (overrides are left out: their callers name the base);
- a member is reached by the product when its name appears as a word in a product source (every
  tracked .cpp and .hpp outside tests/, testsupport/, bench/ and fuzz/), comments and string literals
  left out, other than where a class declares it or where `Class::name` defines it (a return type
  stands before it; a call of a static member, `Class::name(...)`, is a use);
- it is reached by the tests when its name appears in a test source (tests/, testsupport/, bench/, fuzz/).

Names are matched as words. Where several classes declare a member of one name, a source's words count
only for those of them the source can see (it names the class, is or includes, at any depth, the header
that declares it), or for all of them when it sees none (generic code). So `MeetingModel::summary` is not
taken as used by a file that sees only another class with a `summary`. A member that shares its name
with another of a class the same source sees still counts as used: the check can miss a test-only
member, but what it lists is one.

    scripts/check-test-only-members.py            # fails on a member not in the known list, or on one
                                                  # listed there that the product now reaches
    scripts/check-test-only-members.py --all      # lists every one, known or not
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
KNOWN = ROOT / "scripts" / "check-test-only-members-known.txt"
SCANNED = ("core/", "app/")
TEST_PLACES = re.compile(r"(^|/)tests/|^testsupport/|^bench/|^fuzz/")
SOURCE = re.compile(r"\.(cpp|hpp)$")
WORD = re.compile(r"[A-Za-z_]\w*")
# Comments, then string and character literals (raw strings too), each replaced by a space.
UNSPOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|R"(?P<delimiter>[^(\s]*)\(.*?\)(?P=delimiter)"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
                      re.S)
CLASS_HEAD = re.compile(r"\b(class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)\s*(?:final\s*)?(?::[^;{()]*)?\{")
ACCESS = re.compile(r"(public|private|protected|signals|Q_SIGNALS)(?:\s+(?:slots|Q_SLOTS))?\s*:(?!:)")
NOT_DECLARATIONS = ("friend", "using", "typedef", "static_assert", "template")


def spoken(text):
    return UNSPOKEN.sub(" ", text)


def closing_brace(text, opening):
    depth = 0
    for index in range(opening, len(text)):
        if text[index] == "{":
            depth += 1
        elif text[index] == "}":
            depth -= 1
            if depth == 0:
                return index
    return len(text)


def top_level_statements(body, default_access):
    """Yields (access, statement) for each declaration directly in a class body, nested blocks cut out."""
    access = default_access
    statement = []
    depth = 0
    index = 0
    while index < len(body):
        char = body[index]
        if depth == 0 and (index == 0 or not (body[index - 1].isalnum() or body[index - 1] == "_")):
            label = ACCESS.match(body, index)
            if label:
                # What stood before the label without a `;` was a macro (Q_OBJECT).
                access = label.group(1)
                statement = []
                index = label.end()
                continue
        if char == "{":
            if depth == 0:
                statement.append("{}")
            depth += 1
        elif char == "}":
            depth -= 1
            if depth == 0:
                # An inline function's body ends its declaration; a nested type's body needs its `;`.
                text = "".join(statement)
                if "(" in text and not re.match(r"\s*(enum|class|struct|union)\b", text):
                    yield access, text
                    statement = []
        elif depth == 0:
            if char == ";":
                yield access, "".join(statement)
                statement = []
            else:
                statement.append(char)
        index += 1


def declared_function(statement, class_name):
    """The name of the member function a statement declares, or None for anything else."""
    text = " ".join(statement.split())
    if not text or text.split()[0] in NOT_DECLARATIONS or re.match(r"(enum|class|struct|union)\b", text):
        return None
    if re.search(r"\boverride\b|\bfinal\b", text.split(")")[-1] if ")" in text else ""):
        return None
    paren = text.find("(")
    if paren < 0:
        return None
    head = text[:paren]
    # A data member: an initialiser, or a function type inside a template argument.
    if "=" in head or head.count("<") > head.count(">"):
        return None
    names = WORD.findall(head)
    if not names or "operator" in names:
        return None
    name = names[-1]
    if name == class_name or head.rstrip().endswith("~" + name) or name.isupper() or name.startswith("Q_"):
        return None
    return name


def member_functions(text):
    """(class, member, access) for each member function a header declares in a class or struct."""
    members = []
    for head in CLASS_HEAD.finditer(text):
        kind, class_name = head.group(1), head.group(2)
        opening = head.end() - 1
        body = text[opening + 1:closing_brace(text, opening)]
        default_access = "public" if kind == "struct" else "private"
        for access, statement in top_level_statements(body, default_access):
            name = declared_function(statement, class_name)
            if name:
                members.append((class_name, name, access))
    return members


def tracked_sources():
    listing = subprocess.run(["git", "ls-files", "*.cpp", "*.hpp"], cwd=ROOT, check=True, capture_output=True,
                             text=True)
    return [line for line in listing.stdout.splitlines() if (ROOT / line).exists()]


def word_counts(texts):
    counts = {}
    for text in texts:
        for word in WORD.findall(text):
            counts[word] = counts.get(word, 0) + 1
    return counts


def is_definition(text, start):
    """Whether `Class::name(` at start defines the member: a return type stands before it, where a call
    (`x = Class::name(`, `return Class::name(`, a statement of its own) has an operator, a keyword or
    nothing."""
    before = text[:start].rstrip()
    if not before or before[-1] not in "*&>_" and not before[-1].isalnum():
        return False
    return not re.search(r"\b(return|co_return|co_await|throw|else|case)$", before)


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*(?:\w+::)*(\w+)\s*;")


def declarations(text):
    """How often a source declares each member name in a class."""
    declared = {}
    for _, name, _ in member_functions(text):
        declared[name] = declared.get(name, 0) + 1
    return declared


def member_calls(text, name, classes):
    """How often a source calls or takes a member `name`: `x.name(`, `x->name(`, a bare `name(` (inside a
    class or its own functions), `Class::name(` that is no definition, `&Class::name`; a declaration of
    the name counts here too, and is taken off by the caller."""
    count = len(re.findall(rf"(?:\.|->)\s*{name}\s*\(", text))
    count += len(re.findall(rf"(?<![\w:.>~\s])\s*\b{name}\s*\(", text))
    parameters = set(re.findall(r"\b(?:typename|class)\s+(\w+)\s*[,>=]", text))
    # A class's other name in this source (`using P = PaletteColour;`).
    named = set(classes) | {alias for alias, target in ALIAS.findall(text) if target in classes}
    for match in re.finditer(rf"(&?)\b(\w+)::{name}\b(\s*\()?", text):
        # A class's own, or a template parameter's (`T::name()` in generic code).
        if match.group(2) in parameters and match.group(3) or match.group(2) in named and (
                match.group(1) or match.group(3) and not is_definition(text, match.start())):
            count += 1
    return count


def reached_headers(direct):
    """Each source's headers of this tree, through the headers they include in turn."""
    reached = {}

    def walk(path, seen):
        for header in direct.get(path, ()):
            if header not in seen:
                seen.add(header)
                if header in reached:
                    seen |= reached[header]
                else:
                    walk(header, seen)

    for path in direct:
        seen = set()
        walk(path, seen)
        reached[path] = seen
    return reached


def shared_name_uses(product, includes, headers_of, shared):
    """For each name several classes declare: the uses each of them gets from the sources that see it."""
    uses = {name: {} for name in shared}
    for path, text in product.items():
        words = word_counts([text])
        names = [name for name in shared if words.get(name)]
        if not names:
            continue
        declared = declarations(text)
        for name in names:
            classes = shared[name]
            # Only calls: a name several classes share is as often a variable's or a field's.
            used = member_calls(text, name, classes) - declared.get(name, 0)
            if used <= 0:
                continue
            seen = [c for c in classes if c in words or path in headers_of[c] or includes[path] & headers_of[c]]
            # A source that sees none of them (generic code, a template's `T::name`) may use any.
            for class_name in seen or classes:
                uses[name][class_name] = uses[name].get(class_name, 0) + used
    return uses


def test_only_members():
    raw = {path: (ROOT / path).read_text(errors="replace") for path in tracked_sources()}
    sources = {path: spoken(text) for path, text in raw.items()}
    product = {path: text for path, text in sources.items() if not TEST_PLACES.search(path)}
    tests = [text for path, text in sources.items() if TEST_PLACES.search(path)]
    includes = reached_headers({path: set(INCLUDE.findall(raw[path])) for path in product})

    members = set()
    headers_of = {}
    for path, text in product.items():
        if path.endswith(".hpp") and path.startswith(SCANNED):
            for class_name, name, access in member_functions(text):
                headers_of.setdefault(class_name, set()).add(path)
                if access == "public":
                    members.add((class_name, name))
    names = {name for _, name in members}
    classes_of = {}
    for class_name, name in members:
        classes_of.setdefault(name, set()).add(class_name)

    product_words = word_counts(product.values())
    test_words = word_counts(tests)
    # What is not a use: each declaration of the name in a class, each definition `Class::name`
    # (a pointer to the member, `&Class::name`, is a use).
    own = {name: 0 for name in names}
    for path, text in product.items():
        if path.endswith(".hpp"):
            for _, name, _ in member_functions(text):
                if name in own:
                    own[name] += 1
        for match in re.finditer(r"(?<![&\w:])(?:\w+::)*([A-Za-z_]\w*)::(~?[A-Za-z_]\w*)\s*\(", text):
            if match.group(2) in own and match.group(1) in classes_of.get(match.group(2), ()) and \
                    is_definition(text, match.start()):
                own[match.group(2)] += 1
    shared = shared_name_uses(product, includes, headers_of,
                              {name: classes for name, classes in classes_of.items() if len(classes) > 1})
    found = set()
    for class_name, name in members:
        used = shared[name].get(class_name, 0) if name in shared else product_words.get(name, 0) - own[name]
        if used <= 0 and test_words.get(name, 0) > 0:
            found.add(f"{class_name}::{name}")
    return sorted(found)


def known_members():
    """The known list: `reason: ...` opens a group, each `Class::member` (or `Class::*`) under it has that reason."""
    known = {}
    reason = None
    for number, line in enumerate(KNOWN.read_text().splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("reason:"):
            reason = line[len("reason:"):].strip()
            continue
        if not reason:
            sys.exit(f"{KNOWN.relative_to(ROOT)}:{number}: {line} comes before any `reason:` line")
        known[line] = reason
    return known


def is_known(member, known):
    return member in known or member.split("::")[0] + "::*" in known


def main():
    found = test_only_members()
    if "--all" in sys.argv[1:]:
        print("\n".join(found))
        return 0
    known = known_members()
    new = [member for member in found if not is_known(member, known)]
    gone = [entry for entry in known
            if not any(member == entry or entry.endswith("::*") and member.startswith(entry[:-1]) for member in found)]
    for member in new:
        print(f"check-test-only-members: {member} is reached only from tests; reach it the way the program does, "
              f"move it to the tests or testsupport/, or name it in {KNOWN.relative_to(ROOT)} with a reason")
    for member in gone:
        print(f"check-test-only-members: {member} is no longer test-only (or no longer exists); "
              f"take it out of {KNOWN.relative_to(ROOT)}")
    if new or gone:
        return 1
    print(f"check-test-only-members: {len(found)} known test-only members, no new one")
    return 0


if __name__ == "__main__":
    sys.exit(main())
