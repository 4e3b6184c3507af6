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


def main():
    path, load_before, load_after, commit = sys.argv[1:5]
    with open(path) as f:
        report = json.load(f)
    context = report["context"]
    print("# Performance")
    print()
    print(f"Made by `scripts/performance-table.sh` from `tallowmere_bench` (Release) at commit {commit}, "
          f"{context.get('date', '')}, on {context.get('host_name', '')} "
          f"({context.get('num_cpus', '?')} cores at {context.get('mhz_per_cpu', '?')} MHz), "
          f"load {load_before} before and {load_after} after. A benchmark's goal is in the comment "
          f"above it in `bench/`; whole-program figures are in `docs/measurements.md`.")
    print()
    print("| benchmark | time | figures |")
    print("|---|---|---|")
    for run in report["benchmarks"]:
        name = run["name"].replace("|", "\\|")
        if run.get("error_occurred"):
            print(f"| {name} | failed | {run.get('error_message', '')} |")
            continue
        time = f"{number(run['real_time'])} {run['time_unit']}"
        print(f"| {name} | {time} | {counters(run)} |")


if __name__ == "__main__":
    main()
