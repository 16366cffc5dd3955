#!/usr/bin/env python3
"""Writes level scene files from short course recipes.

    python3 tools/levelgen/levelgen.py            # writes every recipe's scene under assets/scenes/
    python3 tools/levelgen/levelgen.py --check    # fails when a committed scene differs from its recipe

A recipe names the level's runners and its course; the parts every level shares (race manager,
sound service, cameras, canvas with home menu, HUD and results screens) are made here.
"""
import json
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
            "children": [{"name": "Crown", "position": [0, 3, 0]}]}


def runners(recipe):
    kids = [{"name": "Player", "tag": "Player", "position": [0, 0, 0]}]
    for i in range(1, recipe["runners"]):
        kids.append({"name": "AI%d" % i, "tag": "AI", "position": [(i % 2 * 2 - 1) * (1 + i // 2), 0, 0]})
    return {"name": "partcipants", "children": kids}


def cameras(recipe):
    return [
        {"name": "StartCamera", "tag": "MainCamera", "position": [0, 4, -7], "rotation": {"euler": [15, 0, 0]},
         "components": [{"type": "Camera", "fieldOfView": 60},
                        {"type": "CameraFollow", "Player": "partcipants/Player", "nextCamera": "RaceCamera",
                         "mainCamera": True}]},
        {"name": "RaceCamera", "active": False, "position": [0, 6, -9], "rotation": {"euler": [25, 0, 0]},
         "components": [{"type": "Camera", "fieldOfView": 60},
                        {"type": "CameraFollow", "Player": "partcipants/Player", "cameraRotate": "CameraOrbit",
                         "lastPos": "CameraFinal"}]},
        {"name": "CameraOrbit", "position": recipe["orbit"]},
        {"name": "CameraFinal", "position": recipe["final"], "rotation": {"euler": [10, 180, 0]}},
    ]


def canvas(recipe):
    bars = [{"name": "Bar%d" % i,
             "components": [rect((0.5, 1), size=(900, 24), pos=(0, -40 - 36 * i)),
                            {"type": "Slider", "minValue": 0, "maxValue": 100, "interactable": False}]}
            for i in range(recipe["runners"])]
    countdown = [{"name": n, "active": False,
                  "components": [rect(size=(600, 300)), text(label, 180, (1, 0.85, 0.2, 1))]}
                 for n, label in (("Get", "READY"), ("Set", "SET"), ("Go", "GO!"))]
    return {"name": "Canvas",
            "components": [stretch(), {"type": "Canvas"}, {"type": "CanvasScaler", "referenceResolution": [1080, 1920]},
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
    objects = [race_manager(recipe),
               {"name": "PopEffect", "components": [{"type": "ParticleSystem", "startSize": 1, "loop": False}]},
               sound_service(), runners(recipe)] + cameras(recipe) + [canvas(recipe)] + recipe.get("course", [])
    return {"objects": objects}


RECIPES = {
    "levels/dev.json": {
        "runners": 4,
        "names": ["Ana", "Bo", "Cyd", "Dee", "Eli", "Fay"],
        "respawn": [0.0, 0.35, 0.7],
        "orbit": [8, 4, 60],
        "final": [0, 4, 80],
        "course": [{"name": "Ground", "position": [0, -0.5, 40], "scale": [12, 1, 100]}],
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
