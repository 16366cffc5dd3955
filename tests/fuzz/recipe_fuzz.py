#!/usr/bin/env python3
"""Fuzzes the level generator's recipe reader for a set time.

    python3 tests/fuzz/recipe_fuzz.py --seconds 5 [--seed N]

Seeds are the generator's own recipes and the JSON files in tests/fuzz/corpus/recipe/. Each case
mutates a seed (values swapped for awkward ones, keys dropped or added, list items repeated,
stretch kinds changed) and builds a level from it. The contract: within two seconds the reader
either returns a scene that is plain JSON (no NaN or infinity) or stops with one
"levelgen: recipe..." message. Anything else (another exception, a hang) fails the run and prints
the recipe that did it.
"""
import argparse
import copy
import glob
import json
import os
import random
import signal
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "levelgen"))
import levelgen  # noqa: E402

AWKWARD = [None, True, False, 0, -1, 1, 2, 13, 2 ** 31, -(2 ** 63), 0.5, -0.0, 1e-300, 1e300, float("inf"),
           float("-inf"), float("nan"), "", "x", "#12345G", "left", [], [0], [1, 2, 3], {}, {"kind": "run"}]


class Hang(Exception):
    pass


def on_alarm(signum, frame):
    raise Hang()


def paths(value, prefix=()):
    yield prefix
    if isinstance(value, dict):
        for k, v in value.items():
            yield from paths(v, prefix + (k,))
    elif isinstance(value, list):
        for i, v in enumerate(value):
            yield from paths(v, prefix + (i,))


def get(value, path):
    for p in path:
        value = value[p]
    return value


def mutate(recipe, rng):
    r = copy.deepcopy(recipe)
    for _ in range(rng.randint(1, 3)):
        all_paths = [p for p in paths(r) if p]
        if not all_paths:
            return copy.deepcopy(rng.choice(AWKWARD))
        path = rng.choice(all_paths)
        parent = get(r, path[:-1])
        key = path[-1]
        op = rng.random()
        if op < 0.55:
            parent[key] = copy.deepcopy(rng.choice(AWKWARD))
        elif op < 0.7:
            del parent[key]
        elif op < 0.8 and isinstance(parent, list):
            parent.insert(key, copy.deepcopy(parent[key]))
        elif op < 0.9 and isinstance(parent, dict):
            parent[rng.choice(["length", "speed", "height", "drop", "side", "plain", "extra"])] = copy.deepcopy(rng.choice(AWKWARD))
        elif isinstance(parent, dict) and "kind" in parent:
            parent["kind"] = rng.choice(sorted(levelgen.STRETCH_KEYS) + ["nothing"])
    return r


def seeds():
    out = [copy.deepcopy(r) for r in levelgen.RECIPES.values()]
    for path in sorted(glob.glob(os.path.join(HERE, "corpus", "recipe", "*.json"))):
        with open(path) as f:
            out.append(json.load(f))
    return out


def run_case(recipe):
    signal.alarm(2)
    try:
        scene = levelgen.level(recipe)
        json.dumps(scene, allow_nan=False)
        return None
    except SystemExit as e:
        if not str(e.code).startswith("levelgen: "):
            return "stopped without a levelgen message: %r" % (e.code,)
        return None
    except Hang:
        return "took more than 2 seconds"
    except Exception as e:  # noqa: BLE001 -- any other exception is what this run looks for
        return "%s: %s" % (type(e).__name__, e)
    finally:
        signal.alarm(0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seconds", type=float, default=5)
    ap.add_argument("--seed", type=int, default=None)
    args = ap.parse_args()
    seed = args.seed if args.seed is not None else int(time.time())
    rng = random.Random(seed)
    signal.signal(signal.SIGALRM, on_alarm)
    pool = seeds()
    for s in pool:
        problem = run_case(s)
        if problem:
            print("recipe_fuzz: a seed recipe fails: %s" % problem, file=sys.stderr)
            return 1
    end = time.time() + args.seconds
    cases = refused = 0
    while time.time() < end:
        recipe = mutate(rng.choice(pool), rng)
        cases += 1
        problem = run_case(recipe)
        if problem:
            print("recipe_fuzz: seed %d, case %d: %s\nrecipe: %s" % (seed, cases, problem,
                                                                     json.dumps(recipe, default=repr)),
                  file=sys.stderr)
            return 1
        try:
            levelgen.read_recipe(recipe)
        except SystemExit:
            refused += 1
    print("recipe_fuzz: seed %d: %d cases in %.0f s, %d refused with a message, no other failure" %
          (seed, cases, args.seconds, refused))
    return 0


if __name__ == "__main__":
    sys.exit(main())
