#!/usr/bin/env python3
"""Writes the level scenes from their course recipes.

    python3 tools/levelgen/levelgen.py             # every recipe in assets/courses/ -> assets/scenes/levels/
    python3 tools/levelgen/levelgen.py --check     # fails when a committed scene differs from its recipe
    python3 tools/levelgen/levelgen.py --describe  # one line a level: length, stretches, hazards

A recipe (assets/courses/NAME.json, described in assets/courses/README.md) lists a course's stretches in
order with their parameters, the number of AI runners, their names, the colour theme and the winner's
intended time. The generator lays the course path through them, places the hazard prefabs with their
hit volumes named by the respawn point behind them, binds the course events, and adds what every
level shares: the race manager, the sound service, the race cameras and the level canvas (prefabs
placed with the level's own overrides), the runners and the finish stretch with its podium.
"""
import glob
import json
import math
import os
import stat
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ASSETS = os.path.join(ROOT, "assets")
SCENES = os.path.join(ASSETS, "scenes")
COURSES = os.path.join(ASSETS, "courses")

HALF_WIDTH = 4.0  # the course is 8 units wide
# Sideways offsets of the runners, the player's first; the player runs in the middle.
LANES = [0, -1.6, 1.6, -3.0, 3.0, -0.8]
STEP = 2.0  # the longest gap between two path points
START_Z = -2.0  # where the runners line up
PLATFORM_A = [0, 0, -12]  # the progress bars measure from here: far enough behind that the lanes count little
MAX_HEADING = 60.0  # degrees either side of world forward
MAX_COURSE = 2000.0  # units of path


def rnd(v, places=4):
    v = round(v, places)
    return 0.0 if v == 0 else v


def vec(v, places=4):
    return [rnd(x, places) for x in v]


# ---------------------------------------------------------------------------------------------
# Reading a recipe: every key and value is checked before anything is built, so a bad recipe stops
# with one message naming the file and the field instead of an exception from deep inside or a scene
# the loader refuses.

class Num:
    def __init__(self, lo, hi, default=None, whole=False, note=""):
        self.lo, self.hi, self.default, self.whole, self.note = lo, hi, default, whole, note

    def read(self, v, bad):
        ok = isinstance(v, (int, float)) and not isinstance(v, bool) and v == v and abs(v) != float("inf")
        if ok and self.whole:
            ok = isinstance(v, int) or float(v).is_integer()
        if not ok or not self.lo <= v <= self.hi:
            kind = "a whole number" if self.whole else "a number"
            bad("must be %s from %g to %g%s" % (kind, self.lo, self.hi, self.note))
        return int(v) if self.whole else float(v)


class Choice:
    def __init__(self, *options, default=None):
        self.options, self.default = options, default

    def read(self, v, bad):
        if v not in self.options:
            bad("must be one of %s" % ", ".join('"%s"' % o for o in self.options))
        return v


class Flag:
    def __init__(self, default=None):
        self.default = default

    def read(self, v, bad):
        if not isinstance(v, bool):
            bad("must be true or false")
        return v


class Lanes:
    """AI lanes for plain balls: indices into LANES, away from the middle lanes (a ball the look-ahead of
    a runner cannot see, lying where the player runs, could not be passed)."""
    default = []
    ALLOWED = (1, 2, 3, 4)

    def read(self, v, bad):
        lanes = isinstance(v, list) and all(isinstance(n, int) and not isinstance(n, bool) and n in self.ALLOWED
                                            for n in v)
        if not lanes or len(v) > 4 or len(set(v)) != len(v):
            bad("must list distinct lanes from 1 to 4 (1 and 3 left, 2 and 4 right of the player's middle lane)")
        return list(v)


REQUIRED = object()

# One builder per stretch kind (below), with its parameters and their ranges and defaults.
STRETCHES = {}


def stretch(kind, **params):
    def register(fn):
        STRETCHES[kind] = (fn, params)
        return fn
    return register


RECIPE_KEYS = ("title", "ai", "names", "time", "theme", "look", "orbit", "final", "course")
# The scene's sky, light and fog (the RenderSettings fields a recipe's "look" may set).
LOOK_COLOURS = ("skyTopColor", "skyHorizonColor", "skyBottomColor", "sunColor", "ambientSkyColor",
                "ambientGroundColor")
LOOK_NUMBERS = {"sunIntensity": Num(0, 2), "fogStart": Num(0, 1000), "fogEnd": Num(1, 2000),
                "shadowStrength": Num(0, 1)}
THEME_MATERIALS = {"ground": "track_ground", "side": "track_side", "hazard": "hazard_main", "accent": "hazard_accent"}
MAX_STRETCHES = 200


def is_colour(c):
    return isinstance(c, str) and len(c) == 7 and c[0] == "#" and all(ch in "0123456789abcdefABCDEF" for ch in c[1:])


HAZARD_CONTRAST = 3  # the least luminance contrast a hazard's colours keep against the track


