#!/usr/bin/env python3
"""Writes level scene files from short course recipes.

    python3 tools/levelgen/levelgen.py            # writes every recipe's scene under assets/scenes/
    python3 tools/levelgen/levelgen.py --check    # fails when a committed scene differs from its recipe

A recipe names the level's runners and its course; the parts every level shares (race manager,
sound service, cameras, canvas with home menu, HUD and results screens) are made here.
"""
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENES = os.path.join(ROOT, "assets", "scenes")


def rect(anchor_min=(0.5, 0.5), anchor_max=None, size=(0, 0), pos=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max or anchor_min),
            "sizeDelta": list(size), "anchoredPosition": list(pos), "pivot": list(pivot)}


def stretch():
    return rect((0, 0), (1, 1))


def image(sprite="ui/round_rect", color=(1, 1, 1, 1), raycast=True):
    return {"type": "Image", "sprite": sprite, "color": list(color), "raycastTarget": raycast}


def text(value, size=64, color=(1, 1, 1, 1)):
    return {"type": "Text", "text": value, "fontSize": size, "color": list(color), "raycastTarget": False}


def button(name, label, op, target, component, pos, size=(520, 160), color=(0.99, 0.62, 0.13, 1), active=True):
    return {"name": name, "active": active,
            "components": [rect(size=size, pos=pos), image(color=color),
                           {"type": "Button", "onClick": [{"target": target, "component": component, "op": op}]}],
            "children": [{"name": "Label", "components": [stretch(), text(label, 72)]}]}


def sound_service():
    def source(name, clip=None, loop=False, play=False):
        s = {"type": "AudioSource", "loop": loop, "playOnAwake": play}
        if clip:
            s["clip"] = clip
        return {"name": name, "components": [s]}

    return {"name": "Sound",
            "components": [{"type": "AudioManager", "audioPlayer": "Sound/Player", "audioBackGround": "Sound/BackGround",
                            "audioInGame": "Sound/InGame", "audioFX": "Sound/FX",
                            "playerSounds": ["sfx/run_steps", "sfx/hurt"], "exfectSounds": ["sfx/click"]}],
            "children": [source("Player"), source("BackGround", "music/background", True, True),
                         source("InGame", "music/ingame", True), source("FX")]}


def race_manager(recipe):
    return {"name": "gamemanager",
            "components": [{"type": "gamemanager", "respawnPos": recipe["respawn"],
                            "getSetGoImageList": ["Canvas/Get", "Canvas/Set", "Canvas/Go"],
                            "popEffects": "PopEffect", "playerPos": "partcipants/Player",
                            "randomNames": recipe["names"], "Player": "partcipants/Player"},
                           {"type": "AudioSource", "enabled": False, "clip": "sfx/hurt", "playOnAwake": True}],
            "children": [{"name": "Crown", "position": [0, 3, 0], "scale": [0.45, 0.45, 0.45],
                          "components": [{"type": "MeshFilter", "mesh": "mesh/crown"},
                                         {"type": "MeshRenderer", "material": "crown", "castShadows": False}]}]}


def lane(i):
    return [0, -1.6, 1.6, -3.0, 3.0, -0.8][i % 6]


AI_COLOURS = ["runner_ai_red", "runner_ai_green", "runner_ai_purple", "runner_ai_yellow", "runner_ai_teal"]


def runners(recipe, course):
    if not course:
        kids = [{"name": "Player", "tag": "Player", "position": [0, 0, 0]}]
        for i in range(1, recipe["runners"]):
            kids.append({"name": "AI%d" % i, "tag": "AI", "position": [lane(i), 0, 0]})
        return {"name": "partcipants", "children": kids}
    kids = [{"prefab": "prefabs/runner_player.json", "name": "Player", "position": [lane(0), 0, 0],
             "set": {":SplineFollower.spline": "Course/Path", ":SplineFollower.offset": [lane(0), 0]}}]
    for i in range(1, recipe["runners"]):
        kids.append({"prefab": "prefabs/runner_ai.json", "name": "AI%d" % i, "position": [lane(i), 0, 0],
                     "set": {":SplineFollower.spline": "Course/Path", ":SplineFollower.offset": [lane(i), 0],
                             "Body/Model/Mesh:SkinnedMeshRenderer.material": AI_COLOURS[(i - 1) % len(AI_COLOURS)]}})
    return {"name": "partcipants", "children": kids}


