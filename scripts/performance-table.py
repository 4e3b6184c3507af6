"""Turns Google Benchmark's JSON output into the Markdown table of docs/performance.md."""
import json
import sys

# Counters that are the benchmark's figure against its reference, shown first.
LEADING = ["ratio", "throughputRatio", "ratioLow", "ratioHigh", "programMs", "referenceMs"]


def number(value):
    if abs(value) >= 100:
        return f"{value:,.0f}"
    if abs(value) >= 1:
        return f"{value:.2f}"
    return f"{value:.3g}"


def counters(run):
    skipped = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads",
               "iterations", "real_time", "cpu_time", "time_unit", "family_index",
               "per_family_instance_index", "aggregate_name", "aggregate_unit", "label",
               "error_occurred", "error_message", "bytes_per_second", "items_per_second"}
    found = {k: v for k, v in run.items() if k not in skipped and isinstance(v, (int, float))}
    ordered = [k for k in LEADING if k in found] + sorted(k for k in found if k not in LEADING)
    return ", ".join(f"{k} {number(found[k])}" for k in ordered)


def verdict(run):
    """The goal and whether it was met, or what the run bounds, as the benchmark put it in its label."""
    return run.get("label", "").replace("|", "\\|")


def bounded_name(run):
    """The benchmark a bound holds to its goal ("bounds sealObject: ..."), or None."""
    label = run.get("label", "")
    return label[len("bounds "):].split(":")[0] if label.startswith("bounds ") else None


def goals(path):
    """The benchmarks that carry a goal, met ones first, each with its verdict: what `make bench` ends with.

    A goal missed against its anchor is met where a bound that does the same work carries it and
    meets it: both verdicts are printed, the bound's under the goal's."""
    with open(path) as f:
        report = json.load(f)
    runs = [run for run in report["benchmarks"] if "goalMet" in run]
    bounds = {}
    for run in runs:
        if bounded_name(run):
            bounds.setdefault(bounded_name(run), []).append(run)
    held = [run for run in runs if not bounded_name(run)]

    def met(run):
        own = run["goalMet"] == 1
        return own or any(bound["goalMet"] == 1 for bound in bounds.get(run["name"].split("/")[0], []))

    for run in sorted(held, key=lambda run: -met(run)):
        name = run["name"].split("/")[0]
        print(f"{name}: {run['label']}")
        for bound in bounds.get(name, []):
            print(f"  beside {bound['name'].split('/')[0]}: {bound['label'].split(': ', 1)[1]}")
    missed = sum(1 for run in held if not met(run))
    beside = sum(1 for run in held if met(run) and run["goalMet"] != 1)
    print(f"{len(held) - missed} of {len(held)} goals met ({beside} of them beside the bound that does the same work)")


def main():
    if sys.argv[1] == "--goals":
        return goals(sys.argv[2])
    path, load_before, load_after, commit, processor = sys.argv[1:6]
    with open(path) as f:
        report = json.load(f)
    context = report["context"]
    print("# Performance")
    print()
    print(f"Made by `scripts/performance-table.sh` from `tallowmere_bench` (Release) at commit {commit}, "
          f"{context.get('date', '')}, on {context.get('host_name', '')} "
          f"({processor}, {context.get('num_cpus', '?')} cores at {context.get('mhz_per_cpu', '?')} MHz), "
          f"load {load_before} before and {load_after} after. A benchmark's goal is in the comment "
          f"above it in `bench/`; the goal column gives those the benchmark holds itself to, met or "
          f"missed, and for a bound the benchmark whose goal it bounds. Whole-program figures are in "
          f"`docs/measurements.md`.")
    print()
    print("| benchmark | time | goal | figures |")
    print("|---|---|---|---|")
    for run in report["benchmarks"]:
        name = run["name"].replace("|", "\\|")
        if run.get("error_occurred"):
            print(f"| {name} | failed | | {run.get('error_message', '')} |")
            continue
        time = f"{number(run['real_time'])} {run['time_unit']}"
        print(f"| {name} | {time} | {verdict(run)} | {counters(run)} |")


if __name__ == "__main__":
    main()