def contrast(a, b):
    """WCAG 2's contrast ratio of two colour texts "#RRGGBB", 1 to 21."""
    def luminance(text):
        c = [int(text[i:i + 2], 16) / 255 for i in (1, 3, 5)]
        c = [v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4 for v in c]
        return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def read_recipe(recipe, source="recipe"):
    """The recipe with every default filled in; stops with "levelgen: recipe SOURCE: FIELD: what is wrong"."""
    def fail(where, what):
        raise SystemExit("levelgen: recipe %s: %s %s" % (source, where, what))

    if not isinstance(recipe, dict):
        fail("the recipe", "must be a JSON object")
    for key in recipe:
        if key not in RECIPE_KEYS:
            fail(repr(key), "is not a recipe key (%s)" % ", ".join(RECIPE_KEYS))
    for key in ("ai", "names", "time", "theme", "course"):
        if key not in recipe:
            fail(repr(key), "is missing")
    out = {}
    if "title" in recipe:
        if not isinstance(recipe["title"], str):
            fail("'title'", "must be a text")
        out["title"] = recipe["title"]
    out["ai"] = Num(1, len(LANES) - 1, whole=True).read(recipe["ai"], lambda m: fail("'ai'", m))
    names = recipe["names"]
    # An AI runner draws one of the first nine names left in the list, and takes it out.
    wanted = out["ai"] + 8
    if not isinstance(names, list) or not all(isinstance(n, str) and 0 < len(n) <= 16 for n in names):
        fail("'names'", "must be a list of names of 1 to 16 characters")
    if len(names) < wanted:
        fail("'names'", "must hold at least %d names (eight more than the %d AI runners), not %d" %
             (wanted, out["ai"], len(names)))
    if len(set(names)) != len(names):
        fail("'names'", "must not repeat a name")
    out["names"] = list(names)
    t = recipe["time"]
    if not (isinstance(t, list) and len(t) == 2):
        fail("'time'", "must be [shortest, longest], the winner's intended time in seconds")
    lo = Num(5, 300).read(t[0], lambda m: fail("'time[0]'", m))
    hi = Num(5, 300).read(t[1], lambda m: fail("'time[1]'", m))
    if hi <= lo:
        fail("'time'", "must run from the shorter to the longer time")
    out["time"] = [lo, hi]
    colours = recipe["theme"]
    if not isinstance(colours, dict):
        fail("'theme'", "must be an object of material name: [main, top, bottom]")
    for name in THEME_MATERIALS:
        if name not in colours:
            fail("'theme'", "lacks %r (it needs %s)" % (name, ", ".join(THEME_MATERIALS)))
    for name, value in colours.items():
        if name not in THEME_MATERIALS:
            fail("'theme.%s'" % name, "is not a themed material (%s)" % ", ".join(THEME_MATERIALS))
        if not isinstance(value, list) or len(value) != 3 or not all(is_colour(c) for c in value):
            fail("'theme.%s'" % name, "must be three colours \"#RRGGBB\" (main, top, bottom)")
    out["theme"] = {k: list(colours[k]) for k in THEME_MATERIALS}
    for name in ("hazard", "accent"):
        ratio = contrast(colours[name][0], colours["ground"][0])
        if ratio < HAZARD_CONTRAST:
            fail("'theme.%s'" % name, "main colour %s has a contrast of %.2f:1 against the ground's %s; a hazard "
                 "colour needs at least %g:1 to read at a glance"
                 % (colours[name][0], ratio, colours["ground"][0], HAZARD_CONTRAST))
    if "look" in recipe:
        look = recipe["look"]
        if not isinstance(look, dict):
            fail("'look'", "must be an object of sky, light and fog settings")
        out["look"] = {}
        for key, value in look.items():
            where = "'look.%s'" % key
            if key in LOOK_COLOURS:
                if not is_colour(value):
                    fail(where, "must be a colour \"#RRGGBB\"")
                out["look"][key] = value
            elif key in LOOK_NUMBERS:
                out["look"][key] = LOOK_NUMBERS[key].read(value, lambda m: fail(where, m))
            elif key == "fog":
                out["look"][key] = Flag().read(value, lambda m: fail(where, m))
            elif key == "sunDirection":
                if not isinstance(value, list) or len(value) != 3:
                    fail(where, "must be a direction [x, y, z]")
                out["look"][key] = [Num(-1, 1).read(x, lambda m: fail(where, m)) for x in value]
                if value[1] >= 0:
                    fail(where, "must point down (the sun shines from above)")
            else:
                known = LOOK_COLOURS + tuple(LOOK_NUMBERS) + ("fog", "sunDirection")
                fail(where, "is not a look setting (%s)" % ", ".join(known))
    for key in ("orbit", "final"):
        if key in recipe:
            v = recipe[key]
            if not isinstance(v, list) or len(v) != 3:
                fail(repr(key), "must be a position [x, y, z]")
            out[key] = [Num(-1e4, 1e4).read(x, lambda m: fail(repr(key), m)) for x in v]
    course = recipe["course"]
    if not isinstance(course, list) or not 1 <= len(course) <= MAX_STRETCHES:
        fail("'course'", "must be a list of 1 to %d stretches" % MAX_STRETCHES)
    out["course"] = []
    for i, st in enumerate(course):
        where = "course[%d]" % i
        if not isinstance(st, dict) or not isinstance(st.get("kind"), str) or st["kind"] not in STRETCHES:
            fail(where, "must be an object with a \"kind\" (%s)" % ", ".join(sorted(STRETCHES)))
        kind = st["kind"]
        where = "course[%d] (%s)" % (i, kind)
        params = STRETCHES[kind][1]
        read = {"kind": kind}
        for key in st:
            if key != "kind" and key not in params:
                fail(where, "has no %r (it takes %s)" % (key, ", ".join(params) or "no parameters"))
        for key, spec in params.items():
            if key in st:
                read[key] = spec.read(st[key], lambda m, key=key: fail(where, "%r %s" % (key, m)))
            elif spec.default is REQUIRED:
                fail(where, "needs %r" % key)
            else:
                read[key] = spec.default
        out["course"].append(read)
    return out


# ---------------------------------------------------------------------------------------------
# The course path. The engine's path is a centripetal Catmull-Rom spline through the points, and a
# percent along it is a share of its arc length; the same curve is sampled here, so course events and
# respawn points land on the path points they were made at.

