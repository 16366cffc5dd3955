#!/usr/bin/env python3
"""Records the simulator's event logs of every level with each bot and seed, or compares a fresh set
with a recorded one byte for byte: the way to show that a change meant to leave behaviour alone did.

    python3 tools/checks/event_logs.py record DIR [--sim PATH] [--jobs N] [--seeds 3] [--levels 1-30]
    python3 tools/checks/event_logs.py compare DIR [same flags]

Each level is played twice per bot and seed: "race" presses Play and runs 240 s (round 1, the
finish, the podium and the results), "road" plays on through round 2 and the next level with the
level road script (no adverts) for 400 s. A log ends with the run's exit status and what it wrote on
stderr. Exit status 1 when any log differs or a run crashes.
"""
import argparse
import concurrent.futures
import hashlib
import os
import subprocess
import sys

BOTS = ("idle", "hold", "smart")
KINDS = {
    "race": ["--script", "scripts/click_play.jsonl", "--max-seconds", "240"],
    "road": ["--script", "scripts/level_road.jsonl", "--ads", "fill=0", "--max-seconds", "400"],
}
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_SIM = os.path.join(HERE, "..", "..", "build", "apps", "stickdash-sim")


def parse_levels(text):
    lo, _, hi = text.partition("-")
    return list(range(int(lo), int(hi or lo) + 1))


def name_of(kind, level, bot, seed):
    return "%s_l%02d_%s_s%d.jsonl" % (kind, level, bot, seed)


def run(sim, kind, level, bot, seed):
    cmd = [sim, "--start", str(level), "--events", "--bot", bot, "--seed", str(seed)] + KINDS[kind]
    p = subprocess.run(cmd, capture_output=True, env=dict(os.environ, SD_AUDIO="silent"))
    if p.returncode < 0:
        return None, "killed by signal %d: %s" % (-p.returncode, p.stderr.decode(errors="replace")[-400:])
    # How the run ended belongs to the record: a script that stops a run early stops it alike.
    return p.stdout + b"# exit %d\n" % p.returncode + p.stderr, None


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("mode", choices=("record", "compare"))
    ap.add_argument("dir")
    ap.add_argument("--sim", default=DEFAULT_SIM)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--seeds", type=int, default=3)
    ap.add_argument("--levels", default="1-30")
    args = ap.parse_args(argv)

    jobs = [(k, lv, b, s) for k in KINDS for lv in parse_levels(args.levels) for b in BOTS
            for s in range(args.seeds)]
    if args.mode == "record":
        os.makedirs(args.dir, exist_ok=True)
    failures = differ = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(run, args.sim, *j): j for j in jobs}
        for f in concurrent.futures.as_completed(futures):
            name = name_of(*futures[f])
            out, error = f.result()
            path = os.path.join(args.dir, name)
            if error:
                failures += 1
                print("%s: %s" % (name, error))
                continue
            if args.mode == "record":
                with open(path, "wb") as fh:
                    fh.write(out)
                continue
            try:
                with open(path, "rb") as fh:
                    before = fh.read()
            except OSError:
                failures += 1
                print("%s: no recorded log" % name)
                continue
            if before != out:
                differ += 1
                a, b = before.splitlines(), out.splitlines()
                line = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
                print("%s: differs from line %d" % (name, line + 1))
    digest = hashlib.sha256()
    for j in sorted(jobs):
        path = os.path.join(args.dir, name_of(*j))
        if os.path.exists(path):
            with open(path, "rb") as fh:
                digest.update(fh.read())
    print("%s %d logs (%s), %d differ, %d failed; recorded set sha256 %s" %
          (args.mode, len(jobs), ", ".join(KINDS), differ, failures, digest.hexdigest()[:16]))
    return 1 if failures or differ else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
