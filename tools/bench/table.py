#!/usr/bin/env python3
"""One table of every figure the benchmark programs measured: for each benchmark and each of its
figures (its time and its counters), the median over the repetitions and the lowest and highest.

    python3 tools/bench/table.py RESULTS.json... [--markdown]

RESULTS are Google Benchmark's JSON outputs (--benchmark_out=FILE --benchmark_out_format=json), one a
program; `make bench` writes them to build/bench-results/ and prints this table at its end.
"""
import argparse
import json
import os
import re
import statistics
import sys

# What every run has besides its counters.
STANDARD = {"name", "run_name", "run_type", "family_index", "per_family_instance_index", "repetitions",
            "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "label",
            "aggregate_name", "aggregate_unit", "error_occurred", "error_message"}
# The fields of a run that are not figures.
NOT_FIGURES = {"family_index", "per_family_instance_index", "repetitions", "repetition_index", "threads",
               "iterations", "cpu_time"}


def family(run):
    """The benchmark's name without what Google Benchmark adds for repetitions and timing."""
    name = run.get("run_name", run["name"])
    return re.sub(r"/(repeats|iterations|manual_time|real_time|min_time)(:[^/]*)?", "", name)


def figures(path):
    """{(benchmark, figure): ([values], unit, label)} of one program's results, in their order."""
    with open(path) as f:
        doc = json.load(f)
    out = {}
    for run in doc.get("benchmarks", []):
        if run.get("run_type", "iteration") != "iteration" or run.get("error_occurred"):
            continue
        bench = family(run)
        counters = [k for k in run if k not in NOT_FIGURES and k not in STANDARD]
        for key, value in run.items():
            if key == "real_time" and counters and run.get("iterations") == 1:
                continue  # a round of set-up and measuring: its counters are the figures
            if key in NOT_FIGURES or not isinstance(value, (int, float)) or isinstance(value, bool):
                continue
            unit = run.get("time_unit", "") if key == "real_time" else ""
            name = "time" if key == "real_time" else key
            entry = out.setdefault((bench, name), ([], unit, run.get("label", "")))
            entry[0].append(float(value))
    return out


def number(v):
    if v == 0:
        return "0"
    a = abs(v)
    if a >= 1000:
        return "%.0f" % v
    if a >= 10:
        return "%.1f" % v
    if a >= 0.1:
        return "%.2f" % v
    return "%.4f" % v


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("results", nargs="+")
    ap.add_argument("--markdown", action="store_true", help="a Markdown table (for docs/performance.md)")
    args = ap.parse_args(argv)
    rows = []
    for path in args.results:
        program = re.sub(r"\.json$", "", os.path.basename(path))
        try:
            found = figures(path)
        except (OSError, ValueError) as e:
            print("table.py: %s: %s" % (path, e), file=sys.stderr)
            return 1
        for (bench, name), (values, unit, _) in found.items():
            median = statistics.median(values)
            spread = "%s to %s" % (number(min(values)), number(max(values))) if len(values) > 1 else "one run"
            rows.append((program, bench, name + (" (%s)" % unit if unit else ""), number(median), spread,
                         str(len(values))))
    head = ("program", "benchmark", "figure", "median", "lowest to highest", "runs")
    if args.markdown:
        print("| " + " | ".join(head) + " |")
        print("|" + "---|" * len(head))
        for r in rows:
            print("| " + " | ".join(r) + " |")
        return 0
    widths = [max(len(h), *(len(r[i]) for r in rows)) if rows else len(h) for i, h in enumerate(head)]
    print("\nEvery figure of this run: the median over its runs and the lowest and highest.")
    print("  ".join(h.ljust(w) for h, w in zip(head, widths)))
    for r in rows:
        print("  ".join(c.rjust(w) if i in (3, 5) else c.ljust(w) for i, (c, w) in enumerate(zip(r, widths))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