def spline_distances(points):
    """Arc length of the path up to each point, sampled as the engine samples it (64 rows a piece)."""
    n = len(points)
    p = points

    def at(i):
        if i < 0:
            return tuple(2 * a - b for a, b in zip(p[0], p[1]))
        if i >= n:
            return tuple(2 * a - b for a, b in zip(p[n - 1], p[n - 2]))
        return p[i]

    def dist(a, b):
        return math.sqrt((a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2 + (a[2] - b[2]) ** 2)

    out = [0.0]
    total = 0.0
    prev = p[0]
    for i in range(n - 1):
        p0, p1, p2, p3 = at(i - 1), p[i], p[i + 1], at(i + 2)
        d0, d1, d2 = math.sqrt(dist(p1, p0)), math.sqrt(dist(p2, p1)), math.sqrt(dist(p3, p2))
        if d1 < 1e-4:
            d1 = 1.0
        if d0 < 1e-4:
            d0 = d1
        if d2 < 1e-4:
            d2 = d1
        m1 = [((p1[k] - p0[k]) / d0 - (p2[k] - p0[k]) / (d0 + d1) + (p2[k] - p1[k]) / d1) * d1 for k in range(3)]
        m2 = [((p2[k] - p1[k]) / d1 - (p3[k] - p1[k]) / (d1 + d2) + (p3[k] - p2[k]) / d2) * d1 for k in range(3)]
        a = [2 * p1[k] - 2 * p2[k] + m1[k] + m2[k] for k in range(3)]
        b = [-3 * p1[k] + 3 * p2[k] - 2 * m1[k] - m2[k] for k in range(3)]
        ax, ay, az = a
        bx, by, bz = b
        cx, cy, cz = m1
        dx, dy, dz = p1
        px, py, pz = prev
        for k in range(1, 65):
            u = k / 64.0
            x = ((ax * u + bx) * u + cx) * u + dx
            y = ((ay * u + by) * u + cy) * u + dy
            z = ((az * u + bz) * u + cz) * u + dz
            total += math.sqrt((x - px) ** 2 + (y - py) ** 2 + (z - pz) ** 2)
            px, py, pz = x, y, z
        prev = (px, py, pz)
        out.append(total)
    return out


class Course:
    """What the stretches lay down, in order: path points, course events, respawn points, objects."""

    def __init__(self, source, lanes):
        self.source = source
        self.lanes = lanes
        self.points = [(0.0, 0.0, START_Z)]
        self.heading = 0.0  # degrees about world up; 0 is world forward (+z), 90 is +x
        self.events = []  # (point index, [operations])
        self.respawns = [0]  # point indices; respawn point 1 is the start
        self.respawn_where = ["the start"]
        self.forbidden = []  # (first point, last point, what): where no runner may be put back
        self.objects = []
        self.sweeps = []  # (where a hazard's hit volume can reach, the stretch it belongs to)
        self.hint = None  # the hazard the new player's "Let go!" hint is about
        self.where = ""
        self.index = 0
        self.length = 0.0  # horizontal length laid so far

    # -- messages
    def fail(self, what):
        raise SystemExit("levelgen: recipe %s: %s %s" % (self.source, self.where, what))

    # -- directions
    @staticmethod
    def forward_of(heading):
        h = math.radians(heading)
        return (math.sin(h), 0.0, math.cos(h))

    @staticmethod
    def right_of(heading):
        h = math.radians(heading)
        return (math.cos(h), 0.0, -math.sin(h))

    def here(self):
        return self.points[-1]

    def last(self):
        return len(self.points) - 1

    def local(self, base, heading, along, side=0.0, up=0.0):
        """A point `along` units ahead of `base` on `heading`, `side` to its right and `up` above."""
        f, r = self.forward_of(heading), self.right_of(heading)
        return (base[0] + f[0] * along + r[0] * side, base[1] + up, base[2] + f[2] * along + r[2] * side)

    def add_point(self, p):
        self.points.append((rnd(p[0]), rnd(p[1]), rnd(p[2])))

    # -- laying the path
    def straight(self, length, rise=0.0):
        """Along the heading, `rise` up over the length (negative: down); one point every STEP units at most."""
        base = self.here()
        n = max(1, math.ceil(length / STEP - 1e-9))
        for k in range(1, n + 1):
            self.add_point(self.local(base, self.heading, length * k / n, 0, rise * k / n))
        self.length += length
        self.check_length()

    def arc(self, angle, length):
        """A bend of `angle` degrees (to the right when positive) spread over `length` units of path."""
        n = max(1, math.ceil(length / STEP - 1e-9))
        step_turn = angle / n
        radius = length / math.radians(abs(angle))
        chord = 2 * radius * math.sin(math.radians(abs(step_turn)) / 2)
        for _ in range(n):
            mid = self.heading + step_turn / 2
            self.add_point(self.local(self.here(), mid, chord))
            self.heading += step_turn
        self.heading = round(self.heading, 6)
        self.length += length
        self.check_length()

    def check_length(self):
        if self.length > MAX_COURSE:
            self.fail("makes the course longer than %g units" % MAX_COURSE)

    def event(self, ops, point=None):
        self.events.append((self.last() if point is None else point, ops))

    def respawn_here(self):
        """A respawn point at the current path point; its 1-based number, as text, names its hit volumes."""
        self.respawns.append(self.last())
        self.respawn_where.append(self.where)
        return str(len(self.respawns))

    def forbid(self, first, last, what):
        self.forbidden.append((first, last, what, self.where))

    # -- scenery
    def slab(self, name, a, b, material="track_ground", width=2 * HALF_WIDTH, extend=0.0):
        """A ground slab under the path from point a to point b (both on the centre line), top on the path."""
        dx, dy, dz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
        flat = math.hypot(dx, dz)
        if flat < 1e-6:
            return
        heading = math.degrees(math.atan2(dx, dz))
        pitch = math.degrees(math.atan2(-dy, flat))
        length = math.hypot(flat, dy) + extend
        # The slab's centre lies half its thickness below the mid-point of the path, at right angles to it.
        c = math.cos(math.radians(pitch))
        centre = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2 - 0.5 * c, (a[2] + b[2]) / 2)
        f = self.forward_of(heading)
        s = math.sin(math.radians(pitch))
        centre = (centre[0] - f[0] * 0.5 * s, centre[1], centre[2] - f[2] * 0.5 * s)
        o = box(name, centre, (width, 1, length), material=material, shadow=False)
        rotation = [rnd(pitch, 3), rnd(heading, 3), 0]
        if rotation != [0, 0, 0]:
            o["rotation"] = {"euler": rotation}
        self.objects.append(o)

    def ground_between(self, first, last, name):
        """Ground under the path from point `first` to point `last`: one slab a straight piece, one a step on a bend."""
        pts = self.points[first:last + 1]
        if len(pts) < 2:
            return
        straight = all(abs(heading_of(pts[k], pts[k + 1]) - heading_of(pts[0], pts[1])) < 1e-3 and
                       abs(pts[k + 1][1] - pts[k][1]) < 1e-6 for k in range(len(pts) - 1))
        if straight:
            self.slab(name, pts[0], pts[-1])
            return
        for k in range(len(pts) - 1):
            # Bend pieces overlap a little so the outer edge shows no gap.
            turn = abs(heading_of(pts[k], pts[k + 1]) - heading_of(pts[max(k - 1, 0)], pts[max(k, 1)]))
            self.slab("%s-%d" % (name, k + 1), pts[k], pts[k + 1],
                      extend=HALF_WIDTH * math.radians(max(turn, 4)) + 0.05)

    def place(self, prefab, name, position, heading=None, sets=None):
        o = {"prefab": "prefabs/hazards/%s.json" % prefab, "name": name, "position": vec(position)}
        heading = self.heading if heading is None else heading
        if abs(heading) > 1e-9:
            o["rotation"] = {"euler": [0, rnd(heading, 3), 0]}
        if sets:
            o["set"] = sets
        self.objects.append(o)
        return o


def heading_of(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))


def box(name, center, size, trigger=False, tag=None, mesh=True, material=None, collider=True, layer=None,
        shadow=True, mesh_name="mesh/box"):
    """A box with a collider (unless `collider` is off) and a mesh (unless `mesh` is off); `shadow` off for
    the ground and whatever else lies flat on it, which would cast no shadow worth drawing."""
    comps = [{"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": trigger}] if collider else []
    if mesh:
        renderer = {"type": "MeshRenderer"}
        if material:
            renderer["material"] = material
        if not shadow:
            renderer["castShadows"] = False
        comps += [{"type": "MeshFilter", "mesh": mesh_name}, renderer]
    o = {"name": name, "position": vec(center), "scale": vec(size), "components": comps}
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    return o


# Solid only where something needs it: the ground (the shadows and the laser beams meet it) and the
# finish stretch (the runners cross it under physics). An AI runner's look-ahead meets whatever is
# solid in front of its eyes, and one that has stopped (after a landing, a respawn or a hazard) only
# runs on once its look-ahead is clear: a wall there would hold it for good. Walls, roofs and the
# water's trigger volumes are therefore out of the look-ahead's way.
IGNORE_RAYCAST = 2


# Course events: what a marker calls on the runners passing it. A marker names the player's and the AI's
# operations together; each runner answers the ones it has.
EVENTS = {
    "crouch": (["CrouchStartMethod"], ["CrouchEndMethod"]),
    "crawl": (["CrawlEnter", "CrawlMethodStart"], ["CrawlExit", "CrawlMethodEnd"]),
    "ladder": (["LadderStart"], ["LadderExit"]),
    "treadmill": (["SlowDown", "animSpeed"], ["SpeedUp", "animSlow"]),
    "jump": (["JumpMethod", "JumpStartAnim"], ["JumpExitMethod"]),
    "pause": ["RandomStop"],
}


def named(base, c, k, count):
    return "%s%d" % (base, c.index) if count == 1 else "%s%d-%d" % (base, c.index, k + 1)


