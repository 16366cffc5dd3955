#!/usr/bin/env python3
"""Tests of the level generator and of the campaign its recipes make (run by ctest as LevelRecipes).

    python3 tools/levelgen/test_levelgen.py
"""
import copy
import json
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import levelgen  # noqa: E402

LEVELS = ["levels/level%02d.json" % n for n in range(1, 31)]
GENTLE = {"run", "curve", "ramp", "pause", "crowd", "referee", "crawl", "treadmill", "water", "jump", "ladder"}


def recipe(rel):
    return levelgen.read_recipe(levelgen.RECIPES[rel], levelgen.SOURCES[rel])


class Scenes(unittest.TestCase):
    def test_committed_scenes_are_what_their_recipes_make(self):
        self.assertEqual(levelgen.write_all(check=True), 0, "run tools/levelgen/levelgen.py and commit the scenes")

    def test_a_recipe_makes_the_same_scene_every_time(self):
        rel = LEVELS[9]
        self.assertEqual(levelgen.scene_text(rel), levelgen.scene_text(rel))

    def test_every_hazard_volume_names_a_respawn_point_behind_it(self):
        for rel in LEVELS:
            scene = json.loads(levelgen.scene_text(rel))
            respawn = scene["objects"][0]["components"][0]["respawnPos"]
            self.assertEqual(respawn, sorted(respawn), rel)
            for name in volume_names(scene):
                self.assertTrue(1 <= int(name) <= len(respawn), "%s: volume %s" % (rel, name))


def volume_names(scene):
    """The names the generator gives hazard volumes: the "...:name" overrides and plain ball objects."""
    out = []
    for o in scene["objects"]:
        for key, value in o.get("set", {}).items():
            if key.endswith(":name") and o.get("prefab", "").startswith("prefabs/hazards/"):
                out.append(value)
        if o.get("prefab") == "prefabs/hazards/ball_plain.json":
            out.append(o["name"])
    return out


class Campaign(unittest.TestCase):
    """What the thirty levels promise the player."""

    def test_thirty_levels_in_the_build_list_in_order(self):
        with open(os.path.join(levelgen.ASSETS, "settings.json")) as f:
            build = json.load(f)["buildScenes"]
        self.assertEqual(build, ["scenes/start.json"] + ["scenes/" + rel for rel in LEVELS])

    def test_level_one_is_short_with_two_gentle_stretches_and_one_teaching_hazard(self):
        r = recipe(LEVELS[0])
        kinds = [st["kind"] for st in r["course"]]
        special = [k for k in kinds if k in levelgen.HAZARD_KINDS and k in GENTLE]
        self.assertEqual(len(special), 2, kinds)
        taught = [st for st in r["course"] if st.get("hint")]
        self.assertEqual([st["kind"] for st in taught], ["glove"], "one slow hazard with the hint")
        self.assertLess(abs(taught[0]["speed"]), 60, "slower than any later glove")
        self.assertTrue(set(kinds) - {"glove"} <= GENTLE, kinds)
        course = levelgen.build_course(r, "level01")
        self.assertLess(course["length"], 100)
        self.assertEqual(course["hint"], "Glove%d" % kinds.index("glove"))
        self.assertEqual([rel for rel in LEVELS[1:] if levelgen.build_course(recipe(rel), rel)["hint"]], [],
                         "the hint belongs to level 1 alone")

    def test_every_kind_of_hazard_has_appeared_by_level_ten(self):
        seen = set()
        for rel in LEVELS[:10]:
            seen |= {st["kind"] for st in recipe(rel)["course"]}
        self.assertEqual(set(levelgen.HAZARD_KINDS) - seen, set())
        self.assertIn("pause", seen)

    def test_four_or_five_ai_runners_and_longer_later_levels(self):
        lengths, times = [], []
        for rel in LEVELS:
            r = recipe(rel)
            self.assertIn(r["ai"], (4, 5), rel)
            lengths.append(levelgen.build_course(r, rel)["length"])
            times.append(r["time"])
        self.assertLess(max(lengths[:10]), min(lengths[20:]), "every late level longer than every early one")
        self.assertEqual(times[0][0], 10, "level 1: about 12 seconds")
        for rel, (lo, hi) in zip(LEVELS, times):
            self.assertLessEqual(hi, 50, "%s: density makes a late level hard, not length" % rel)
        lo, hi = times[-1]
        self.assertTrue(lo < 45 and hi > 35,
                        "the last level: a good player's 35 to 45 seconds, not %s to %s" % (lo, hi))

    def test_later_levels_run_their_hazards_faster(self):
        def fastest(rels, kind):
            # A long crouch-zone bar is a hazard of its own, with its own pace.
            return max(abs(st["speed"]) for rel in rels for st in recipe(rel)["course"]
                       if st["kind"] == kind and st.get("width", levelgen.BAR_WIDTH) == levelgen.BAR_WIDTH)
        for kind in ("laser", "glove", "crouch", "balls"):
            self.assertLess(fastest(LEVELS[:10], kind), fastest(LEVELS[20:], kind), kind)

    def test_no_two_levels_look_alike(self):
        looks = {}
        for rel in LEVELS:
            r = recipe(rel)
            kinds = tuple(st["kind"] for st in r["course"] if st["kind"] not in ("run", "pause", "crowd", "referee"))
            turns = tuple(st["angle"] for st in r["course"] if st["kind"] == "curve")
            for what, key in (("theme", json.dumps(r["theme"], sort_keys=True)), ("sky", json.dumps(r["look"])),
                              ("order of stretches", kinds), ("turns", turns)):
                self.assertNotIn((what, key), looks, "%s has the %s of %s" % (rel, what, looks.get((what, key))))
                looks[(what, key)] = rel