def cameras(recipe):
    return [
        {"name": "StartCamera", "tag": "MainCamera", "position": [0, 4, -7], "rotation": {"euler": [15, 0, 0]},
         "components": [{"type": "Camera", "fieldOfView": 60, "clearFlags": "Skybox"},
                        {"type": "CameraFollow", "Player": "partcipants/Player", "nextCamera": "RaceCamera",
                         "mainCamera": True}]},
        {"name": "RaceCamera", "active": False, "position": [0, 6, -9], "rotation": {"euler": [25, 0, 0]},
         "components": [{"type": "Camera", "fieldOfView": 60, "clearFlags": "Skybox"},
                        {"type": "CameraFollow", "Player": "partcipants/Player", "cameraRotate": "CameraOrbit",
                         "lastPos": "CameraFinal"}]},
        {"name": "CameraOrbit", "position": recipe["orbit"]},
        {"name": "CameraFinal", "position": recipe["final"], "rotation": {"euler": [10, 180, 0]}},
    ]


# The runners' colours on their progress bars: the player's, then the AI runners' (AI_COLOURS).
BAR_COLOURS = {"runner_player": [0.18, 0.50, 0.93, 1], "runner_ai_red": [0.92, 0.34, 0.34, 1],
               "runner_ai_green": [0.18, 0.71, 0.42, 1], "runner_ai_purple": [0.61, 0.32, 0.88, 1],
               "runner_ai_yellow": [0.95, 0.73, 0.23, 1], "runner_ai_teal": [0.12, 0.76, 0.79, 1]}


def canvas(recipe, course=None):
    """The level canvas prefab, with one progress bar per runner and the play control bound to the race manager."""
    def bar(i):
        path = "Canvas/uIPanel/DistanceMeter/Bar%d" % i
        comps = [rect((0.5, 1), size=(700, 30), pos=(-60, -60 - 42 * i)),
                 {"type": "Slider", "minValue": 0, "maxValue": 100, "interactable": False,
                  "fillRect": path + "/FillArea/Fill", "handleRect": path + "/HandleArea/Handle"}]
        if course:
            who = "partcipants/Player" if i == 0 else "partcipants/AI%d" % i
            comps.append({"type": "SliderScript", "PlatformA": "PlatformA", "PlatformB": "PlatformB",
                          "Player": who, "isPlayer": i == 0})
        colour = BAR_COLOURS["runner_player" if i == 0 else AI_COLOURS[(i - 1) % len(AI_COLOURS)]]
        sliced = dict(image(color=(0.08, 0.10, 0.22, 0.35), raycast=False), imageType="Sliced")
        fill = dict(image(color=colour, raycast=False), imageType="Sliced")
        # The bar: a dark track, the runner's colour filling it, the runner's name on it (the bar
        # takes its runner's name), a marker at the runner's place.
        return {"name": "Bar%d" % i, "components": comps, "children": [
            {"name": "Back", "components": [stretch(), sliced]},
            {"name": "FillArea", "components": [stretch()], "children": [
                {"name": "Fill", "components": [rect((0, 0), (0, 1), pivot=(0, 0.5)), fill]}]},
            {"name": "Name", "components": [rect((0, 0), (1, 1), size=(-36, 0), pos=(4, 0)),
                                            dict(text("", 24), alignment="MiddleLeft"), {"type": "NameLabel",
                                                                                         "target": path}]},
            {"name": "HandleArea", "components": [stretch()], "children": [
                {"name": "Handle", "components": [rect((0, 0.5), size=(40, 40)), image("ui/circle", raycast=False)],
                 "children": [{"name": "Dot", "components": [rect(size=(28, 28)),
                                                             image("ui/circle", colour, raycast=False)]}]}]},
        ]}
    play = [{"target": "gamemanager", "component": "gamemanager", "op": "StartGameMethod"}]
    return {"prefab": "prefabs/level_canvas.json", "name": "Canvas",
            "add": {"uIPanel/DistanceMeter": [bar(i) for i in range(recipe["runners"])]},
            "set": {"menuPanel/btnPlay:Button.onClick": play}}