def run_up(c, length, name, hesitate=False):
    """Plain ground before a hazard with the hazard's respawn point on it, far enough back that a runner
    put there is out of the hazard's reach. With `hesitate`, the AI runners pause for a random moment
    just after the respawn point, each time they pass it: a runner the hazard knocked back comes at it
    again at a new moment, never caught in step with it."""
    first = c.last()
    c.straight(length / 2)
    number = c.respawn_here()
    c.straight(length / 2)
    if hesitate:
        c.event(EVENTS["pause"], point=c.respawns[-1] + 1)
    c.ground_between(first, c.last(), name)
    return number


def zone(c, length, name):
    """The hazard's own ground ahead: returns the point it starts at and the heading."""
    first = c.last()
    base = c.here()
    c.straight(length)
    c.ground_between(first, c.last(), name)
    return base


# ---- plain stretches ----------------------------------------------------------------------------

@stretch("run", length=Num(1, 80, 10))
def run(c, st):
    first = c.last()
    c.straight(st["length"])
    c.ground_between(first, c.last(), "Ground%d" % c.index)


@stretch("curve", angle=Num(-90, 90, REQUIRED, note=" degrees (right when positive)"), length=Num(4, 80, 16))
def curve(c, st):
    angle, length = st["angle"], st["length"]
    if angle == 0:
        c.fail("'angle' must not be 0 (a straight piece is a \"run\")")
    # The inner lane of a tight bend would turn on the spot.
    if length / math.radians(abs(angle)) < 8:
        c.fail("is too tight: %g degrees need a length of at least %.1f" % (angle, 8 * math.radians(abs(angle))))
    if abs(c.heading + angle) > MAX_HEADING + 1e-6:
        c.fail("turns the course to %g degrees from world forward; it may turn at most %g either way (the race "
               "camera looks along world forward)" % (c.heading + angle, MAX_HEADING))
    first = c.last()
    c.arc(angle, length)
    c.ground_between(first, c.last(), "Bend%d" % c.index)


@stretch("ramp", length=Num(2, 40, 8), drop=Num(-10, 10, REQUIRED, note=" (down when positive)"))
def ramp(c, st):
    # Up, the slope must stay below the runners' look-ahead.
    steepest = 0.6 if st["drop"] > 0 else 0.4
    if abs(st["drop"]) > steepest * st["length"]:
        c.fail("is too steep: %s of %g needs a length of at least %.1f" % (
            "a drop" if st["drop"] > 0 else "a rise", abs(st["drop"]), abs(st["drop"]) / steepest))
    first = c.last()
    c.straight(st["length"], -st["drop"])
    a, b = c.points[first], c.here()
    c.slab("Ramp%d" % c.index, a, b)


@stretch("pause")
def pause(c, st):
    # The AI runners passing here may stop for a moment.
    c.event(EVENTS["pause"])


@stretch("crowd", side=Choice("left", "right", default="right"), stands=Num(1, 4, 1, whole=True))
def crowd_stand(c, st):
    sign = 1 if st["side"] == "right" else -1
    for k in range(st["stands"]):
        along = (k - (st["stands"] - 1) / 2) * 8.5
        pos = c.local(c.here(), c.heading, along, sign * (HALF_WIDTH + 3))
        c.place("crowd_stand", named("Crowd", c, k, st["stands"]), pos, c.heading + 90 * sign)


@stretch("referee", side=Choice("left", "right", default="left"))
def referee(c, st):
    sign = 1 if st["side"] == "right" else -1
    c.place("referee", "Referee%d" % c.index, c.local(c.here(), c.heading, 0, sign * (HALF_WIDTH + 1.6)), 0)


# ---- stretches that change how the runners move -------------------------------------------------

def straight_only(c, limit, why):
    if abs(c.heading) > limit + 1e-6:
        c.fail("lies at %g degrees from world forward; it must lie within %g of it (%s)" % (c.heading, limit, why))


@stretch("crawl", length=Num(3, 30, 8))
def crawl(c, st):
    enter, leave = EVENTS["crawl"]
    first = c.last()
    base = c.here()
    c.event(enter)
    c.straight(st["length"])
    c.event(leave)
    c.ground_between(first, c.last(), "Ground%d" % c.index)
    centre = c.local(base, c.heading, st["length"] / 2, 0, 1.5)
    # The roof is see-through, so the camera keeps the runners inside in view.
    roof = box("Tunnel%d" % c.index, centre, (2 * HALF_WIDTH, 0.3, st["length"]), material="tunnel_roof",
               collider=False)
    walls = [box("TunnelWall%d-%d" % (c.index, k + 1),
                 c.local(base, c.heading, st["length"] / 2, s * (HALF_WIDTH - 0.15), 0.7),
                 (0.3, 1.4, st["length"]), material="track_side", collider=False) for k, s in enumerate((-1, 1))]
    for o in [roof] + walls:
        if c.heading:
            o["rotation"] = {"euler": [0, rnd(c.heading, 3), 0]}
        c.objects.append(o)
    c.forbid(first, c.last(), "the crawl tunnel Tunnel%d" % c.index)


@stretch("ladder", height=Num(1, 8, REQUIRED))
def ladder(c, st):
    height = st["height"]
    first = c.last()
    base = c.here()
    c.event(EVENTS["ladder"][0])
    # Straight up the wall, then onto its top.
    c.add_point(c.local(base, c.heading, 0.1, 0, height / 2))
    c.add_point(c.local(base, c.heading, 0.2, 0, height))
    c.event(EVENTS["ladder"][1])
    wall = box("Ladder%d" % c.index, c.local(base, c.heading, 0.6, 0, height / 2 - 0.5), (3, height + 1, 0.4),
               material="track_side", collider=False)
    block = box("LadderBlock%d" % c.index, c.local(base, c.heading, 1.5, 0, height / 2 - 0.5),
                (2 * HALF_WIDTH, height + 1, 1.4), material="track_ground", collider=False)
    for o in (wall, block):
        if c.heading:
            o["rotation"] = {"euler": [0, rnd(c.heading, 3), 0]}
        c.objects.append(o)
    c.forbid(first, c.last(), "the ladder Ladder%d" % c.index)
    top = c.last()
    c.straight(2.2)
    c.ground_between(top, c.last(), "LadderTop%d" % c.index)


@stretch("treadmill", length=Num(3, 24, 8))
def treadmill(c, st):
    enter, leave = EVENTS["treadmill"]
    length = st["length"]
    base = c.here()
    first = c.last()
    c.event(enter)
    c.straight(length)
    c.event(leave)
    c.ground_between(first, c.last(), "Ground%d" % c.index)
    c.place("treadmill", "Treadmill%d" % c.index, c.local(base, c.heading, length / 2), sets={
        "Belt:scale": [length, 0.05, 6], "RailL:scale": [0.25, 0.25, length], "RailR:scale": [0.25, 0.25, length],
        "RollerFront:position": [0, 0, -length / 2], "RollerBack:position": [0, 0, length / 2]})


@stretch("jump", length=Num(2, 10, 6))
def jump(c, st):
    first = c.last()
    c.event(EVENTS["jump"][0])
    c.straight(st["length"])
    c.event(EVENTS["jump"][1])
    c.forbid(first, c.last(), "the jump gap of stretch %d" % c.index)


