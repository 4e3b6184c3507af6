#!/usr/bin/env python3
"""Lists every pair of places `duplicates` finds in the product code, past the 200 rows it prints at
the most, and sorts them by what their named runs hold. The same files count-duplicates.sh reads
are copied to a scratch folder; for each group of them a git repository is made there in which the
group alone is untracked, and `duplicates --change` lists the pairs that have a side in the group.
The pairs of every group together are the whole tree's (each pair once, by its two files).

    scripts/list-duplicate-pairs.py                 # the table of kinds
    scripts/list-duplicate-pairs.py --list pairs    # and every pair, its kind first, to a file
    scripts/list-duplicate-pairs.py --rev HEAD~3    # a commit instead of the working tree

The kinds, by the lines of the run a row names on either side (the weaker side decides):
statements (code), one-to-one switches (switch, case, return or assignment of a name), declarations
and data (member, override and accessor lists, value types, enum text tables), field lists (a
document's `wireField` list). Comments and blank lines are passed over, as `duplicates` does.
"""
import argparse
import collections
import concurrent.futures
import os
import re
import shutil
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROW = re.compile(r"^D\d+ (\S+):(\d+)-(\d+) ~ (\S+):(\d+)-(\d+)(.*)$")
KINDS = ["statements", "one-to-one switches", "declarations and data", "field lists"]

DECLARATION = re.compile(r"""^(
   (public|private|protected|signals|public\s+slots|private\s+slots|protected\s+slots)\s*:
  |Q_OBJECT|Q_DISABLE_COPY.*|Q_PROPERTY.*|Q_INVOKABLE.*
  |\#.*
  |[{}]+;?|\};|\}\};|\}\},?
  |(namespace|struct|class|enum(\s+class)?)\s+[\w:<>]+.*
  |template\s*<.*>
  |using\s+.*;
  |friend\s+.*;
  |//.*
  |[^=(){}]*;
  |[^=(){}]*\{[^(){};]*\};
  |[^;{}=]*\([^;{}]*\)\s*(const)?\s*(noexcept)?\s*(override|final)?\s*(=\s*(0|default|delete))?\s*(const)?\s*;?
  |[^;{}()]*,\s* |[^;{}()]*\)\s*(const)?\s*(override)?\s*;
  |\w[\w:<>,\s*&]*\s+\w+\s*=\s*[^;(]*;
  |\w+\s*=\s*[^;(]*,? |\w+,?
  |.*operator(==|<=>)\s*\(.*\)\s*const\s*=\s*default;
  |[\w:<>&*\s,]+\s+\w+\s*\(\s*\)\s*(const)?\s*(override)?\s*\{\s*return\s+[^;]*;\s*\}
  |[\w:<>&*\s,~]+\(\s*\)\s*(const)?\s*(override)?\s*\{\s*\}
  |\{\s*[\w:]+\s*,\s*"[^"]*"\s*\},?
  |static\s+constexpr\s+.*\{\{?
  |std::variant<.*>\s+\w+;
)$""", re.X)
SWITCH = re.compile(r"^(switch\s*\(.*\)\s*\{|case\s+[\w:]+\s*:(\s*return\s+[\w:.]+;)?|return\s+[\w:.]+;|break;"
                    r"|default:|\w+(\.\w+)*\s*=\s*[\w:]+;|[{}]+|\}\s*;?)$")


def product_files(rev):
    listed = ["git", "ls-tree", "-r", "--name-only", rev] if rev else ["git", "ls-files"]
    names = subprocess.run(listed, cwd=ROOT, capture_output=True, text=True, check=True).stdout.split()
    wanted = re.compile(r"(\.cpp|\.hpp|\.h|CMakeLists\.txt|\.cmake)$")
    unshipped = re.compile(r"(^|/)tests/|^(bench|fuzz|scripts|docs|testsupport)/")
    return [n for n in names if wanted.search(n) and not unshipped.search(n)]


def copy_tree(files, rev, into):
    for name in files:
        os.makedirs(os.path.join(into, os.path.dirname(name)), exist_ok=True)
        if rev:
            text = subprocess.run(["git", "show", f"{rev}:{name}"], cwd=ROOT, capture_output=True, check=True).stdout
            with open(os.path.join(into, name), "wb") as out:
                out.write(text)
        else:
            shutil.copy(os.path.join(ROOT, name), os.path.join(into, name))


