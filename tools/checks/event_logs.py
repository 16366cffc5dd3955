#!/usr/bin/env python3
"""Records the simulator's event logs over a sample of races, and compares them: two recordings
with each other, or a recording with a fresh run of the current build. The way to show that a change
meant to leave behaviour alone did, or changed nothing but the events it adds.

    python3 tools/checks/event_logs.py record DIR [--sim PATH] [--jobs N] [--levels 1-30] [--seeds 3]
                                                  [--cases race,road,save,replay,campaign]
    python3 tools/checks/event_logs.py compare BEFORE AFTER [--drop-events K,...] [--drop-keys K,...]
    python3 tools/checks/event_logs.py compare DIR [--sim PATH] [--jobs N] [--drop-events ...] [--drop-keys ...]

The cases, for every level of --levels and seed below --seeds (all of them by default):
  race      each bot (idle, hold, smart, human) presses Play and runs 240 s: round 1, the finish, the podium
            and the results;
  road      each bot plays on through round 2 and the next levels with the level road script (no
            adverts) for 400 s;
  save      each bot plays the level road twice on one saved game (the second launch meets a level
            already played);
  replay    the smart bot plays the level three times in a row through the replay call;
  campaign  (once, whatever the levels and seeds) the smart bot plays the whole campaign from a fresh
            launch, then a second launch on the same saved game goes back to the home view.
A log is DIR/<case>.jsonl: each launch's stdout, then "# launch N exit STATUS" and its stderr. DIR/cases.json
keeps the launches, so that compare DIR plays exactly the recorded cases again.

compare takes out of both sides the event kinds of --drop-events and the "prefs" lines of the keys that
start with one of --drop-keys (a feature's own new events), names the logs that differ with the first
differing line of a few, and exits with status 1 when any log differs or is missing or a run crashes
(killed, or an exit status other than 0 and 2).
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_SIM = os.path.join(ROOT, "build", "apps", "stickdash-sim")
BOTS = ("idle", "hold", "smart", "human")
CASES = ("race", "road", "save", "replay", "campaign")
MANIFEST = "cases.json"
WORK = "{work}"  # the run's scratch folder in a launch's arguments, and in the logs
SHOWN = 5  # differing logs shown with their first differing line
# Every launch plays on the same calendar day, so that a recording made yesterday still compares
# (the store keeps the day of the last launch, and the daily reward follows it).
TODAY = "2027-01-02"
# The campaign's second launch: the level road, and Play on the home view.
HOME_PLAY = {"on": "scene_loaded", "where": {"index": 0}, "after": 0.5, "click": "btnPlay"}


def recipe_time(level):
    with open(os.path.join(ROOT, "assets", "courses", "level%02d.json" % level)) as f:
        return json.load(f)["time"][1]


def case_table(kinds, levels, seeds):
    """{name: [launch args, ...]}; the launches of one case share a saved game."""
    out = {}
    for level in levels:
        longest = recipe_time(level) if {"save", "replay"} & kinds else 0
        for seed in range(seeds):
            for bot in BOTS:
                base = ["--start", str(level), "--bot", bot, "--seed", str(seed)]
                if "race" in kinds:
                    out["race_l%02d_%s_s%d" % (level, bot, seed)] = [
                        base + ["--script", "scripts/click_play.jsonl", "--max-seconds", "240"]]
                if "road" in kinds:
                    out["road_l%02d_%s_s%d" % (level, bot, seed)] = [
                        base + ["--script", "scripts/level_road.jsonl", "--ads", "fill=0", "--max-seconds", "400"]]
                if "save" in kinds:
                    args = base + ["--script", "scripts/level_road.jsonl", "--ads", "fill=0",
                                   "--max-seconds", str(2 * longest + 60)]
                    out["save_l%02d_%s_s%d" % (level, bot, seed)] = [args, args]
            if "replay" in kinds:
                out["replay_l%02d_smart_s%d" % (level, seed)] = [
                    ["--start", str(level), "--bot", "smart", "--seed", str(seed), "--script",
                     "scripts/replay_level.jsonl", "--ads", "fill=0", "--max-seconds", str(6 * longest + 90)]]
    if "campaign" in kinds:
        out["campaign_smart_s0"] = [
            ["--start", "0", "--bot", "smart", "--script", "scripts/level_road.jsonl", "--ads", "fill=0",
             "--until", "notice", "--max-seconds", "7200"],
            ["--start", "0", "--bot", "smart", "--script", WORK + "/road_home.jsonl", "--ads", "fill=0",
             "--max-seconds", "240"]]
    return out


def make_work():
    """A scratch folder with the scripts the cases name in it."""
    work = tempfile.mkdtemp(prefix="event_logs.")
    with open(os.path.join(ROOT, "assets", "scripts", "level_road.jsonl")) as f:
        road = f.read()
    with open(os.path.join(work, "road_home.jsonl"), "w") as f:
        f.write(road.rstrip("\n") + "\n" + json.dumps(HOME_PLAY) + "\n")
    return work


def run_case(sim, work, name, launches):
    """(log bytes, fault or None). The scratch folder is written as {work} so that logs of two runs compare."""
    db = os.path.join(work, name + ".db")
    text, fault = b"", None
    for i, launch in enumerate(launches):
        cmd = [sim, "--events", "--today", TODAY, "--prefs", db] + [a.replace(WORK, work) for a in launch]
        p = subprocess.run(cmd, capture_output=True, env=dict(os.environ, SD_AUDIO="silent"))
        # How the run ended belongs to the record: a script that stops a run early stops it alike.
        text += p.stdout + b"# launch %d exit %d\n" % (i + 1, p.returncode) + p.stderr
        if p.returncode not in (0, 2) and fault is None:
            how = "killed by signal %d" % -p.returncode if p.returncode < 0 else "exit %d" % p.returncode
            tail = p.stderr.decode(errors="replace")[-400:].strip()
            fault = "launch %d %s" % (i + 1, how) + (": " + tail if tail else "")
    return text.replace(work.encode(), WORK.encode()), fault


def run_all(sim, table, jobs):
    """{name: (log bytes, fault)} for every case of the table."""
    work = make_work()
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            futures = {name: pool.submit(run_case, sim, work, name, launches) for name, launches in table.items()}
            return {name: f.result() for name, f in futures.items()}
    finally:
        shutil.rmtree(work, ignore_errors=True)


def record(args):
    kinds = set(filter(None, args.cases.split(",")))
    unknown = kinds - set(CASES)
    if unknown:
        sys.exit("event_logs.py: --cases: unknown case %s (the cases: %s)" % (
            ", ".join(sorted(unknown)), ",".join(CASES)))
    table = case_table(kinds, parse_levels(args.levels), args.seeds)
    os.makedirs(args.dirs[0], exist_ok=True)
    with open(os.path.join(args.dirs[0], MANIFEST), "w") as f:
        json.dump({"cases": table}, f, indent=1)
        f.write("\n")
    results = run_all(args.sim, table, args.jobs)
    digest = hashlib.sha256()
    faults = 0
    for name in sorted(results):
        log, fault = results[name]
        with open(os.path.join(args.dirs[0], name + ".jsonl"), "wb") as f:
            f.write(log)
        digest.update(log)
        if fault:
            faults += 1
            print("%s: %s" % (name, fault))
    print("recorded %d logs (%s) in %s, %d failed; recorded set sha256 %s" % (
        len(results), ",".join(k for k in CASES if k in kinds), args.dirs[0], faults, digest.hexdigest()[:16]))
    return 1 if faults else 0


def lines_of(data):
    return re.findall(r"[^\n]*\n|[^\n]+$", data.decode(errors="replace"))


def kept(data, drop_events, drop_keys):
    """The lines of a log without those of the dropped event kinds and preference keys."""
    out = []
    for line in lines_of(data):
        if (drop_events or drop_keys) and line.startswith("{"):
            try:
                e = json.loads(line)
            except ValueError:
                e = {}
            kind = e.get("event")
            if kind in drop_events:
                continue
            if kind == "prefs" and any(str(e.get("key")).startswith(k) for k in drop_keys):
                continue
        out.append(line)
    return out


def read_logs(folder):
    return {n[:-len(".jsonl")]: open(os.path.join(folder, n), "rb").read()
            for n in sorted(os.listdir(folder)) if n.endswith(".jsonl")}


def compare(args):
    if len(args.dirs) > 2:
        sys.exit("event_logs.py: compare takes one folder (to play again) or two (BEFORE AFTER)")
    drop_events = set(filter(None, args.drop_events.split(",")))
    drop_keys = set(filter(None, args.drop_keys.split(",")))
    before = read_logs(args.dirs[0])
    faults = {}
    if len(args.dirs) == 2:
        after = read_logs(args.dirs[1])
        what = "%s with %s" % (args.dirs[0], args.dirs[1])
        fresh = args.dirs[1]
    else:
        try:
            with open(os.path.join(args.dirs[0], MANIFEST)) as f:
                table = json.load(f)["cases"]
        except (OSError, ValueError, KeyError) as e:
            sys.exit("event_logs.py: %s: cannot read the recorded cases (%s); record the folder again" % (
                os.path.join(args.dirs[0], MANIFEST), e))
        results = run_all(args.sim, table, args.jobs)
        after = {name: log for name, (log, _) in results.items()}
        faults = {name: fault for name, (_, fault) in results.items() if fault}
        what = "%s with a fresh run of %s" % (args.dirs[0], args.sim)
        fresh = "the fresh run"

    differ, lines, dropped = [], 0, 0
    for name in sorted(set(before) | set(after)):
        if name not in after:
            differ.append("%s: missing from %s" % (name, fresh))
            continue
        if name not in before:
            differ.append("%s: missing from %s" % (name, args.dirs[0]))
            continue
        a, b = kept(before[name], drop_events, drop_keys), kept(after[name], drop_events, drop_keys)
        lines += len(a)
        dropped += len(lines_of(before[name])) - len(a) + len(lines_of(after[name])) - len(b)
        if a == b if drop_events or drop_keys else before[name] == after[name]:
            continue
        first = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
        if len(differ) < SHOWN:
            differ.append("%s: differs from kept line %d:\n  before: %s\n  after:  %s" % (
                name, first + 1, a[first].rstrip("\n") if first < len(a) else "(end)",
                b[first].rstrip("\n") if first < len(b) else "(end)"))
        else:
            differ.append("%s: differs from kept line %d" % (name, first + 1))
    for name in sorted(faults):
        print("%s: %s" % (name, faults[name]))
    for d in differ:
        print(d)
    print("compared %s: %d logs, %d lines; %d lines left out by the drop options; %d differ, %d failed" % (
        what, len(set(before) | set(after)), lines, dropped, len(differ), len(faults)))
    return 1 if differ or faults else 0


def parse_levels(text):
    try:
        lo, _, hi = text.partition("-")
        levels = list(range(int(lo), int(hi or lo) + 1))
    except ValueError:
        levels = []
    if not levels:
        sys.exit("event_logs.py: --levels: %r is not a level or a range like 1-30" % text)
    return levels


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("mode", choices=("record", "compare"))
    ap.add_argument("dirs", nargs="+", metavar="DIR")
    ap.add_argument("--sim", default=DEFAULT_SIM)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--levels", default="1-30", help="record: the levels, N or N-M")
    ap.add_argument("--seeds", type=int, default=3, help="record: the seeds 0..N-1")
    ap.add_argument("--cases", default=",".join(CASES), help="record: the cases, from " + ",".join(CASES))
    ap.add_argument("--drop-events", default="", help="compare: event kinds left out of both sides")
    ap.add_argument("--drop-keys", default="", help="compare: \"prefs\" lines of keys with these prefixes left out")
    args = ap.parse_args(argv)
    if args.mode == "record":
        if len(args.dirs) != 1:
            ap.error("record takes one folder")
        return record(args)
    return compare(args)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