@stretch("water", length=Num(5, 30, 10), depth=Num(0.3, 1.2, 0.9))
def water(c, st):
    """A basin the path dips into: the runners wade down its near bank, swim, and climb out."""
    length, depth = st["length"], st["depth"]
    first = c.last()
    base = c.here()
    bank = 1.5
    c.straight(bank, -depth)
    c.straight(length - 2 * bank)
    c.straight(bank, depth)
    h = c.heading
    for name, along, tag in (("swim", 0.5, "swim"), ("run", length - 0.5, "run")):
        o = box(name, c.local(base, h, along, 0, 0.5), (2 * HALF_WIDTH, 3, 1), trigger=True, tag=tag, mesh=False,
                layer=IGNORE_RAYCAST)
        if h:
            o["rotation"] = {"euler": [0, rnd(h, 3), 0]}
        c.objects.append(o)
    basin = box("Basin%d" % c.index, c.local(base, h, length / 2, 0, -depth - 0.5), (2 * HALF_WIDTH, 1, length),
                material="track_side", shadow=False)
    # The water itself: its surface just below the banks, down to the basin's floor.
    surface = box("Water%d" % c.index, c.local(base, h, length / 2, 0, -0.05 - depth / 2),
                  (2 * HALF_WIDTH, depth - 0.1, length), material="water", shadow=False, collider=False)
    for o in (basin, surface):
        if h:
            o["rotation"] = {"euler": [0, rnd(h, 3), 0]}
        c.objects.append(o)
    c.forbid(first, c.last(), "the water basin Basin%d" % c.index)


# ---- hazards: each comes with a run-up carrying its respawn point ------------------------------
#
# A hazard's sweep is where its hit volume can reach, in the frame of its zone: ("circle", along, side,
# radius) or ("band", along, half length, side, half width). A run-up is made long enough that a runner
# put back on its respawn point, in any lane, stands clear of every sweep laid so far.

RUNNER_CLEARANCE = 0.7  # a runner's radius and a margin


def to_world(c, shape, base, heading):
    if shape[0] == "circle":
        _, along, side, radius = shape
        x, y, z = c.local(base, heading, along, side)
        return ("circle", x, y, z, radius)
    _, along, half_along, side, half_side = shape
    x, y, z = c.local(base, heading, along, side)
    return ("band", x, y, z, heading, half_along, half_side)


def inside(shape, p, margin):
    if abs(shape[2] - p[1]) > 2.5:
        return False  # another level of the course
    if shape[0] == "circle":
        return math.hypot(p[0] - shape[1], p[2] - shape[3]) < shape[4] + margin
    _, x, y, z, heading, half_along, half_side = shape
    f, r = Course.forward_of(heading), Course.right_of(heading)
    dx, dz = p[0] - x, p[2] - z
    return abs(dx * f[0] + dz * f[2]) < half_along + margin and abs(dx * r[0] + dz * r[2]) < half_side + margin


def hazard(c, shapes, zone_length, least, name, label, hesitate=False):
    """Lays a run-up with its respawn point, long enough to stand clear of every sweep, then the hazard's
    zone; returns the respawn number, the zone's first point and its start position."""
    run = least
    while True:
        zone_start = c.local(c.here(), c.heading, run)
        world = [to_world(c, s, zone_start, c.heading) for s in shapes]
        spots = [c.local(c.here(), c.heading, run / 2, lane) for lane in c.lanes]
        if not any(inside(s, p, RUNNER_CLEARANCE) for s in world + [w for w, _ in c.sweeps] for p in spots):
            break
        run += 0.5
        if run > 30:
            c.fail("finds no clear spot for its respawn point within 15 units before it")
    number = run_up(c, run, name, hesitate)
    first = c.last()
    base = zone(c, zone_length, label)
    c.sweeps += [(w, c.where) for w in world]
    return number, first, base


BAR_WIDTH = 0.4  # a crouch zone's bar across the course, by default


def bar_travel(width):
    """How far to each side of the middle a bar of this width slides: off the course at both ends."""
    return max(6, rnd(HALF_WIDTH + 0.5 + width / 2, 3))


def crouch_shapes(length, n, width=BAR_WIDTH):
    return [("band", length * (k + 0.5) / n, 0.3, 0, bar_travel(width) + width / 2) for k in range(n)]


@stretch("crouch", length=Num(4, 30, 10), speed=Num(1, 12, 4), bars=Num(1, 3, 1, whole=True),
         width=Num(BAR_WIDTH, 6, BAR_WIDTH), long=Flag(None), hesitate=Flag(False), hint=Flag(False))
def crouch_zone(c, st):
    """A zone the runners duck through (let go) while bars sweep across it at head height."""
    # The AI's look-back in a crouch zone runs along world forward.
    straight_only(c, 10, "an AI runner's look-back in a crouch zone runs along world forward")
    length, n = st["length"], st["bars"]
    # The zone's markers come after the run-up, so the zone starts with the hazard's ground.
    enter, leave = EVENTS["crouch"]
    # A longer look for fast bars: the runners see them coming from further back.
    long_ray = st["long"] if st["long"] is not None else st["speed"] >= 6
    width = st["width"]
    number, first, base = hazard(c, crouch_shapes(length, n, width), length, 3, "RunUp%d" % c.index,
                                 "Ground%d" % c.index, st["hesitate"])
    c.event(enter + [{"op": "SetCrouchTime", "arg": long_ray}], point=first)
    c.event(leave)
    c.forbid(first, c.last(), "the crouch zone of stretch %d" % c.index)
    for k in range(n):
        along = length * (k + 0.5) / n
        # Bars after the first start further across, so they do not sweep in step.
        travel = bar_travel(width)
        start_x = [-travel, travel, 0][k % 3]
        sets = {"Bar/Hit:name": number, "Bar:stickObs.moveSpeed": st["speed"], "Bar:position": [start_x, 1.5, 0]}
        if width != BAR_WIDTH:
            # A long bar: a blind runner meets it on most of its sweep, a careful one waits for the gap.
            sets.update({"A:position": [-travel, 1.5, 0], "B:position": [travel, 1.5, 0],
                         "Bar/Mesh:scale": [width, 0.4, 0.6], "Bar/Tip:scale": [width + 0.02, 0.1, 0.62],
                         "Bar/Hit:BoxCollider.size": [width, 0.4, 0.6]})
        c.place("bar", named("Bar", c, k, n), c.local(base, c.heading, along), sets=sets)
        if k == 0 and st["hint"]:
            teach(c, c.objects[-1]["name"])


def repeated(c, st, shapes, build, least=3):
    for k in range(st["count"]):
        number, first, base = hazard(c, shapes, st["length"], least, named("RunUp", c, k, st["count"]),
                                     named("Ground", c, k, st["count"]), st["hesitate"])
        build(k, number, base)
        if k == 0 and st["hint"]:
            teach(c, c.objects[-1]["name"])


