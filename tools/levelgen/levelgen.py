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


def canvas(recipe, course=None):
    def bar(i):
        comps = [rect((0.5, 1), size=(900, 24), pos=(0, -40 - 36 * i)),
                 {"type": "Slider", "minValue": 0, "maxValue": 100, "interactable": False}]
        if course:
            who = "partcipants/Player" if i == 0 else "partcipants/AI%d" % i
            comps.append({"type": "SliderScript", "PlatformA": "PlatformA", "PlatformB": "PlatformB",
                          "Player": who, "isPlayer": i == 0})
        return {"name": "Bar%d" % i, "components": comps}
    bars = [bar(i) for i in range(recipe["runners"])]
    countdown = [{"name": n, "active": False,
                  "components": [rect(size=(600, 300)), text(label, 180, (1, 0.85, 0.2, 1))]}
                 for n, label in (("Get", "READY"), ("Set", "SET"), ("Go", "GO!"))]
    return {"name": "Canvas",
            "components": [stretch(), {"type": "Canvas"}, {"type": "CanvasScaler", "referenceResolution": [1080, 1920],
                                                       "screenMatchMode": "Expand"},
                           {"type": "canvasmanager", "menuPanel": "Canvas/menuPanel", "uIPanel": "Canvas/uIPanel",
                            "winPanel": "Canvas/winPanel", "failPanel": "Canvas/failPanel"}],
            "children": [
                {"name": "menuPanel", "components": [stretch()],
                 "children": [button("btnPlay", "PLAY", "StartGameMethod", "gamemanager", "gamemanager", (0, -500)),
                              {"name": "txtRound", "components": [rect(size=(600, 120), pos=(0, 600)),
                                                                  text("Round 1", 96)]}]},
                {"name": "uIPanel", "active": False, "components": [stretch()],
                 "children": [{"name": "DistanceMeter", "components": [stretch()], "children": bars}]},
                {"name": "winPanel", "active": False, "components": [stretch(), image("ui/white", (0, 0, 0, 0.6))],
                 "children": [{"name": "Title", "components": [rect(size=(900, 200), pos=(0, 400)),
                                                               text("YOU WIN!", 140)]}]},
                {"name": "failPanel", "active": False, "components": [stretch(), image("ui/white", (0, 0, 0, 0.6))],
                 "children": [{"name": "Title", "components": [rect(size=(900, 200), pos=(0, 400)),
                                                               text("YOU LOSE", 140)]}]},
            ] + countdown}


def level(recipe):
    course = build_course(recipe["course"]) if "course" in recipe else None
    if course:
        recipe = dict(recipe, respawn=course["respawn"])
    podium = course["podium"] if course else [0, 0, 0]
    objects = [race_manager(recipe),
               {"name": "PopEffect", "position": [podium[0], podium[1] + 3, podium[2]],
                "components": [{"type": "ParticleSystem", "startSize": 0.55, "loop": False, "duration": 2,
                                "startLifetime": 3.5, "startSpeed": 8, "gravityModifier": 0.22, "coneAngle": 65,
                                "maxParticles": 500, "emission": {"rateOverTime": 90, "burstCount": 160},
                                "material": "confetti"}]},
               environment(recipe),
               sound_service(), runners(recipe, course)] + cameras(recipe) + [canvas(recipe, course)]
    if course:
        objects += course["objects"]
        # Far below the course, a wide floor the fog fades into the sky.
        objects.append({"name": "Backdrop", "position": [0, -9, course["end"] / 2], "scale": [200, 1, 200],
                        "components": [{"type": "MeshFilter", "mesh": "mesh/plane"},
                                       {"type": "MeshRenderer", "material": "backdrop", "castShadows": False}]})
    if recipe.get("standalone"):
        # Lets the level run on its own (the simulator's --start N): the start scene's persistent
        # root, when there is one, stays the published one.
        objects.append({"name": "DontDestroy", "components": [{"type": "DontDestroy", "maskEnemy": MASK_ENEMY}]})
    return {"objects": objects}


def environment(recipe):
    return {"name": "Environment", "components": [dict({"type": "RenderSettings"}, **recipe.get("look", {}))]}


# The layers an AI runner's look-ahead sees: all but "Ignore Raycast" (2) and the runners' bodies (8).
MASK_ENEMY = ~((1 << 2) | (1 << 8))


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


def box(name, center, size, trigger=False, tag=None, extra=None, mesh=True, material=None, shadow=True,
        mesh_name="mesh/box", collider=True):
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