def level(recipe):
    read_recipe(recipe)
    course = build_course(recipe["course"], [lane(i) for i in range(recipe["runners"])]) if "course" in recipe else None
    if course:
        recipe = dict(recipe, respawn=course["respawn"])
        # The win orbit passes beside the finish stretch and ends facing the podium, unless set.
        podium = [0, course["finish_y"], course["end"] + 24]
        recipe.setdefault("orbit", [7, podium[1] + 5, podium[2] - 9])
        recipe.setdefault("final", [0, podium[1] + 5.5, podium[2] + 12])
    else:
        podium = [0, 0, 0]
    objects = [race_manager(recipe),
               {"name": "PopEffect", "position": [podium[0], podium[1] + 3, podium[2]],
                "components": [{"type": "ParticleSystem", "startSize": 0.55, "loop": False, "duration": 2,
                                "startLifetime": 3.5, "startSpeed": 8, "gravityModifier": 0.22, "coneAngle": 65,
                                "maxParticles": 500, "emission": {"rateOverTime": 90, "burstCount": 160},
                                "material": "confetti"}]},
               environment(recipe),
               sound_service(), runners(recipe, course)] + cameras(recipe) + [canvas(recipe, course)]
    if course:
        objects += course["objects"] + [theme(recipe.get("theme", {}))]
        # Far below the course, a wide floor the fog fades into the sky.
        objects.append({"name": "Backdrop", "position": [0, -9, course["end"] / 2], "scale": [200, 1, 200],
                        "components": [{"type": "MeshFilter", "mesh": "mesh/plane"},
                                       {"type": "MeshRenderer", "material": "backdrop", "castShadows": False}]})
    # The persistent root is the start scene's; a level started on its own gets it from the start
    # scene's prefab (see the simulator's --start).
    return {"objects": objects}


def environment(recipe):
    """The scene's sky, light and fog (RenderSettings); a recipe's "look" sets any of its fields."""
    return {"name": "Environment", "components": [dict({"type": "RenderSettings"}, **recipe.get("look", {}))]}


# ---------------------------------------------------------------------------------------------
# Courses. A course is a list of stretches along world forward (+z); each stretch adds path
# points, course events (operations called on the runners as they pass), geometry and volumes.

PLAYER_AI_EVENTS = {
    "crouch": (["CrouchStartMethod", {"op": "SetCrouchTime", "arg": False}], ["CrouchEndMethod"]),
    "crawl": (["CrawlEnter", "CrawlMethodStart"], ["CrawlExit", "CrawlMethodEnd"]),
    "ladder": (["LadderStart"], ["LadderExit"]),
    "treadmill": (["SlowDown", "animSpeed"], ["SpeedUp", "animSlow"]),
    "jump": (["JumpMethod", "JumpStartAnim"], ["JumpExitMethod"]),
}


def box(name, center, size, trigger=False, tag=None, extra=None, mesh=True, color=None, material=None, shadow=True,
        mesh_name="mesh/box", collider=True):
    """A box with a collider (unless `collider` is off) and a mesh (unless `mesh` is off); `shadow`
    off for the ground and whatever else lies flat on it, which would cast no shadow worth drawing."""
    comps = [{"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": trigger}] if collider else []
    if mesh:
        renderer = {"type": "MeshRenderer"}
        if material:
            renderer["material"] = material
        if not shadow:
            renderer["castShadows"] = False
        comps += [{"type": "MeshFilter", "mesh": mesh_name}, renderer]
    comps += extra or []
    o = {"name": name, "position": list(center), "scale": list(size), "components": comps}
    if tag:
        o["tag"] = tag
    return o


class Course:
    """What the stretches of one course lay down, in order along +z."""

    def __init__(self, lanes):
        self.points = [(0.0, 0.0, -2.0), (0.0, 0.0, 0.0)]
        self.events = []      # (z along the path, [ops])
        self.objects = []
        self.respawn_z = [0.0]
        self.no_respawn = []  # (z0, z1, what): where a runner must never be put back
        self.lanes = lanes    # sideways offsets of the runners, the player's first
        self.y = 0.0
        self.z = 0.0

    def advance(self, to, step=2.0):
        while self.z + step < to - 1e-6:
            self.z += step
            self.points.append((0.0, self.y, self.z))
        self.z = to
        self.points.append((0.0, self.y, self.z))

    def ground(self, z0, z1, name):
        self.objects.append(box(name, (0, self.y - 0.5, (z0 + z1) / 2), (8, 1, z1 - z0), material="track_ground",
                                shadow=False))

    def respawn(self, zz):
        """A respawn point at zz; returns its 1-based number as text, the name of its volumes."""
        self.respawn_z.append(zz)
        return str(len(self.respawn_z))

    def forbid(self, z0, z1, what):
        self.no_respawn.append((z0, z1, what))

    def run_up(self, i, length):
        """Plain ground at the start of a hazard stretch, with the hazard's respawn point on it."""
        z0 = self.z
        self.advance(z0 + length / 2)  # a path point right on the respawn point
        self.advance(z0 + length)
        self.ground(z0, self.z, "RunUp%d" % i)
        return self.respawn(z0 + length / 2)

    def check_respawns(self):
        for n, wanted in enumerate(self.respawn_z, 1):
            # A respawn point is put on the first path point at or past where it was asked for.
            zz = next((p[2] for p in self.points if p[2] >= wanted - 1e-6), self.z)
            for z0, z1, what in self.no_respawn:
                if z0 - 0.5 <= zz <= z1 + 0.5:
                    raise SystemExit("levelgen: respawn point %d (z %.2f) lies in %s (z %.2f to %.2f); "
                                     "a runner hit after it would come back there" % (n, zz, what, z0, z1))