def teach(c, name):
    """Makes the hazard just laid the one the new player's hint is about."""
    if c.hint:
        c.fail("asks for the hint, but %s already has it: a level teaches one hazard" % c.hint[1])
    c.hint = (name, c.where)


@stretch("laser", length=Num(3, 20, 6), speed=Num(1, 12, 3), count=Num(1, 4, 1, whole=True),
         hesitate=Flag(False), hint=Flag(False))
def laser_gate(c, st):
    """Gates whose beams slide across the course."""
    def build(k, number, base):
        sets = {"Gate/Hit:name": number, "Gate:laser.speed": st["speed"]}
        if k % 2:
            sets["Gate:position"] = [4.2, 0, 0]  # the next gate starts from the other side
        c.place("laser_gate", named("Laser", c, k, st["count"]), c.local(base, c.heading, st["length"] / 2), sets=sets)
    repeated(c, st, [("band", st["length"] / 2, 0.15, 0, 4.4)], build)


@stretch("glove", length=Num(8, 20, 10), speed=Num(-400, 400, -60, note=" degrees a second"),
         count=Num(1, 3, 1, whole=True),
         hesitate=Flag(False), hint=Flag(False))
def glove(c, st):
    """Gloves swinging round under an overhead beam, three units from its centre."""
    def build(k, number, base):
        sets = {"Pivot/Glove/Hit:name": number}
        if st["speed"] != -60:
            sets["Pivot:glovesObs.speed"] = st["speed"]
        c.place("glove", named("Glove", c, k, st["count"]), c.local(base, c.heading, st["length"] / 2), sets=sets)
    repeated(c, st, [("circle", st["length"] / 2, 0, 3.55)], build)


POST_SIDE = HALF_WIDTH + 0.8  # a post stands beside the course; its arm reaches just past the middle


@stretch("post", length=Num(8, 20, 8), count=Num(1, 3, 1, whole=True),
         hesitate=Flag(False))
def punch_post(c, st):
    """Punching posts on the left of the course whose arms sweep its left half and middle at head height.
    A post's arm crosses the course moving the way the runners run, so a runner that waits for it to pass
    is not swept from ahead; on the right the same spin would sweep the lanes towards the runners."""
    for k in range(st["count"]):
        shapes = [("circle", st["length"] / 2, -POST_SIDE, 5.05)]
        number, first, base = hazard(c, shapes, st["length"], 3, named("RunUp", c, k, st["count"]),
                                     named("Ground", c, k, st["count"]), st["hesitate"])
        pos = c.local(base, c.heading, st["length"] / 2, -POST_SIDE)
        c.place("punch_post", named("Post", c, k, st["count"]), pos, c.heading, sets={"Hit:name": number})


@stretch("block", length=Num(8, 20, 8), count=Num(1, 3, 1, whole=True),
         hesitate=Flag(False), hint=Flag(False))
def square_block(c, st):
    """Tall blocks running round a rectangle across the course."""
    def build(k, number, base):
        c.place("block", named("Block", c, k, st["count"]), c.local(base, c.heading, st["length"] / 2),
                sets={"Block/Hit:name": number})
    repeated(c, st, [("band", st["length"] / 2, 3.0, 0, 4.5)], build)


BALL_TRAVEL = 7.0  # the coloured ball rolls out past both edges, so it is long gone from the outer lanes


@stretch("balls", length=Num(8, 20, 8), speed=Num(1, 12, 3.5), plain=Lanes(), hesitate=Flag(False))
def rolling_balls(c, st):
    """A coloured ball carried across the course and out past its edges, and small balls lying in the
    given AI lanes that sink into the floor once a runner has bumped into them."""
    for lane in st["plain"]:
        if lane >= len(c.lanes):
            c.fail("puts a plain ball in lane %d, but the level has only %d runners" % (lane, len(c.lanes)))
    length = st["length"]
    shapes = [("band", length * 0.4, 0.8, 0, BALL_TRAVEL + 0.8)] + [("circle", length * 0.8, c.lanes[n], 0.25)
                                                                    for n in st["plain"]]
    number, first, base = hazard(c, shapes, length, 3, "RunUp%d" % c.index, "Ground%d" % c.index, st["hesitate"])
    c.place("ball", "Ball%d" % c.index, c.local(base, c.heading, length * 0.4),
            sets={"Ball:name": number, "Ball:stickObs.moveSpeed": st["speed"], "A:position": [-BALL_TRAVEL, 0.82, 0],
                  "B:position": [BALL_TRAVEL, 0.82, 0], "Ball:position": [-BALL_TRAVEL, 0.82, 0]})
    for lane in st["plain"]:
        c.place("ball_plain", number, c.local(base, c.heading, length * 0.8, c.lanes[lane], 0.25))


STONES_AT = 11.0  # the dropper's centre, from the zone's start; its trigger lies ten units before it


@stretch("stones", length=Num(16, 30, 16), wait=Num(0.05, 1, 0.2, note=" seconds between two stones"))
def stone_trap(c, st):
    """Stones that drop in turn once a runner passes the trigger seven units before the first: they come
    down just ahead of the runner that sprang the trap."""
    # The stones hang over their zone's middle, clear of whatever comes after it (a ladder up to them).
    number, first, base = hazard(c, [("band", STONES_AT, 3.6, 0, 3.5)], st["length"], 2, "RunUp%d" % c.index,
                                 "Ground%d" % c.index)
    sets = {"Dropper/Stone%d/Hit:name" % k: number for k in range(1, 5)}
    if st["wait"] != 0.2:
        sets["Dropper:stoneobs.waitTime"] = st["wait"]
    c.place("stones", "Stones%d" % c.index, c.local(base, c.heading, STONES_AT), sets=sets)


STRETCH_KEYS = {kind: set(params) for kind, (fn, params) in STRETCHES.items()}


# ---------------------------------------------------------------------------------------------
# The course as a whole.

