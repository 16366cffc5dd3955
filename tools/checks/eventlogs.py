#!/usr/bin/env python3
"""Records the simulator's event logs over a sample of races, and compares two such recordings.

    python3 tools/checks/eventlogs.py record OUT [--sim PATH] [--jobs N] [--levels 1-30]
    python3 tools/checks/eventlogs.py compare BEFORE AFTER [--drop-events K,...] [--drop-keys K,...]

record plays, for every level, bot (idle, hold, smart) and seed (0, 1), the level road twice with one
saved game (the second launch meets a level already played), every level three times in a row with
the smart bot through the replay call, and the whole campaign from a fresh launch followed by a
second launch; one log file a run, OUT/<case>.jsonl. compare says which logs differ once the event
kinds of --drop-events and the "prefs" lines of the keys that start with one of --drop-keys are
taken out of both, and exits with status 1 when any does.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BOTS = ("idle", "hold", "smart")
SEEDS = (0, 1)

SCRIPTS = {
    # Both rounds, Next after a win, Retry after a loss (as scripts/level_road.jsonl), and Play on
    # the home view.
    "road": [
        {"on": "scene_loaded", "where": {"round": 1}, "every": True, "after": 0.5,
         "call": "gamemanager.StartGameMethod"},
        {"on": "win_screen", "every": True, "after": 1, "click": "canvasmanager.btnNext"},
        {"on": "loss_screen", "every": True, "after": 1, "click": "btnRetry"},
    ],
    # The same level again and again: after the second round's win the level starts afresh.
    "replay": [
        {"on": "scene_loaded", "where": {"round": 1}, "every": True, "after": 0.5,
         "call": "gamemanager.StartGameMethod"},
        {"on": "win_screen", "where": {"round": 1}, "every": True, "after": 1,
         "click": "canvasmanager.btnNext"},
        {"on": "win_screen", "where": {"round": 2}, "every": True, "after": 1,
         "call": "canvasmanager.Replay"},
        {"on": "loss_screen", "every": True, "after": 1, "click": "btnRetry"},
    ],
}
HOME_PLAY = {"on": "scene_loaded", "where": {"index": 0}, "after": 0.5, "click": "btnPlay"}


def recipe_time(level):
    with open(os.path.join(ROOT, "assets", "courses", "level%02d.json" % level)) as f:
        return json.load(f)["time"][1]


def cases(levels):
    """(name, [launch args...]) for every case; the launches of one case share a saved game."""
    out = []
    for level in levels:
        longest = recipe_time(level)
        for bot in BOTS:
            for seed in SEEDS:
                args = ["--start", str(level), "--seed", str(seed), "--bot", bot, "--script", "road",
                        "--ads", "fill=0", "--max-seconds", str(2 * longest + 60)]
                out.append(("road-L%02d-%s-s%d" % (level, bot, seed), [args, args]))
        for seed in SEEDS:
            args = ["--start", str(level), "--seed", str(seed), "--bot", "smart", "--script", "replay",
                    "--ads", "fill=0", "--max-seconds", str(6 * longest + 90)]
            out.append(("replay-L%02d-smart-s%d" % (level, seed), [args]))
    first = ["--start", "0", "--bot", "smart", "--script", "road", "--ads", "fill=0", "--until", "notice",
             "--max-seconds", "7200"]
    again = ["--start", "0", "--bot", "smart", "--script", "road+home", "--ads", "fill=0",
             "--max-seconds", "240"]
    out.append(("campaign-smart-s0", [first, again]))
    return out


def record(args):
    levels = parse_levels(args.levels)
    os.makedirs(args.out, exist_ok=True)
    scripts = {}
    for name, lines in SCRIPTS.items():
        scripts[name] = os.path.join(os.path.abspath(args.out), name + ".script")
    scripts["road+home"] = os.path.join(os.path.abspath(args.out), "road_home.script")
    for name, path in scripts.items():
        lines = SCRIPTS["road"] + [HOME_PLAY] if name == "road+home" else SCRIPTS[name]
        with open(path, "w") as f:
            f.write("".join(json.dumps(line) + "\n" for line in lines))

    def run(case):
        name, launches = case
        with tempfile.TemporaryDirectory() as tmp:
            db = os.path.join(tmp, "p.db")
            text = []
            for i, launch in enumerate(launches):
                launch = [scripts[a] if a in scripts else a for a in launch]
                r = subprocess.run([args.sim, "--events", "--prefs", db] + launch, capture_output=True,
                                   text=True)
                if r.returncode not in (0, 2):
                    return "%s: launch %d exited with %d: %s" % (name, i + 1, r.returncode, r.stderr[-500:])
                text.append("# launch %d exit %d\n" % (i + 1, r.returncode) + r.stdout)
        with open(os.path.join(args.out, name + ".jsonl"), "w") as f:
            f.write("".join(text))
        return None

    with ThreadPoolExecutor(args.jobs) as pool:
        faults = [f for f in pool.map(run, cases(levels)) if f]
    for f in faults:
        print(f, file=sys.stderr)
    print("recorded %d cases in %s" % (len(cases(levels)), args.out))
    return 1 if faults else 0


def kept(path, drop_events, drop_keys):
    """The lines of a log without the dropped ones, its recording's folder written as OUT (script
    paths appear in error lines)."""
    out = []
    folder = os.path.abspath(os.path.dirname(path))
    with open(path) as f:
        for line in f:
            line = line.replace(folder, "OUT")
            if line.startswith("{"):
                e = json.loads(line)
                if e.get("event") in drop_events:
                    continue
                if e.get("event") == "prefs" and any(str(e.get("key")).startswith(k) for k in drop_keys):
                    continue
            out.append(line)
    return out


def compare(args):
    drop_events = set(filter(None, args.drop_events.split(",")))
    drop_keys = set(filter(None, args.drop_keys.split(",")))
    before = sorted(n for n in os.listdir(args.before) if n.endswith(".jsonl"))
    after = set(n for n in os.listdir(args.after) if n.endswith(".jsonl"))
    differ, lines, dropped = [], 0, 0
    for name in before:
        if name not in after:
            differ.append("%s: missing from %s" % (name, args.after))
            continue
        a = kept(os.path.join(args.before, name), drop_events, drop_keys)
        b_all = open(os.path.join(args.after, name)).readlines()
        b = kept(os.path.join(args.after, name), drop_events, drop_keys)
        lines += len(a)
        dropped += len(b_all) - len(b)
        if a != b:
            first = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
            differ.append("%s: first difference at kept line %d:\n  before: %s  after:  %s" % (
                name, first + 1, a[first] if first < len(a) else "(end)\n",
                b[first] if first < len(b) else "(end)\n"))
    print("%d logs, %d lines compared; %d lines of new events left out of the new logs" % (
        len(before), lines, dropped))
    for d in differ:
        print(d)
    print("%d logs differ" % len(differ))
    return 1 if differ else 0


def parse_levels(text):
    a, _, b = text.partition("-")
    return list(range(int(a), int(b or a) + 1))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = p.add_subparsers(dest="cmd", required=True)
    r = sub.add_parser("record")
    r.add_argument("out")
    r.add_argument("--sim", default=os.path.join(ROOT, "build", "apps", "stickdash-sim"))
    r.add_argument("--jobs", type=int, default=os.cpu_count())
    r.add_argument("--levels", default="1-30")
    c = sub.add_parser("compare")
    c.add_argument("before")
    c.add_argument("after")
    c.add_argument("--drop-events", default="")
    c.add_argument("--drop-keys", default="")
    args = p.parse_args()
    sys.exit(record(args) if args.cmd == "record" else compare(args))


if __name__ == "__main__":
    main()