def placed(prefab, name, position, sets=None, rotation=None):
    o = {"prefab": "prefabs/hazards/%s.json" % prefab, "name": name, "position": [round(v, 4) for v in position]}
    if rotation:
        o["rotation"] = {"euler": list(rotation)}
    if sets:
        o["set"] = sets
    return o


# Hazard stretches: one builder each, given the course, the stretch's recipe entry and its index.
# Each starts with a run-up carrying its respawn point, so a runner hit by the hazard comes back
# just before it; its volumes are named by that point.

def crouch_zone(c, st, i):
    enter, leave = PLAYER_AI_EVENTS["crouch"]
    number = c.run_up(i, 3)
    z0 = c.z
    c.events.append((z0, enter))
    c.advance(z0 + st.get("length", 10))
    c.events.append((c.z, leave))
    c.ground(z0, c.z, "Ground%d" % i)
    c.forbid(z0, c.z, "the crouch zone of stretch %d" % i)
    # A bar sweeping across the zone at head height: runners duck or stop while it passes.
    c.objects.append(placed("bar", "Bar%d" % i, (0, c.y, (z0 + c.z) / 2),
                            {"Bar/Hit:name": number, "Bar:stickObs.moveSpeed": st.get("speed", 4)}))


def treadmill(c, st, i):
    enter, leave = PLAYER_AI_EVENTS["treadmill"]
    length = st.get("length", 8)
    z0 = c.z
    c.events.append((z0, enter))
    c.advance(z0 + length)
    c.events.append((c.z, leave))
    c.ground(z0, c.z, "Ground%d" % i)
    c.objects.append(placed("treadmill", "Treadmill%d" % i, (0, c.y, (z0 + c.z) / 2), {
        "Belt:scale": [length, 0.05, 6], "RailL:scale": [0.25, 0.25, length], "RailR:scale": [0.25, 0.25, length],
        "RollerFront:position": [0, 0, -length / 2], "RollerBack:position": [0, 0, length / 2]}))


def punch_post(c, st, i):
    # A punching post beside the course whose arm sweeps its left half at head height.
    number = c.run_up(i, 3)
    z0 = c.z
    c.advance(z0 + st.get("length", 8))
    c.ground(z0, c.z, "Ground%d" % i)
    c.objects.append(placed("punch_post", "Post%d" % i, (-4.5, c.y, (z0 + c.z) / 2), {"Hit:name": number}))


def square_block(c, st, i):
    # A tall block running round a rectangle on the course: the AI runners see it coming.
    number = c.run_up(i, 3)
    z0 = c.z
    c.advance(z0 + st.get("length", 8))
    c.ground(z0, c.z, "Ground%d" % i)
    c.objects.append(placed("block", "Block%d" % i, (0, c.y, (z0 + c.z) / 2), {"Block/Hit:name": number}))


def glove(c, st, i):
    # A glove swinging round under an overhead beam, three units from the centre line.
    number = c.run_up(i, 3)
    z0 = c.z
    c.advance(z0 + st.get("length", 10))
    c.ground(z0, c.z, "Ground%d" % i)
    sets = {"Pivot/Glove/Hit:name": number}
    if "speed" in st:
        sets["Pivot:glovesObs.speed"] = st["speed"]
    c.objects.append(placed("glove", "Glove%d" % i, (0, c.y, (z0 + c.z) / 2), sets))


def laser_gate(c, st, i):
    number = c.run_up(i, 3)
    z0 = c.z
    c.advance(z0 + st.get("length", 6))
    c.ground(z0, c.z, "Ground%d" % i)
    c.objects.append(placed("laser_gate", "Laser%d" % i, (0, c.y, (z0 + c.z) / 2),
                            {"Gate/Hit:name": number, "Gate:laser.speed": st.get("speed", 3)}))