def build_course(r, source):
    lanes = LANES[:r["ai"] + 1]
    c = Course(source, lanes)
    # The start pad the runners line up on.
    c.straight(-START_Z)
    c.objects.append(box("StartGround", (0, -0.5, -3), (2 * HALF_WIDTH, 1, 6), material="track_ground", shadow=False))
    starts = []
    for i, st in enumerate(r["course"]):
        c.index, c.where = i, "course[%d] (%s)" % (i, st["kind"])
        starts.append(c.last())
        STRETCHES[st["kind"]][0](c, st)
    c.where = "'course'"
    if abs(c.heading) > 1e-6:
        c.fail("ends at %g degrees from world forward; it must end along it (the finish stretch runs along world "
               "forward): bend it back" % c.heading)
    if c.last() < 2:
        c.fail("is too short")

    dist = spline_distances(c.points)
    total = dist[-1]

    def percent(k):
        return rnd(dist[k] / total, 5)

    for first, last, what, where in c.forbidden:
        for n, k in enumerate(c.respawns, 1):
            if dist[first] - 0.5 <= dist[k] <= dist[last] + 0.5:
                c.where = where
                c.fail("puts respawn point %d in %s: a runner hit after it would come back there" % (n, what))
    # Every respawn point, in every lane, clear of every hazard's reach.
    for n, k in enumerate(c.respawns, 1):
        p = c.points[k]
        h = heading_of(c.points[max(k - 1, 0)], c.points[max(k, 1)])
        for lane in c.lanes:
            spot = c.local(p, h, 0, lane)
            for shape, where in c.sweeps:
                if inside(shape, spot, RUNNER_CLEARANCE):
                    c.where = where
                    c.fail("reaches respawn point %d (lane %g): a runner put back there would be hit again" % (n, lane))
    # The progress bars measure straight from the start platform: the path must move away from it all along.
    far = 0.0
    for k, p in enumerate(c.points):
        d = math.dist(p, PLATFORM_A)
        if d < far - 0.05:
            c.fail("doubles back near %s: the runners' progress bars would run backwards there" % (vec(p, 1),))
        far = max(far, d)

    end = c.here()
    podium = (end[0], end[1], end[2] + 24)
    x, y, z = end
    finish = [
        box("FinishGround", (x, y - 0.5, z + 15), (2 * HALF_WIDTH, 1, 30), material="track_ground", shadow=False),
        box("FinishLine", (x, y + 0.005, z + 0.4), (2 * HALF_WIDTH, 0.02, 0.8), material="finish_line", shadow=False,
            collider=False),
        # An arch over the finish line.
        box("ArchLeft", (x - 4.3, y + 2.2, z + 0.4), (0.5, 4.4, 0.5), material="arch", collider=False),
        box("ArchRight", (x + 4.3, y + 2.2, z + 0.4), (0.5, 4.4, 0.5), material="arch", collider=False),
        box("ArchBanner", (x, y + 4.2, z + 0.4), (9.1, 0.9, 0.3), material="finish_banner", collider=False),
        # The podium volume takes the places; the runners stop on the gold pad at its front.
        box("Podium", (podium[0], podium[1] + 1, podium[2]), (2 * HALF_WIDTH, 2, 4), trigger=True, tag="climb",
            mesh=False),
        box("PodiumPad", (x, y + 0.03, z + 21.8), (7, 0.06, 4.4), material="hazard_accent", shadow=False,
            mesh_name="mesh/cylinder", collider=False),
        {"name": "PlatformA", "position": PLATFORM_A},
        {"name": "PlatformB", "position": vec(podium)},
    ]
    triggers = [{"percent": percent(k), "operations": ops} for k, ops in c.events]
    path = {"name": "Course", "children": [{"name": "Path", "components": [
        {"type": "SplinePath", "points": [list(p) for p in c.points], "triggers": triggers,
         "endOperation": "EnterFinishStretch"}]}]}
    return {"objects": [path] + c.objects + finish, "respawn": [percent(k) for k in c.respawns],
            "podium": podium, "length": total, "lanes": lanes, "respawn_where": c.respawn_where,
            "hint": c.hint[0] if c.hint else None,
            "stretch_starts": [percent(k) for k in starts],
            "lowest": min(p[1] for p in c.points),
            "middle": [(min(p[0] for p in c.points) + max(p[0] for p in c.points)) / 2, (START_Z + podium[2]) / 2]}


# ---------------------------------------------------------------------------------------------
# What every level has beside its course.

def race_manager(r, course):
    return {"name": "gamemanager",
            "components": [{"type": "gamemanager", "respawnPos": course["respawn"],
                            "getSetGoImageList": ["Canvas/Get", "Canvas/Set", "Canvas/Go"],
                            "popEffects": "PopEffect", "playerPos": "partcipants/Player",
                            "randomNames": r["names"], "Player": "partcipants/Player"},
                           {"type": "AudioSource", "enabled": False, "clip": "sfx/hurt", "playOnAwake": True}],
            "children": [{"name": "Crown", "position": [0, 3, 0], "scale": [0.45, 0.45, 0.45],
                          "components": [{"type": "MeshFilter", "mesh": "mesh/crown"},
                                         {"type": "MeshRenderer", "material": "crown", "castShadows": False}]}]}


AI_COLOURS = ["runner_ai_red", "runner_ai_green", "runner_ai_purple", "runner_ai_yellow", "runner_ai_teal"]
# The runners' colours on their progress bars: the player's, then the AI runners' (AI_COLOURS).
BAR_COLOURS = {"runner_player": [0.18, 0.50, 0.93, 1], "runner_ai_red": [0.92, 0.34, 0.34, 1],
               "runner_ai_green": [0.18, 0.71, 0.42, 1], "runner_ai_purple": [0.61, 0.32, 0.88, 1],
               "runner_ai_yellow": [0.95, 0.73, 0.23, 1], "runner_ai_teal": [0.12, 0.76, 0.79, 1]}


def runners(course):
    lanes = course["lanes"]
    # In water the path itself dips, so the runners keep their land height there.
    kids = [{"prefab": "prefabs/runner_player.json", "name": "Player", "position": [lanes[0], 0, START_Z],
             "set": {":SplineFollower.spline": "Course/Path", ":SplineFollower.offset": [lanes[0], 0],
                     ":playerScript.changeOffset": 0}}]
    for i in range(1, len(lanes)):
        kids.append({"prefab": "prefabs/runner_ai.json", "name": "AI%d" % i, "position": [lanes[i], 0, START_Z],
                     "set": {":SplineFollower.spline": "Course/Path", ":SplineFollower.offset": [lanes[i], 0],
                             ":enemyscript.startOffset": 0,
                             "Body/Model/Mesh:SkinnedMeshRenderer.material": AI_COLOURS[(i - 1) % len(AI_COLOURS)]}})
    return {"name": "partcipants", "children": kids}


def cameras(r, course):
    """The start and race cameras with the win orbit's two poses: past the podium's side, then in front
    of it looking back at the runner."""
    px, py, pz = course["podium"]
    orbit = r.get("orbit", [px + 7, py + 5, pz - 9])
    final = r.get("final", [px, py + 5.5, pz + 12])
    return {"prefab": "prefabs/race_cameras.json", "name": "Cameras",
            "set": {"StartCamera:CameraFollow.Player": "partcipants/Player",
                    "RaceCamera:CameraFollow.Player": "partcipants/Player",
                    "CameraOrbit:position": vec(orbit), "CameraFinal:position": vec(final)}}


def canvas(course):
    """The level canvas prefab, with one progress bar per runner (the bar prefab, in the runner's colour,
    six fitting above the level's name, each a name's height apart) and the play control bound to the race manager."""
    def bar(i):
        who = "partcipants/Player" if i == 0 else "partcipants/AI%d" % i
        colour = BAR_COLOURS["runner_player" if i == 0 else AI_COLOURS[(i - 1) % len(AI_COLOURS)]]
        return {"prefab": "prefabs/progress_bar.json", "name": "Bar%d" % i,
                "set": {":RectTransform.anchoredPosition": [-60, -56 - 54 * i], ":SliderScript.PlatformA": "PlatformA",
                        ":SliderScript.PlatformB": "PlatformB", ":SliderScript.Player": who,
                        ":SliderScript.isPlayer": i == 0, "FillArea/Fill:Image.color": colour,
                        "HandleArea/Handle/Dot:Image.color": colour}}
    play = [{"target": "gamemanager", "component": "gamemanager", "op": "StartGameMethod"}]
    sets = {"menuPanel/btnPlay:Button.onClick": play}
    if course["hint"]:
        sets["hint:LetGoHint.target"] = course["hint"]
    return {"prefab": "prefabs/level_canvas.json", "name": "Canvas",
            "add": {"uIPanel/DistanceMeter": [bar(i) for i in range(len(course["lanes"]))]},
            "set": sets}