def build_course(stretches):
    points = [(0.0, 0.0, -2.0), (0.0, 0.0, 0.0)]
    events = []      # (z along the path, [ops])
    objects = []
    respawn_z = [0.0]
    y = 0.0
    z = 0.0

    def ground(z0, z1, top, name, material="track"):
        objects.append(box(name, (0, top - 0.5, (z0 + z1) / 2), (8, 1, z1 - z0), material=material, shadow=False))

    def advance(to, step=2.0):
        nonlocal z
        while z + step < to - 1e-6:
            z += step
            points.append((0.0, y, z))
        z = to
        points.append((0.0, y, z))

    for i, st in enumerate(stretches):
        kind = st["kind"]
        length = st.get("length", 10)
        z0 = z
        if kind == "run":
            advance(z0 + length)
            ground(z0, z, y, "Ground%d" % i)
        elif kind in ("crouch", "crawl", "treadmill"):
            enter, leave = PLAYER_AI_EVENTS[kind]
            events.append((z0, enter))
            advance(z0 + length)
            events.append((z, leave))
            ground(z0, z, y, "Ground%d" % i)
            if kind == "crawl":
                objects.append(box("Tunnel%d" % i, (0, y + 1.3, (z0 + z) / 2), (8, 0.4, length), material="tunnel"))
                for side in (-1, 1):
                    objects.append(box("TunnelWall%d" % i, (side * 3.85, y + 0.55, (z0 + z) / 2), (0.3, 1.1, length),
                                       material="tunnel_wall", shadow=False, collider=False))
            if kind == "treadmill":
                objects.append(box("Belt%d" % i, (0, y + 0.02, (z0 + z) / 2), (6, 0.05, length), mesh=True,
                                   material="belt", shadow=False, mesh_name="mesh/belt",
                                   extra=[{"type": "threadmill"}]))
            if kind == "crouch":
                # A bar sweeping across the zone at head height: runners stop while it passes.
                mid = (z0 + z) / 2
                objects.append({"name": "BarEnds%d" % i, "children": [
                    {"name": "A", "position": [-6, y + 1.5, mid]}, {"name": "B", "position": [6, y + 1.5, mid]}]})
                respawn_z.append(z0 - 2)
                objects.append(box(str(len(respawn_z)), (-6, y + 1.5, mid), (0.4, 0.4, 0.6), trigger=True, tag="enemy",
                                   material="hazard",
                                   extra=[{"type": "stickObs", "startPos": "BarEnds%d/A" % i,
                                           "lastPos": "BarEnds%d/B" % i, "moveSpeed": 4}]))
        elif kind == "ladder":
            height = st["height"]
            ground(z0 - 0.01, z0 + 0.01, y, "LadderFoot%d" % i)
            events.append((z0, PLAYER_AI_EVENTS["ladder"][0]))
            points.append((0.0, y + height / 2, z0 + 0.1))
            y += height
            points.append((0.0, y, z0 + 0.2))
            z = z0 + 0.2
            events.append((z, PLAYER_AI_EVENTS["ladder"][1]))
            objects.append(box("Ladder%d" % i, (0, y - height / 2, z0 + 0.6), (3, height, 0.4), material="ladder"))
            rung = 0.35
            while rung < height - 0.1:
                objects.append(box("Rung%d" % i, (0, y - height + rung, z0 + 0.37), (2.7, 0.09, 0.1),
                                   material="ladder_rung", shadow=False, collider=False))
                rung += 0.45
            advance(z + 2)
            ground(z0 + 0.2, z, y, "LadderTop%d" % i)
        elif kind == "jump":
            events.append((z0, PLAYER_AI_EVENTS["jump"][0]))
            advance(z0 + length)
            events.append((z, PLAYER_AI_EVENTS["jump"][1]))
        elif kind == "water":
            objects.append(box("swim", (0, y, z0 + 0.5), (8, 3, 1), trigger=True, tag="swim", mesh=False))
            objects.append(box("Basin%d" % i, (0, y - 1.5, z0 + length / 2), (8, 1, length), material="basin",
                               shadow=False))
            # The water itself: a surface just below the banks, to the basin's floor.
            objects.append(box("Water%d" % i, (0, y - 0.55, z0 + length / 2), (8, 0.9, length), material="water",
                               shadow=False, collider=False))
            advance(z0 + length)
            objects.append(box("run", (0, y, z - 0.5), (8, 3, 1), trigger=True, tag="run", mesh=False))
        elif kind == "ramp":
            drop = st["drop"]
            n = int(length / 2)
            for k in range(1, n + 1):
                points.append((0.0, y - drop * k / n, z0 + length * k / n))
            y -= drop
            z = z0 + length
            # A slab sloping with the path, its top on the path.
            slope = math.atan2(drop, length)
            ramp = box("Ramp%d" % i, (0, y + drop / 2 - 0.5 / math.cos(slope), (z0 + z) / 2),
                       (8, 1, math.hypot(length, drop)), material="track", shadow=False)
            ramp["rotation"] = {"euler": [round(math.degrees(slope), 4), 0, 0]}
            ramp["position"] = [round(v, 4) for v in ramp["position"]]
            ramp["scale"] = [round(v, 4) for v in ramp["scale"]]
            objects.append(ramp)
        elif kind == "post":
            # A punching post beside the course whose arm sweeps its left half at head height.
            advance(z0 + length)
            ground(z0, z, y, "Ground%d" % i)
            mid = (z0 + z) / 2
            respawn_z.append(z0 - 2)  # outside the arm's sweep
            objects.append({"name": "Post%d" % i, "position": [-4.5, y, mid], "components": [{"type": "punch"}],
                            "children": [box(str(len(respawn_z)), (2.75, 1.5, 0), (4.5, 0.5, 0.5), trigger=True,
                                             tag="enemy", material="hazard"),
                                         box("Pole", (0, 0.9, 0), (0.5, 0.9, 0.5), material="post", collider=False,
                                             mesh_name="mesh/cylinder")]})
        elif kind == "block":
            # A low block sliding across the course: under an AI runner's line of sight.
            advance(z0 + length)
            ground(z0, z, y, "Ground%d" % i)
            mid = (z0 + z) / 2
            respawn_z.append(z0 - 2)
            objects.append({"name": "BlockEnds%d" % i, "children": [
                {"name": "A", "position": [-5, y + 0.4, mid]}, {"name": "B", "position": [5, y + 0.4, mid]}]})
            objects.append(box(str(len(respawn_z)), (-5, y + 0.4, mid), (1.2, 0.8, 1.2), trigger=True, tag="enemy",
                               material="hazard",
                               extra=[{"type": "stickObs", "startPos": "BlockEnds%d/A" % i,
                                       "lastPos": "BlockEnds%d/B" % i, "moveSpeed": st.get("speed", 5)}]))
        elif kind == "pause":
            events.append((z0, ["RandomStop"]))
        else:
            raise SystemExit("levelgen: unknown stretch kind " + kind)

    # Arc length along the polyline (dense enough to stand for the curve).
    def lengths(pts):
        acc = [0.0]
        for a, b in zip(pts, pts[1:]):
            acc.append(acc[-1] + sum((p - q) ** 2 for p, q in zip(a, b)) ** 0.5)
        return acc

    # The start pad the runners line up on, behind the first stretch.
    objects.insert(0, box("StartGround", (0, -0.5, -3), (8, 1, 6), material="track", shadow=False))

    acc = lengths(points)
    total = acc[-1]

    def percent_at(zz):
        # First point at or past zz (the course never runs backwards along z).
        for k, p in enumerate(points):
            if p[2] >= zz - 1e-6:
                return round(acc[k] / total, 4)
        return 1.0

    triggers = [{"percent": percent_at(zz), "operations": ops} for zz, ops in events]
    finish_y = y
    finish = [
        box("FinishGround", (0, finish_y - 0.5, z + 15), (8, 1, 30), material="track_finish", shadow=False),
        box("FinishLine", (0, finish_y + 0.005, z + 0.4), (8, 0.02, 0.8), material="finish_line", shadow=False,
            collider=False),
        # An arch over the finish line.
        box("ArchLeft", (-4.3, finish_y + 2.2, z + 0.4), (0.5, 4.4, 0.5), material="arch", collider=False),
        box("ArchRight", (4.3, finish_y + 2.2, z + 0.4), (0.5, 4.4, 0.5), material="arch", collider=False),
        box("ArchBanner", (0, finish_y + 4.2, z + 0.4), (9.1, 0.9, 0.3), material="finish_banner", collider=False),
        # The podium volume takes the places; the runners stop on the gold pad at its front.
        box("Podium", (0, finish_y + 1, z + 24), (8, 2, 4), trigger=True, tag="climb", mesh=False),
        box("PodiumPad", (0, finish_y + 0.03, z + 23.2), (7, 0.06, 4.4), material="podium", shadow=False,
            mesh_name="mesh/cylinder", collider=False),
        {"name": "PlatformA", "position": [0, 0, 0]},
        {"name": "PlatformB", "position": [0, finish_y, z + 24]},
    ]
    path = {"name": "Course", "children": [{"name": "Path", "components": [
        {"type": "SplinePath", "points": [list(p) for p in points], "triggers": triggers,
         "endOperation": "EnterFinishStretch"}]}]}
    return {"objects": [path] + objects + finish,
            "respawn": [percent_at(rz) for rz in respawn_z],
            "end": z,
            "podium": [0, finish_y + 2, z + 24]}


RECIPES = {
    "levels/dev.json": {
        "runners": 4,
        "standalone": True,
        "names": ["Ana", "Bo", "Cyd", "Dee", "Eli", "Fay", "Gus", "Hal", "Ivy", "Jo", "Kit", "Lu"],
        "orbit": [7, 5, 112],
        "final": [0, 5.5, 133],
        "course": [
            {"kind": "run", "length": 10},
            {"kind": "crouch", "length": 10},
            {"kind": "run", "length": 4},
            {"kind": "crawl", "length": 8},
            {"kind": "pause"},
            {"kind": "block", "length": 6},
            {"kind": "ladder", "height": 4},
            {"kind": "treadmill", "length": 8},
            {"kind": "run", "length": 4},
            {"kind": "jump", "length": 7},
            {"kind": "run", "length": 4},
            {"kind": "ramp", "length": 8, "drop": 4},
            {"kind": "pause"},
            {"kind": "water", "length": 12},
            {"kind": "post", "length": 8},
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