def rolling_balls(c, st, i):
    # A coloured ball rolling across the course, and small balls lying in the given lanes
    # (indices into the runners' lanes) that sink into the floor once a runner has bumped them.
    number = c.run_up(i, 3)
    z0 = c.z
    length = st.get("length", 8)
    c.advance(z0 + length)
    c.ground(z0, c.z, "Ground%d" % i)
    c.objects.append(placed("ball", "Ball%d" % i, (0, c.y, z0 + length * 0.4),
                            {"Ball:name": number, "Ball:stickObs.moveSpeed": st.get("speed", 3.5)}))
    for k, lane_index in enumerate(st.get("plain", [])):
        if lane_index >= len(c.lanes):
            raise SystemExit("levelgen: stretch %d puts a plain ball in lane %d of %d" % (i, lane_index, len(c.lanes)))
        c.objects.append(placed("ball_plain", number, (c.lanes[lane_index], c.y + 0.25, z0 + length * 0.8)))


def stone_trap(c, st, i):
    # Stones that drop in turn, from the first on, once a runner passes the trigger 7 units in
    # front of them: they come down just ahead of the runner that sprang the trap.
    number = c.run_up(i, 2)
    z0 = c.z
    c.advance(z0 + max(st.get("length", 16), 16))
    c.ground(z0, c.z, "Ground%d" % i)
    sets = {"Dropper/Stone%d/Hit:name" % k: number for k in range(1, 5)}
    c.objects.append(placed("stones", "Stones%d" % i, (0, c.y, z0 + 12), sets))


HAZARDS = {
    "crouch": crouch_zone,
    "treadmill": treadmill,
    "post": punch_post,
    "block": square_block,
    "glove": glove,
    "laser": laser_gate,
    "balls": rolling_balls,
    "stones": stone_trap,
}


# Scenery beside the course, at the current point; it adds no length.

def side_x(st):
    return 7.0 if st.get("side", "right") == "right" else -7.0


def crowd_stand(c, st, i):
    x = side_x(st)
    c.objects.append(placed("crowd_stand", "Crowd%d" % i, (x, c.y, c.z), rotation=(0, 90 if x > 0 else -90, 0)))


def referee(c, st, i):
    c.objects.append(placed("referee", "Referee%d" % i, (side_x(st) * 0.8, c.y, c.z)))


SCENERY = {"crowd": crowd_stand, "referee": referee}