class Messages(unittest.TestCase):
    """A malformed recipe stops the generator with one message naming the file and the field."""

    def fault(self, spoil):
        r = copy.deepcopy(levelgen.RECIPES[LEVELS[9]])
        spoil(r)
        with self.assertRaises(SystemExit) as caught:
            levelgen.level(r, "courses/bad.json")
        message = str(caught.exception.code)
        self.assertTrue(message.startswith("levelgen: recipe courses/bad.json: "), message)
        self.assertNotIn("\n", message)
        return message

    def test_each_fault_names_its_field(self):
        def stretch(i, **change):
            return lambda r: r["course"][i].update(change)

        r10 = levelgen.RECIPES[LEVELS[9]]

        def first(kind, **change):
            def spoil(r):
                next(st for st in r["course"] if st["kind"] == kind).update(change)
            return spoil

        cases = [
            (lambda r: r.pop("ai"), "'ai' is missing"),
            (lambda r: r.update(ai=6), "'ai' must be a whole number from 1 to 5"),
            (lambda r: r.update(names=r["names"][:10]), "'names' must hold at least 13 names (eight more than the 5"),
            (lambda r: r.update(names=["Ann"] * 13), "'names' must not repeat a name"),
            (lambda r: r.update(time=[40, 30]), "'time' must run from the shorter to the longer time"),
            (lambda r: r["theme"].update(ground=["#12345G", "#000000", "#000000"]),
             "'theme.ground' must be three colours"),
            (lambda r: r["theme"].pop("side"), "'theme' lacks 'side'"),
            (lambda r: r["theme"].update(accent=list(r["theme"]["ground"])),
             "'theme.accent' main colour %s has a contrast of 1.00:1 against the ground's" % r10["theme"]["ground"][0]),
            (lambda r: r["look"].update(fog="yes"), "'look.fog' must be true or false"),
            (lambda r: r.update(weather="rain"), "'weather' is not a recipe key"),
            (stretch(0, kind="slide"), "course[0] must be an object with a \"kind\""),
            (stretch(0, speed=3), "course[0] (run) has no 'speed'"),
            (first("glove", speed=500), "(glove) 'speed' must be a number from -400 to 400"),
            (first("laser", count=1.5), "(laser) 'count' must be a whole number from 1 to 4"),
            (first("ladder", height=None), "(ladder) 'height' must be a number"),
            (first("balls", plain=[0]), "(balls) 'plain' must list distinct lanes from 1 to 4"),
            (lambda r: r["course"].insert(0, {"kind": "curve", "angle": 30, "length": 4}),
             "course[0] (curve) is too tight: 30 degrees need a length of at least"),
            (lambda r: r["course"].append({"kind": "curve", "angle": 30}),
             "'course' ends at 30 degrees from world forward"),
            (lambda r: r["course"].insert(1, {"kind": "curve", "angle": 40}),
             "course[2] (crouch) lies at 40 degrees from world forward; it must lie within 10"),
            (lambda r: r["course"].insert(0, {"kind": "ramp", "length": 4, "drop": -3}),
             "(ramp) is too steep: a rise of 3"),
        ]
        for spoil, expected in cases:
            with self.subTest(expected=expected):
                self.assertIn(expected, self.fault(spoil))

    def test_a_file_that_is_not_json(self):
        path = os.path.join(levelgen.COURSES, "broken-test.json")
        with open(path, "w") as f:
            f.write("{\"ai\": 4,")
        try:
            with self.assertRaises(SystemExit) as caught:
                levelgen.load_recipes()
            self.assertTrue(str(caught.exception.code).startswith(
                "levelgen: recipe courses/broken-test.json: is not JSON"))
        finally:
            os.remove(path)

    def test_a_file_the_reader_will_not_take(self):
        with tempfile.TemporaryDirectory() as d:
            def made(name, data):
                path = os.path.join(d, name)
                with open(path, "wb") as f:
                    f.write(data)
                return path
            big = made("big.json", b"{}")
            os.truncate(big, levelgen.MAX_RECIPE_BYTES + 1)
            zero = os.path.join(d, "zero.json")
            os.symlink("/dev/zero", zero)
            cases = [
                (made("deep.json", b"[" * 100000 + b"]" * 100000), "nested too deeply"),
                (made("latin1.json", b'{"names": ["J\xf6rg"]}'), "is not JSON"),
                (big, "is larger than 1048576 bytes"),
                (zero, "is not a regular file"),
                (d, "is a folder, not a file"),
                (os.path.join(d, "missing.json"), "cannot be read: No such file"),
            ]
            for path, expected in cases:
                with self.subTest(path=os.path.basename(path)):
                    with self.assertRaises(SystemExit) as caught:
                        levelgen.read_recipe_file(path, "courses/x.json")
                    message = str(caught.exception.code)
                    self.assertTrue(message.startswith("levelgen: recipe courses/x.json: "), message)
                    self.assertIn(expected, message)
                    self.assertNotIn("\n", message)


if __name__ == "__main__":
    unittest.main()
