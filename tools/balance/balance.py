#!/usr/bin/env python3
"""Plays every level with each bot over several seeds and writes what a designer needs to
see the campaign's curve: docs/balance.md (a table), docs/balance.png (times and places per level) and
docs/levels.png (a contact sheet: one mid-race picture of each level, from the desktop program's
screenshot command).

    python3 tools/balance/balance.py [--seeds 10] [--jobs N] [--levels 1-30] [--sim PATH] [--desktop PATH]
                                     [--out DIR] [--print]

One simulator process per level, bot and seed, as many at once as there are cores; each seed presses
Play at its own moment after the load (see PLAY_AT), so the hazards meet the runners at other points
of their cycles. The smart bot stands for a good player, the human bot for a player with a human's
reaction time and judgement, the hold bot for one who never lets go, the idle bot for one who never
touches the screen (its runs show how long the AI runners take to reach the podium by themselves).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "levelgen"))
sys.path.insert(0, HERE)
import levelgen  # noqa: E402
import pictures  # noqa: E402

BOTS = ("smart", "human", "hold", "idle")
# The bots whose runs go on to round 2 after a round-1 win.
BOTH_ROUNDS = ("smart", "human", "hold")


def build_levels():
    """(build index, scene file, recipe) for every level of the build list."""
    with open(os.path.join(ROOT, "assets", "settings.json")) as f:
        scenes = json.load(f)["buildScenes"]
    out = []
    for index, scene in enumerate(scenes[1:], 1):
        rel = scene[len("scenes/"):]
        if rel not in levelgen.RECIPES:
            raise SystemExit("balance: %s has no recipe in assets/courses/" % scene)
        out.append((index, scene, levelgen.RECIPES[rel], levelgen.SOURCES[rel]))
    return out


# Seconds after the level loads at which Play is pressed with seed 0 (as in the campaign tests), and
# how much later each further seed presses it: the hazards run on their own clocks from the load, so a
# different moment meets them at another point of their cycles, as different players would.
PLAY_AT = 0.5
PLAY_STEP = 0.29


def write_play_script(folder, seed):
    """Writes a script that presses Play at this seed's moment, and Next on round 1's win screen (round 2
    then starts by itself); its path."""
    path = os.path.join(folder, "play_%d.jsonl" % seed)
    with open(path, "w") as f:
        f.write(json.dumps({"on": "scene_loaded", "after": round(PLAY_AT + PLAY_STEP * seed, 3),
                            "click": "btnPlay"}) + "\n")
        f.write(json.dumps({"on": "win_screen", "where": {"round": 1}, "after": 0.5,
                            "click": "canvasmanager.btnNext"}) + "\n")
    return path


def play(sim, index, bot, seed, script, seconds=300):
    """Round 1 through the simulator, and round 2 after a win for the bots that play both; the
    summaries of the rounds played (see summarize)."""
    until = "loss_screen" if bot == "idle" else "win_screen,loss_screen"
    both = bot in BOTH_ROUNDS
    cmd = [sim, "--start", str(index), "--events", "--bot", bot, "--seed", str(seed), "--script",
           script, "--max-seconds", str(2 * seconds if both else seconds)]
    if not both:
        cmd += ["--until", until]
    # The run is read as it goes and ended at the end of the last round it plays.
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                         env=dict(os.environ, SD_AUDIO="silent"))
    rounds, events = [], []
    for line in p.stdout:
        if not line.startswith("{"):
            continue
        e = json.loads(line)
        events.append(e)
        if e["event"] in ("win_screen", "loss_screen"):
            rounds.append(summarize(events))
            events = []
            if not both or e["event"] == "loss_screen" or e.get("round") == 2:
                break
    if rounds and (not both or len(rounds) == 2 or rounds[-1]["lost"]):
        p.kill()
        p.wait()
        p.stderr.close()
        return rounds
    err = p.stderr.read()
    code = p.wait()
    if code != 0:
        raise SystemExit("balance: %s failed (%d):\n%s" % (" ".join(cmd), code, err[-2000:]))
    if events:
        rounds.append(summarize(events))
    return rounds


def summarize(events):
    """What one round shows: the winner's time, the player's place (None when it lost) and time, hits
    per runner, and when the last place went."""
    start = next((e["t"] for e in events if e["event"] == "race_started"), None)
    places = [e for e in events if e["event"] == "place_taken"]
    hits = {}
    runners = set()
    for e in events:
        if e["event"] == "runner_hit":
            hits[e["name"]] = hits.get(e["name"], 0) + 1
        if e["event"] in ("runner_hit", "place_taken", "runner_retired", "runner_stopped") and "name" in e:
            runners.add(e["name"])
    mine = [p for p in places if p["player"]]
    theirs = [p for p in places if not p["player"]]
    out = {"started": start is not None, "places": len(places),
           "winner": round(places[0]["t"] - start, 2) if places and start is not None else None,
           "last": round(places[-1]["t"] - start, 2) if places and start is not None else None,
           "place": mine[0]["place"] if mine else None,
           "time": round(mine[0]["t"] - start, 2) if mine and start is not None else None,
           "ai_first": round(theirs[0]["t"] - start, 2) if theirs and start is not None else None,
           "ai_times": [round(p["t"] - start, 2) for p in theirs] if start is not None else [],
           "player_hits": hits.get("Player", 0),
           "ai_hits": sum(v for k, v in hits.items() if k != "Player"),
           "won": any(e["event"] == "win_screen" for e in events),
           "lost": any(e["event"] == "loss_screen" for e in events)}
    return out


def parse_levels(text, count):
    if not text:
        return list(range(1, count + 1))
    out = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        out += list(range(int(a), int(b or a) + 1))
    return out


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(v, digits=1):
    return "—" if v is None else ("%.*f" % (digits, v))


def aggregate(levels, results, seeds):
    rows = []
    for index, scene, recipe, source in levels:
        r = levelgen.read_recipe(recipe, source)
        course = levelgen.build_course(r, source)
        runners = r["ai"] + 1
        # Round 1 of each seed, and whether the level was won (both rounds).
        by = {b: [results[(index, b, s)][0] for s in seeds] for b in BOTS}
        both = {b: sum(len(results[(index, b, s)]) == 2 and results[(index, b, s)][1]["won"] for s in seeds)
                for b in BOTH_ROUNDS}
        hits = {b: statistics.mean(sum(x["player_hits"] for x in results[(index, b, s)]) for s in seeds)
                for b in BOTH_ROUNDS}
        smart, hold, idle, human = by["smart"], by["hold"], by["idle"], by["human"]
        winners = [x["winner"] for x in smart if x["winner"] is not None]

        def places(runs):
            # A lost round counts as the last place.
            return [x["place"] if x["place"] is not None else runners for x in runs]

        # How far ahead of the field's two slowest AI runners the smart bot comes home: round 1 is won
        # ahead of the slowest, round 2 (without the runner eliminated) ahead of the next.
        margins = []
        for sm, idl in zip(smart, idle):
            t = sorted(idl["ai_times"])
            if sm["time"] is not None and len(t) >= 2:
                margins.append(t[-2] - sm["time"])
        rows.append({
            "margin": median(margins), "margin_min": min(margins) if margins else None,
            "level": index, "title": r.get("title", scene), "ai": r["ai"], "length": course["length"],
            "time": r["time"], "winner_med": median(winners), "winner_min": min(winners) if winners else None,
            "winner_max": max(winners) if winners else None, "smart_time": median([x["time"] for x in smart]),
            "smart_place": median(places(smart)), "ai_first": median([x["ai_first"] for x in idle]),
            "smart_wins": sum(x["won"] for x in smart),
            "hold_place": median(places(hold)), "hold_wins": sum(x["won"] for x in hold),
            "smart_both": both["smart"], "hold_both": both["hold"], "human_both": both["human"],
            "human_wins": sum(x["won"] for x in human), "human_place": median(places(human)),
            "human_time": median([x["time"] for x in human]), "human_hits": hits["human"],
            "smart_hits_both": hits["smart"],
            "ai_hits": statistics.mean(x["ai_hits"] for x in smart) / r["ai"],
            "smart_hits": statistics.mean(x["player_hits"] for x in smart),
            "hold_hits": statistics.mean(x["player_hits"] for x in hold),
            "idle_lost": sum(x["lost"] for x in idle), "idle_home": max((x["last"] or 0) for x in idle),
            "idle_complete": all(x["places"] == r["ai"] for x in idle), "runners": runners, "seeds": len(seeds),
        })
    return rows


def write_markdown(rows, path, png_name):
    n = rows[0]["seeds"] if rows else 0
    out = ["# Campaign balance", "",
           "Every level, played by the simulator's bots over %d seeds each (`make balance`, written by"
           " `tools/balance/balance.py`); each seed also presses Play at its own moment, %.2f s after the level"
           " loads for seed 0 (the campaign tests' moment) and %.2f s later for each further seed, so the"
           " hazards meet the runners at other points of their cycles. The smart bot plays as a good player, the"
           " human bot as a player"
           " with a human's reaction time (about 0.25 s), misjudged timing and moments of hesitation who sees what the"
           " race camera shows, the hold bot never lets go, the idle bot never touches the screen; the first three"
           " go on to round 2 after a round-1 win. Times are seconds from the start signal; a place is the podium place"
           " taken (a round has one place fewer than runners; a lost round counts as the last place)."
           % (n, PLAY_AT, PLAY_STEP),
           "",
           "![Times and places per level](%s)" % png_name, "",
           "| Level | AI | Course | Intended | Winner's time | Smart time | Smart place | Smart won | Smart won both |"
           " Human place | Human time | Human won | Human won both | Human's hits | Hold place | Hold won |"
           " Hold won both | Hits per AI | Hold's hits | Idle: last AI home |",
           "|" + "---|" * 20]

    def place(v):
        return fmt(v, 0 if v == int(v) else 1)

    for r in rows:
        n = r["seeds"]
        out.append("| %d %s | %d | %.0f | %g–%g | %s (%s–%s) | %s | %s | %d/%d | %d/%d | %s | %s | %d/%d |"
                   " %d/%d | %.1f | %s | %d/%d | %d/%d | %.2f | %.1f | %s%s |" % (
                       r["level"], r["title"].split(": ", 1)[-1], r["ai"], r["length"], r["time"][0], r["time"][1],
                       fmt(r["winner_med"]), fmt(r["winner_min"]), fmt(r["winner_max"]), fmt(r["smart_time"]),
                       place(r["smart_place"]), r["smart_wins"], n, r["smart_both"], n,
                       place(r["human_place"]), fmt(r["human_time"]), r["human_wins"], n, r["human_both"], n,
                       r["human_hits"], place(r["hold_place"]), r["hold_wins"], n, r["hold_both"], n,
                       r["ai_hits"], r["hold_hits"], fmt(r["idle_home"]),
                       "" if r["idle_complete"] else " (not all home)"))
    out += ["", "Course: path length in units (the runners run 10 units a second on plain ground). Winner's time: the"
            " median over the seeds of the first place's time with the smart bot playing, and its range. Won: round"
            " 1 won (a place taken); won both: the level won, round 2 as well. Human: the human bot's"
            " place and time in round 1 and its knock-downs over both rounds. Hits per AI:"
            " the AI runners' knock-downs per runner in the smart bot's rounds. Hold's hits: the hold bot's"
            " knock-downs in"
            " its round (a crouch zone's bars in step with the knock-down can catch it again and again until the round"
            " is over).", ""]
    with open(path, "w") as f:
        f.write("\n".join(out))


SHOT = (216, 384)  # one level's picture: a phone held upright


def contact_sheet(desktop, rows, path, jobs, scratch):
    """One mid-race picture of each level (the smart bot playing), its number on it, six to a row."""
    def shoot(row):
        # Halfway to the winner's time, after the three-second countdown.
        seconds = 4.5 + 0.45 * (row["winner_med"] or row["time"][0])
        out = os.path.join(scratch, "level%02d.png" % row["level"])
        cmd = [desktop, "--screenshot", out, "--size", "%dx%d" % SHOT, "--start", str(row["level"]), "--seconds",
               "%.1f" % seconds, "--bot", "smart", "--script", "scripts/click_play.jsonl"]
        env = dict(os.environ, SD_AUDIO="silent")
        env.pop("DISPLAY", None)
        p = subprocess.run(cmd, capture_output=True, text=True, env=env)
        if p.returncode != 0:
            raise SystemExit("balance: %s failed (%d):\n%s" % (" ".join(cmd), p.returncode, p.stderr[-2000:]))
        return out

    with ThreadPoolExecutor(jobs) as ex:
        shots = list(ex.map(shoot, rows))
    pictures.contact_sheet(rows, shots, path)


def run_all(sim, levels, seeds, jobs):
    jobs_list = [(index, bot, seed) for index, _, _, _ in levels for bot in BOTS for seed in seeds]
    with tempfile.TemporaryDirectory(prefix="sd-balance-") as folder:
        scripts = {seed: write_play_script(folder, seed) for seed in seeds}
        with ThreadPoolExecutor(jobs) as ex:
            return dict(zip(jobs_list, ex.map(lambda j: play(sim, *j, scripts[j[2]]), jobs_list)))


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("--seeds", type=int, default=10)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    ap.add_argument("--levels", default="")
    ap.add_argument("--sim", default=os.path.join(ROOT, "build", "apps", "stickdash-sim"))
    ap.add_argument("--desktop", default=os.path.join(ROOT, "build", "apps", "stickdash"),
                    help="the desktop program, for the contact sheet (left out when it is missing)")
    ap.add_argument("--out", default=os.path.join(ROOT, "docs"))
    ap.add_argument("--print", action="store_true", help="print the table instead of writing the files")
    args = ap.parse_args(argv)
    all_levels = build_levels()
    wanted = set(parse_levels(args.levels, len(all_levels)))
    levels = [lv for lv in all_levels if lv[0] in wanted]
    seeds = list(range(args.seeds))
    results = run_all(args.sim, levels, seeds, args.jobs)
    rows = aggregate(levels, results, seeds)
    if args.print:
        for r in rows:
            print("L%02d ai%d len %4.0f want %3g-%3g winner %s (%s-%s) smart %s ai1 %s pl %s won %d/%d both %d"
                  " hits %.1f"
                  " | human pl %s t %s won %d both %d hits %.1f | hold pl %s "
                  "won %d/%d both %d hits %.1f | ai hits %.2f | idle home %s%s | margin %s min %s" % (
                      r["level"], r["ai"], r["length"], r["time"][0], r["time"][1], fmt(r["winner_med"]),
                      fmt(r["winner_min"]), fmt(r["winner_max"]), fmt(r["smart_time"]), fmt(r["ai_first"]),
                      fmt(r["smart_place"]), r["smart_wins"], r["seeds"], r["smart_both"], r["smart_hits_both"],
                      fmt(r["human_place"]), fmt(r["human_time"]), r["human_wins"], r["human_both"], r["human_hits"],
                      fmt(r["hold_place"]), r["hold_wins"], r["seeds"], r["hold_both"], r["hold_hits"],
                      r["ai_hits"], fmt(r["idle_home"]), "" if r["idle_complete"] else " NOT ALL HOME",
                      fmt(r["margin"]), fmt(r["margin_min"])))
        return 0
    os.makedirs(args.out, exist_ok=True)
    write_markdown(rows, os.path.join(args.out, "balance.md"), "balance.png")
    pictures.plot(rows, os.path.join(args.out, "balance.png"))
    written = [os.path.join(args.out, name) for name in ("balance.md", "balance.png")]
    if os.path.exists(args.desktop):
        import tempfile
        with tempfile.TemporaryDirectory() as scratch:
            contact_sheet(args.desktop, rows, os.path.join(args.out, "levels.png"), args.jobs, scratch)
        written.append(os.path.join(args.out, "levels.png"))
    else:
        print("balance: no %s, so no contact sheet" % args.desktop, file=sys.stderr)
    print("balance: wrote " + ", ".join(written))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