def build_course(stretches, lanes):
    c = Course(lanes)
    for i, st in enumerate(stretches):
        kind = st["kind"]
        length = st.get("length", 10)
        z0 = c.z
        if kind in HAZARDS:
            HAZARDS[kind](c, st, i)
        elif kind in SCENERY:
            SCENERY[kind](c, st, i)
        elif kind == "run":
            c.advance(z0 + length)
            c.ground(z0, c.z, "Ground%d" % i)
        elif kind == "crawl":
            enter, leave = PLAYER_AI_EVENTS[kind]
            c.events.append((z0, enter))
            c.advance(z0 + length)
            c.events.append((c.z, leave))
            c.ground(z0, c.z, "Ground%d" % i)
            # The roof is see-through, so the camera keeps the runners inside in view.
            c.objects.append(box("Tunnel%d" % i, (0, c.y + 1.3, (z0 + c.z) / 2), (8, 0.4, length), material="tunnel_roof"))
            c.forbid(z0, c.z, "the crawl tunnel Tunnel%d" % i)
        elif kind == "ladder":
            height = st["height"]
            c.ground(z0 - 0.01, z0 + 0.01, "LadderFoot%d" % i)
            c.events.append((z0, PLAYER_AI_EVENTS["ladder"][0]))
            c.points.append((0.0, c.y + height / 2, z0 + 0.1))
            c.y += height
            c.points.append((0.0, c.y, z0 + 0.2))
            c.z = z0 + 0.2
            c.events.append((c.z, PLAYER_AI_EVENTS["ladder"][1]))
            c.objects.append(box("Ladder%d" % i, (0, c.y - height / 2, z0 + 0.6), (3, height, 0.4), material="track_side"))
            c.forbid(z0, c.z, "the ladder Ladder%d" % i)
            c.advance(c.z + 2)
            c.ground(z0 + 0.2, c.z, "LadderTop%d" % i)
        elif kind == "jump":
            c.events.append((z0, PLAYER_AI_EVENTS["jump"][0]))
            c.advance(z0 + length)
            c.events.append((c.z, PLAYER_AI_EVENTS["jump"][1]))
            c.forbid(z0, c.z, "the jump gap of stretch %d" % i)
        elif kind == "water":
            c.objects.append(box("swim", (0, c.y, z0 + 0.5), (8, 3, 1), trigger=True, tag="swim", mesh=False))
            c.objects.append(box("Basin%d" % i, (0, c.y - 1.5, z0 + length / 2), (8, 1, length), material="track_side",
                                 shadow=False))
            # The water itself: its surface just below the banks, down to the basin's floor.
            c.objects.append(box("Water%d" % i, (0, c.y - 0.55, z0 + length / 2), (8, 0.9, length), material="water",
                                 shadow=False, collider=False))
            c.advance(z0 + length)
            c.objects.append(box("run", (0, c.y, c.z - 0.5), (8, 3, 1), trigger=True, tag="run", mesh=False))
            c.forbid(z0, c.z, "the water basin Basin%d" % i)
        elif kind == "ramp":
            drop = st["drop"]
            n = int(length / 2)
            for k in range(1, n + 1):
                c.points.append((0.0, c.y - drop * k / n, z0 + length * k / n))
            c.y -= drop
            c.z = z0 + length
            # A slab sloping with the path, its top on the path.
            slope = math.atan2(drop, length)
            ramp = box("Ramp%d" % i, (0, round(c.y + drop / 2 - 0.5 / math.cos(slope), 4), (z0 + c.z) / 2),
                       (8, 1, round(math.hypot(length, drop), 4)), material="track_ground", shadow=False)
            ramp["rotation"] = {"euler": [round(math.degrees(slope), 4), 0, 0]}
            c.objects.append(ramp)
        elif kind == "pause":
            c.events.append((z0, ["RandomStop"]))
        else:
            raise SystemExit("levelgen: unknown stretch kind " + kind)
    c.check_respawns()

    # Arc length along the polyline (dense enough to stand for the curve).
    def lengths(pts):
        acc = [0.0]
        for a, b in zip(pts, pts[1:]):
            acc.append(acc[-1] + sum((p - q) ** 2 for p, q in zip(a, b)) ** 0.5)
        return acc

    points = c.points
    acc = lengths(points)
    total = acc[-1]

    def percent_at(zz):
        # First point at or past zz (the course never runs backwards along z).
        for k, p in enumerate(points):
            if p[2] >= zz - 1e-6:
                return round(acc[k] / total, 4)
        return 1.0

    triggers = [{"percent": percent_at(zz), "operations": ops} for zz, ops in c.events]
    finish_y = c.y
    z = c.z
    finish = [
        box("FinishGround", (0, finish_y - 0.5, z + 15), (8, 1, 30), material="track_ground", shadow=False),
        box("FinishLine", (0, finish_y + 0.005, z + 0.4), (8, 0.02, 0.8), material="finish_line", shadow=False,
            collider=False),
        # An arch over the finish line.
        box("ArchLeft", (-4.3, finish_y + 2.2, z + 0.4), (0.5, 4.4, 0.5), material="arch", collider=False),
        box("ArchRight", (4.3, finish_y + 2.2, z + 0.4), (0.5, 4.4, 0.5), material="arch", collider=False),
        box("ArchBanner", (0, finish_y + 4.2, z + 0.4), (9.1, 0.9, 0.3), material="finish_banner", collider=False),
        # The podium volume takes the places; the runners stop on the gold pad at its front.
        box("Podium", (0, finish_y + 1, z + 24), (8, 2, 4), trigger=True, tag="climb", mesh=False),
        box("PodiumPad", (0, finish_y + 0.03, z + 21.8), (7, 0.06, 4.4), material="hazard_accent", shadow=False,
            mesh_name="mesh/cylinder", collider=False),
        {"name": "PlatformA", "position": [0, 0, 0]},
        {"name": "PlatformB", "position": [0, finish_y, z + 24]},
    ]
    path = {"name": "Course", "children": [{"name": "Path", "components": [
        {"type": "SplinePath", "points": [list(p) for p in points], "triggers": triggers,
         "endOperation": "EnterFinishStretch"}]}]}
    # The start pad the runners line up on, behind the first stretch.
    start = box("StartGround", (0, -0.5, -3), (8, 1, 6), material="track_ground", shadow=False)
    return {"objects": [path, start] + c.objects + finish,
            "respawn": [percent_at(rz) for rz in c.respawn_z],
            "end": z, "finish_y": finish_y}


# The course's shared materials and the entries of the colour theme that recolours them: main,
# top and bottom colour of each, as colour texts.
THEME_MATERIALS = {"ground": "track_ground", "side": "track_side", "hazard": "hazard_main", "accent": "hazard_accent"}
DEFAULT_THEME = {
    "ground": ["#7ED957", "#A8EC7A", "#4CAF50"],
    "side": ["#F2F2F2", "#FFFFFF", "#B8C4CC"],
    "hazard": ["#FF5A5F", "#FF8A80", "#C62828"],
    "accent": ["#FFC107", "#FFE082", "#FF8F00"],
}


