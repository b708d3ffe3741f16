#!/usr/bin/env python3
"""The figures ./scripts/soak --coverage prints, from gcovr's summary.

    coverage-summary.py SUMMARY_JSON SOURCE_ROOT UNCOVERED_FILES

Prints the share of lines the soak's runs executed: all the libraries
together, each library, and each source file of a module or strategy, the
lowest first. A module or strategy file is one under the folders of the
pieces conf.json names by register (KIND_FOLDERS below): modules, solvers
and their searches, assign, ordering, pre- and post-processing strategies,
rules, counters, changeover calculators and KPIs. One of them under
THRESHOLD percent is flagged unless UNCOVERED_FILES lists it with its
reason ("path | reason", one a line, "#" starts a comment). Exits 1 when a
file is flagged, 2 when the list cannot be read.
"""
import json
import re
import sys

LIBRARIES = ["algorithm", "kernel", "libkestrel", "objweave", "TorVen", "QEBCode"]
KIND_FOLDERS = re.compile(
    r"^(algorithm/src/(module|strategy|strategies|localOptimizer|greedy|rule|kpi|counters|calculator)"
    r"|kernel/src/(strategy|calculator|rule)"
    r"|TorVen/src/strategy"
    r"|QEBCode/src/(module|batchLimitRule))/.*\.(cpp|h)$")
THRESHOLD = 50.0


def share(covered, total):
    return 100.0 * covered / total if total else 100.0


def read_listed(path):
    """The listed files and their reasons; a line without a reason is an error."""
    listed = {}
    try:
        with open(path, encoding="utf-8") as text:
            for number, line in enumerate(text, 1):
                line = line.strip()
                if not line or line.startswith("#"):
                    continue
                name, bar, reason = line.partition("|")
                name, reason = name.strip(), reason.strip()
                if not bar or not name or not reason:
                    raise ValueError(f"{path}:{number}: expected \"path | reason\", got \"{line}\"")
                listed[name] = reason
    except FileNotFoundError:
        pass
    return listed


def main(arguments):
    if len(arguments) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    summary_path, root, listed_path = arguments
    with open(summary_path, encoding="utf-8") as text:
        summary = json.load(text)
    try:
        listed = read_listed(listed_path)
    except ValueError as error:
        print(f"coverage: {error}", file=sys.stderr)
        return 2
    root = root.rstrip("/") + "/"
    files = []
    for entry in summary["files"]:
        name = entry["filename"]
        if name.startswith(root):
            name = name[len(root):]
        files.append((name, entry["line_covered"], entry["line_total"]))

    per_library = {library: [0, 0] for library in LIBRARIES}
    for name, covered, total in files:
        library = name.split("/", 1)[0]
        if library in per_library:
            per_library[library][0] += covered
            per_library[library][1] += total
    covered = sum(value[0] for value in per_library.values())
    total = sum(value[1] for value in per_library.values())
    print(f"coverage: {covered} of {total} lines ({share(covered, total):.1f} %) of the libraries ran in this soak")
    print("library | lines | run | share")
    for library in LIBRARIES:
        run, lines = per_library[library]
        print(f"{library} | {lines} | {run} | {share(run, lines):.1f} %")

    kinds = sorted((share(run, lines), name, run, lines) for name, run, lines in files
                   if KIND_FOLDERS.match(name) and lines > 0)
    flagged = 0
    print(f"module and strategy files, the lowest first (under {THRESHOLD:.0f} % flagged unless listed"
          f" in {listed_path}):")
    print("file | lines | run | share | flag")
    for percent, name, run, lines in kinds:
        flag = ""
        if percent < THRESHOLD:
            if name in listed:
                flag = "listed: " + listed[name]
            else:
                flag = f"UNDER {THRESHOLD:.0f} %"
                flagged += 1
        print(f"{name} | {lines} | {run} | {percent:.1f} % | {flag}".rstrip(" |"))
    names = {name for _, name, _, _ in kinds}
    for name in sorted(listed):
        if name not in names:
            print(f"listed, but no such module or strategy file was counted: {name}")
    print(f"{len(kinds)} module and strategy files, {sum(1 for k in kinds if k[0] < THRESHOLD)} under "
          f"{THRESHOLD:.0f} %, {flagged} of them not listed")
    return 1 if flagged else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