def theme(colours):
    """The course's shared materials recoloured from the recipe's colour texts when the scene starts."""
    entries, calls = [], []
    for name, mat in THEME_MATERIALS.items():
        main, top, bottom = colours[name]
        entries.append({"Name": name, "mat": mat, "MaterialColor": main, "TopColor": top, "BottomColor": bottom})
        for op in ("apply", "applyTopColr", "applyBotColr"):
            calls.append({"target": "Theme", "component": "materialmanager", "op": op, "arg": name})
    return {"name": "Theme", "components": [{"type": "materialmanager", "materials": entries},
                                            {"type": "CourseHooks", "onStart": calls}]}


def level(recipe, source="recipe"):
    try:
        return build_level(recipe, source)
    except RecursionError:
        raise SystemExit("levelgen: recipe %s: is nested too deeply to read" % source)


def build_level(recipe, source):
    r = read_recipe(recipe, source)
    course = build_course(r, source)
    podium = course["podium"]
    objects = [race_manager(r, course),
               {"name": "PopEffect", "position": vec((podium[0], podium[1] + 3, podium[2])),
                "components": [{"type": "ParticleSystem", "startSize": 0.55, "loop": False, "duration": 2,
                                "startLifetime": 3.5, "startSpeed": 8, "gravityModifier": 0.22, "coneAngle": 65,
                                "maxParticles": 500, "emission": {"rateOverTime": 90, "burstCount": 160},
                                "material": "confetti"}]},
               {"name": "Environment", "components": [dict({"type": "RenderSettings"}, **r.get("look", {}))]},
               {"prefab": "prefabs/sound_service.json", "name": "Sound"},
               runners(course), cameras(r, course), canvas(course)]
    objects += course["objects"] + [theme(r["theme"])]
    # Far below the course, a wide floor the fog fades into the sky.
    mx, mz = course["middle"]
    objects.append({"name": "Backdrop", "position": vec((mx, course["lowest"] - 9, mz)), "scale": [200, 1, 200],
                    "components": [{"type": "MeshFilter", "mesh": "mesh/plane"},
                                   {"type": "MeshRenderer", "material": "backdrop", "castShadows": False}]})
    return {"objects": objects}


def describe(recipe, source="recipe"):
    """A designer's summary of one course: its length, its stretch kinds and the level's runners."""
    r = read_recipe(recipe, source)
    course = build_course(r, source)
    kinds = [st["kind"] for st in r["course"]]
    hazards = [k for k in kinds if k in HAZARD_KINDS]
    return {"length": round(course["length"], 1), "ai": r["ai"], "time": r["time"], "stretches": len(kinds),
            "hazards": sorted(set(hazards)), "turns": sum(1 for k in kinds if k == "curve")}


HAZARD_KINDS = ("crouch", "crawl", "ladder", "treadmill", "jump", "water", "laser", "glove", "post", "block", "balls",
                "stones")


# ---------------------------------------------------------------------------------------------
# The recipes on disk: assets/courses/NAME.json makes assets/scenes/levels/NAME.json.

# The largest recipe file read: the biggest course's is a few KB.
MAX_RECIPE_BYTES = 1 << 20


def read_recipe_file(path, source):
    """A recipe file's JSON; any failure (not a regular file, too large, not UTF-8, not JSON, nested
    beyond what the reader follows) stops with the one-line "levelgen: recipe SOURCE: ..." message."""
    def fail(what):
        raise SystemExit("levelgen: recipe %s: %s" % (source, what))

    try:
        with open(path, "rb") as f:
            st = os.fstat(f.fileno())
            if not stat.S_ISREG(st.st_mode):
                fail("is not a regular file")
            data = f.read(MAX_RECIPE_BYTES + 1)
    except IsADirectoryError:
        fail("is a folder, not a file")
    except OSError as e:
        fail("cannot be read: %s" % (e.strerror or e))
    if len(data) > MAX_RECIPE_BYTES:
        fail("is larger than %d bytes, the most a recipe may hold" % MAX_RECIPE_BYTES)
    try:
        return json.loads(data.decode("utf-8"))
    except RecursionError:
        fail("is not JSON this reader follows: nested too deeply")
    except ValueError as e:  # also text that is not UTF-8
        fail("is not JSON: %s" % e)


def load_recipes():
    out, sources = {}, {}
    for path in sorted(glob.glob(os.path.join(COURSES, "*.json"))):
        name = os.path.basename(path)
        source = "courses/" + name
        recipe = read_recipe_file(path, source)
        out["levels/" + name] = recipe
        sources["levels/" + name] = source
    return out, sources


RECIPES, SOURCES = load_recipes()


def dumps(value, indent=0):
    """JSON with objects and lists of objects one item a line, and short lists of plain values (positions,
    colours, operation lists) kept on one line."""
    pad = " " * indent
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = ["%s %s: %s" % (pad, json.dumps(k), dumps(v, indent + 1)) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        flat = all(not isinstance(v, (dict, list)) for v in value)
        rows = all(isinstance(v, list) and all(not isinstance(x, (dict, list)) for x in v) for v in value)
        if flat or rows and len(value) <= 4:
            return json.dumps(value)
        if all(isinstance(v, list) and all(not isinstance(x, (dict, list)) for x in v) for v in value):
            return "[\n" + ",\n".join(pad + " " + json.dumps(v) for v in value) + "\n" + pad + "]"
        return "[\n" + ",\n".join(pad + " " + dumps(v, indent + 1) for v in value) + "\n" + pad + "]"
    return json.dumps(value)


def scene_text(rel):
    return dumps(level(RECIPES[rel], SOURCES[rel])) + "\n"


def write_all(check):
    stale = []
    for rel in RECIPES:
        path = os.path.join(SCENES, rel)
        text_out = scene_text(rel)
        if check:
            committed = None
            if os.path.exists(path):
                with open(path) as f:
                    committed = f.read()
            if committed != text_out:
                stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text_out)
    # A scene under levels/ whose recipe is gone is stale too.
    for path in sorted(glob.glob(os.path.join(SCENES, "levels", "*.json"))):
        rel = "levels/" + os.path.basename(path)
        if rel not in RECIPES:
            stale.append(rel + " (no recipe)")
            if not check:
                os.remove(path)
    if check and stale:
        print("levelgen: out of date: " + ", ".join(stale) + " (run tools/levelgen/levelgen.py)", file=sys.stderr)
        return 1
    return 0


def main(argv):
    if "--describe" in argv:
        for rel in RECIPES:
            print(rel, json.dumps(describe(RECIPES[rel], SOURCES[rel])))
        return 0
    return write_all("--check" in argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