def theme(colours):
    entries, calls = [], []
    for name, mat in THEME_MATERIALS.items():
        main, top, bottom = colours.get(name, DEFAULT_THEME[name])
        entries.append({"Name": name, "mat": mat, "MaterialColor": main, "TopColor": top, "BottomColor": bottom})
        for op in ("apply", "applyTopColr", "applyBotColr"):
            calls.append({"target": "Theme", "component": "materialmanager", "op": op, "arg": name})
    return {"name": "Theme", "components": [{"type": "materialmanager", "materials": entries},
                                            {"type": "CourseHooks", "onStart": calls}]}


# ---------------------------------------------------------------------------------------------
# Reading a recipe: every key and value is checked before anything is built, so a bad recipe
# stops with one message naming the field instead of an exception from deep inside, a scene with
# numbers the loader refuses, or a course too long to finish building.

STRETCH_KEYS = {
    "run": {"length"}, "crawl": {"length"}, "jump": {"length"}, "water": {"length"}, "pause": set(),
    "ladder": {"height"}, "ramp": {"length", "drop"}, "crowd": {"side"}, "referee": {"side"},
    # "speed" is read by crouch, glove, laser and balls; the others take it and leave it unused.
    "crouch": {"length", "speed"}, "treadmill": {"length", "speed"}, "post": {"length", "speed"},
    "block": {"length", "speed"}, "glove": {"length", "speed"}, "laser": {"length", "speed"},
    "balls": {"length", "plain", "speed"}, "stones": {"length", "speed"},
}
# Allowed ranges: a course is at most a few hundred units long.
NUMBER_RANGES = {"length": (0.5, 200.0), "height": (0.5, 20.0), "drop": (-20.0, 20.0), "speed": (0.1, 50.0)}
MAX_STRETCHES = 200


def _number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool) and v == v and abs(v) != float("inf")


def read_recipe(recipe):
    def fail(where, what):
        raise SystemExit("levelgen: recipe: %s: %s" % (where, what))

    if not isinstance(recipe, dict):
        fail("the recipe", "must be an object")
    known = {"runners", "standalone", "names", "theme", "orbit", "final", "course", "respawn"}
    for key in recipe:
        if key not in known:
            fail(repr(key), "is not a recipe key (%s)" % ", ".join(sorted(known)))
    for key in ("runners", "names") + (() if "course" in recipe else ("orbit", "final")):
        if key not in recipe:
            fail(repr(key), "is missing")
    runners = recipe["runners"]
    if not isinstance(runners, int) or isinstance(runners, bool) or not 2 <= runners <= 12:
        fail("'runners'", "must be a whole number from 2 to 12")
    names = recipe["names"]
    if not isinstance(names, list) or len(names) < runners or not all(isinstance(n, str) and n for n in names):
        fail("'names'", "must list at least %d non-empty names" % runners)
    for key in ("orbit", "final"):
        if key not in recipe:
            continue
        v = recipe[key]
        if not isinstance(v, list) or len(v) != 3 or not all(_number(x) and abs(x) <= 1e4 for x in v):
            fail(repr(key), "must be a position [x, y, z] of numbers within 10000")
    if "standalone" in recipe and not isinstance(recipe["standalone"], bool):
        fail("'standalone'", "must be true or false")
    if "theme" in recipe:
        colours = recipe["theme"]
        if not isinstance(colours, dict):
            fail("'theme'", "must be an object of material name: [main, top, bottom]")
        for name, value in colours.items():
            if name not in THEME_MATERIALS:
                fail("'theme.%s'" % name, "is not a themed material (%s)" % ", ".join(sorted(THEME_MATERIALS)))
            if not isinstance(value, list) or len(value) != 3 or not all(
                    isinstance(c, str) and len(c) == 7 and c[0] == "#" and
                    all(ch in "0123456789abcdefABCDEF" for ch in c[1:]) for c in value):
                fail("'theme.%s'" % name, "must be three colours \"#RRGGBB\"")
    if "course" in recipe:
        course = recipe["course"]
        if not isinstance(course, list) or not 1 <= len(course) <= MAX_STRETCHES:
            fail("'course'", "must be a list of 1 to %d stretches" % MAX_STRETCHES)
        for i, st in enumerate(course):
            where = "stretch %d" % i
            if not isinstance(st, dict) or not isinstance(st.get("kind"), str) or st["kind"] not in STRETCH_KEYS:
                fail(where, "must be an object with a \"kind\" (%s)" % ", ".join(sorted(STRETCH_KEYS)))
            allowed = STRETCH_KEYS[st["kind"]]
            for key, value in st.items():
                if key == "kind":
                    continue
                if key not in allowed:
                    fail("%s (%s)" % (where, st["kind"]), "has no %r" % key)
                if key in NUMBER_RANGES:
                    lo, hi = NUMBER_RANGES[key]
                    if not _number(value) or not lo <= value <= hi:
                        fail("%s (%s)" % (where, st["kind"]), "%r must be a number from %g to %g" % (key, lo, hi))
                elif key == "side" and value not in ("left", "right"):
                    fail("%s (%s)" % (where, st["kind"]), "'side' must be \"left\" or \"right\"")
                elif key == "plain" and (not isinstance(value, list) or not all(
                        isinstance(n, int) and not isinstance(n, bool) and 0 <= n < runners for n in value)):
                    fail("%s (%s)" % (where, st["kind"]), "'plain' must list lanes from 0 to %d" % (runners - 1))
            for key in {"ladder": ("height",), "ramp": ("drop",)}.get(st["kind"], ()):
                if key not in st:
                    fail("%s (%s)" % (where, st["kind"]), "%r is missing" % key)
    elif "respawn" in recipe:
        r = recipe["respawn"]
        if not isinstance(r, list) or not all(_number(x) and 0 <= x <= 1 for x in r):
            fail("'respawn'", "must list fractions from 0 to 1")
    else:
        fail("the recipe", "needs a 'course' (or, for a bare scene, 'respawn')")