def pairs_beside(tree, files, group, scratch):
    """The rows of `duplicates --change` over a copy of the tree in which `group` is untracked."""
    copy = tempfile.mkdtemp(dir=scratch)
    shutil.copytree(tree, copy, dirs_exist_ok=True)
    git = ["git", "-c", "user.name=pairs", "-c", "user.email=pairs@localhost"]
    subprocess.run(git + ["init", "-q"], cwd=copy, check=True)
    kept = set(group)
    listing = os.path.join(copy, ".tracked")
    with open(listing, "w") as out:
        out.write("\n".join(f for f in files if f not in kept))
    subprocess.run(git + ["add", "--pathspec-from-file=.tracked"], cwd=copy, check=True)
    os.remove(listing)
    subprocess.run(git + ["commit", "-qm", "tree"], cwd=copy, check=True)
    found = subprocess.run(["duplicates", "--change", "--seconds", "300", "--most", "200"], cwd=copy,
                           capture_output=True, text=True).stdout
    shutil.rmtree(copy)
    lines = found.splitlines()
    if any(l.startswith("incomplete") or ("more pairs" in l and l.startswith("(+")) for l in lines):
        raise SystemExit(f"a group of {len(group)} files has more than 200 rows or did not finish; "
                         "call again with a smaller --group")
    return [l for l in lines if ROW.match(l)]


def run_lines(tree, path, first, last):
    with open(os.path.join(tree, path), errors="replace") as source:
        text = source.read().splitlines()[int(first) - 1:int(last)]
    # A comment after the code (`}  // namespace x`) is passed over, as a comment line is.
    lines = (re.sub(r"\s//.*$", "", l).strip() for l in text)
    return [l for l in lines if l]


def kind_of(lines):
    if any("wireField(" in l for l in lines):
        return "field lists"
    if all(DECLARATION.match(l) for l in lines):
        return "declarations and data"
    if all(DECLARATION.match(l) or SWITCH.match(l) for l in lines):
        return "one-to-one switches"
    return "statements"


def main():
    options = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    options.add_argument("--rev", help="a commit to read instead of the working tree")
    options.add_argument("--list", help="a file to write every pair to, its kind first")
    options.add_argument("--group", type=int, default=60, help="files made untracked at once")
    options.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    args = options.parse_args()

    scratch = tempfile.mkdtemp(prefix="pairs-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    try:
        tree = os.path.join(scratch, "tree")
        files = product_files(args.rev)
        copy_tree(files, args.rev, tree)
        groups = [files[i:i + args.group] for i in range(0, len(files), args.group)]
        rows = {}
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for found in pool.map(lambda g: pairs_beside(tree, files, g, scratch), groups):
                for row in found:
                    m = ROW.match(row)
                    rows.setdefault(tuple(sorted([m.group(1), m.group(4)])), row.split(" ", 1)[1])
        counts = collections.Counter()
        listed = []
        for row in sorted(rows.values()):
            m = ROW.match("D0 " + row)
            kind = min(kind_of(run_lines(tree, m.group(1), m.group(2), m.group(3))),
                       kind_of(run_lines(tree, m.group(4), m.group(5), m.group(6))), key=KINDS.index)
            look = "boilerplate" if "boilerplate" in m.group(7) else "shape" if " shape" in m.group(7) else "identical"
            counts[(kind, look)] += 1
            listed.append(f"[{kind}] {row}")
    finally:
        shutil.rmtree(scratch)

    print(f"{len(rows)} pairs of places ({len(files)} files read)")
    print("| what the runs hold | identical | same shape | boilerplate | pairs |")
    print("| --- | --- | --- | --- | --- |")
    for kind in KINDS:
        row = [counts[(kind, look)] for look in ("identical", "shape", "boilerplate")]
        print(f"| {kind} | {row[0]} | {row[1]} | {row[2]} | {sum(row)} |")
    if args.list:
        with open(args.list, "w") as out:
            out.write("\n".join(sorted(listed, key=lambda l: (KINDS.index(l[1:l.index("]")]), l))) + "\n")


if __name__ == "__main__":
    main()