RECIPES = {
    "levels/dev.json": {
        "runners": 4,
        "names": ["Ana", "Bo", "Cyd", "Dee", "Eli", "Fay", "Gus", "Hal", "Ivy", "Jo", "Kit", "Lu"],
        "theme": {"ground": ["#6FCF97", "#9BE7B8", "#3FA66B"], "side": ["#EAF2F8", "#FFFFFF", "#A9BCCB"],
                  "hazard": ["#EB5757", "#FF8A80", "#B71C1C"], "accent": ["#F2C94C", "#FFE69A", "#E0A800"]},
        "course": [
            {"kind": "referee", "side": "left"},
            {"kind": "run", "length": 2},
            {"kind": "crouch", "length": 8},
            {"kind": "run", "length": 2},
            {"kind": "crawl", "length": 6},
            {"kind": "pause"},
            {"kind": "block", "length": 9},
            {"kind": "glove", "length": 8},
            {"kind": "ladder", "height": 4},
            {"kind": "treadmill", "length": 6},
            {"kind": "laser", "length": 4},
            {"kind": "jump", "length": 7},
            {"kind": "run", "length": 2},
            {"kind": "balls", "length": 6, "plain": [1, 3]},
            {"kind": "ramp", "length": 6, "drop": 3},
            {"kind": "pause"},
            {"kind": "water", "length": 8},
            {"kind": "stones", "length": 16},
            {"kind": "post", "length": 6},
            {"kind": "crowd", "side": "right"},
            {"kind": "run", "length": 4},
        ],
    },
    "levels/level02.json": {
        "runners": 5,
        "names": ["Max", "Nia", "Oz", "Pip", "Quin", "Rae", "Sam", "Tao", "Uma", "Vic", "Wes", "Xia"],
        "course": [
            {"kind": "run", "length": 8},
            {"kind": "block", "length": 6, "speed": 4},
            {"kind": "run", "length": 4},
            {"kind": "treadmill", "length": 10},
            {"kind": "run", "length": 4},
            {"kind": "crouch", "length": 10},
            {"kind": "pause"},
            {"kind": "jump", "length": 6},
            {"kind": "run", "length": 4},
            {"kind": "water", "length": 10},
            {"kind": "post", "length": 8},
            {"kind": "crawl", "length": 8},
            {"kind": "ladder", "height": 3},
            {"kind": "run", "length": 6},
        ],
    },
}


def write_all(check):
    stale = []
    for rel, recipe in RECIPES.items():
        path = os.path.join(SCENES, rel)
        text_out = json.dumps(level(recipe), indent=1) + "\n"
        if check:
            if not os.path.exists(path) or open(path).read() != text_out:
                stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text_out)
    if stale:
        print("levelgen: out of date: " + ", ".join(stale) + " (run tools/levelgen/levelgen.py)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(write_all("--check" in sys.argv))
