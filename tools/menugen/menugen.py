#!/usr/bin/env python3
"""Writes the start scene, the persistent root with its six panels, the item catalogue and the
items' decorations and materials.

    python3 tools/menugen/menugen.py            # writes every file below assets/
    python3 tools/menugen/menugen.py --check    # fails when a committed file differs from what it writes

The layout is for the 1080 x 1920 portrait canvas; positions are anchored positions from the
centre of the parent unless said otherwise.
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ASSETS = os.path.join(ROOT, "assets")

ROOT_PREFAB = "prefabs/persistent_root.json"
# The layers an AI runner's look-ahead sees: all but "Ignore Raycast" (2) and the runners' bodies (8).
MASK_ENEMY = ~((1 << 2) | (1 << 8))

ORANGE = [0.99, 0.62, 0.13, 1]
GREEN = [0.30, 0.78, 0.40, 1]
RED = [0.90, 0.30, 0.28, 1]
BLUE = [0.20, 0.55, 0.95, 1]
PANEL = [0.14, 0.17, 0.27, 0.97]
DIM = [0, 0, 0, 0.6]
WHITE = [1, 1, 1, 1]
# Between a button's icon and its caption.
ICON_GAP = 16


# ---------------------------------------------------------------------------------------------
# Widgets

def rect(anchor_min=(0.5, 0.5), anchor_max=None, size=(0, 0), pos=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max or anchor_min),
            "sizeDelta": list(size), "anchoredPosition": list(pos), "pivot": list(pivot)}


def stretch():
    return rect((0, 0), (1, 1))


def image(sprite="ui/round_rect", color=WHITE, raycast=True):
    return {"type": "Image", "sprite": sprite, "color": list(color), "raycastTarget": raycast}


def text(value, size=64, color=WHITE, align="MiddleCenter"):
    return {"type": "Text", "text": value, "fontSize": size, "color": list(color), "raycastTarget": False,
            "alignment": align}


def label(name, value, size, pos, box=(900, 120), color=WHITE, align="MiddleCenter"):
    return {"name": name, "components": [rect(size=box, pos=pos), text(value, size, color, align)]}


def button(name, caption, pos, size=(420, 150), color=ORANGE, icon=None, active=True, font=64, icon_size=96):
    """A button face. With both an icon and a caption the icon sits at the left, as far from the
    edge as from the top, and the caption is centred in the room to its right, so a long caption
    never runs under the icon."""
    kids = []
    w, h = size
    margin = (h - icon_size) / 2
    if icon:
        x = 0 if not caption else -w / 2 + margin + icon_size / 2
        kids.append({"name": "Icon", "components": [rect(size=(icon_size, icon_size), pos=(x, 0)),
                                                    image(icon, WHITE, False)]})
    if caption:
        box = stretch()
        if icon:
            left, right = margin + icon_size + ICON_GAP, margin
            box["sizeDelta"] = [-(left + right), 0]
            box["anchoredPosition"] = [(left - right) / 2, 0]
        kids.append({"name": "Label", "components": [box, text(caption, font)]})
    return {"name": name, "active": active,
            "components": [rect(size=size, pos=pos), image(color=color), {"type": "Button"}],
            "children": kids}


# The least a control measures each way, in canvas units: 48 pixels on a 360-wide phone, where
# a canvas unit is a third of a pixel.
TOUCH = 150


def close_button(pos):
    return button("btnClose", None, pos, size=(TOUCH, TOUCH), color=RED, icon="ui/icon_close", icon_size=100)


def slider(name, pos, width=600):
    """A volume slider: a thin track and a round handle, inside a clear strip a finger's height
    tall that takes the touches."""
    track = dict(stretch())
    track["sizeDelta"] = [0, 56 - TOUCH]
    return {"name": name,
            "components": [rect(size=(width, TOUCH), pos=pos), image("ui/white", [0, 0, 0, 0]),
                           {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.5,
                            "fillRect": name + "/Track/Fill", "handleRect": name + "/HandleArea/Handle"}],
            "children": [
                {"name": "Track", "components": [track, image(color=[0.35, 0.38, 0.5, 1], raycast=False)],
                 "children": [{"name": "Fill", "components": [rect((0, 0), (0.5, 1)),
                                                              image(color=ORANGE, raycast=False)]}]},
                {"name": "HandleArea", "components": [stretch()],
                 "children": [{"name": "Handle", "components": [rect((0.5, 0.5), size=(110, 110)),
                                                                image("ui/circle", WHITE, False)]}]},
            ]}


def progress_bar(name, pos, width=800):
    """A slider nobody drags: a track and its fill, no handle."""
    return {"name": name,
            "components": [rect(size=(width, 48), pos=pos), image(color=[1, 1, 1, 0.16]),
                           {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0, "interactable": False,
                            "fillRect": name + "/Fill"}],
            "children": [{"name": "Fill", "components": [rect((0, 0), (0, 1)), image(color=ORANGE, raycast=False)]}]}


def landscape(obj, shift=(0, 0), grow=(0, 0)):
    """Where an object goes on a screen wider than tall: moved by `shift` and grown by `grow`.
    A landscape canvas keeps the portrait sizes and is only 1080 tall, so the tall panels put
    their parts side by side there."""
    r = obj["components"][0]
    assert r["type"] == "RectTransform"
    if any(shift):
        r["landscapeShift"] = list(shift)
    if any(grow):
        r["landscapeGrow"] = list(grow)
    return obj


def with_paths(obj, prefix):
    """Prefixes the object paths that sliders name (they are written relative to their parent)."""
    for c in obj.get("components", []):
        for key in ("fillRect", "handleRect"):
            if key in c:
                c[key] = prefix + "/" + c[key]
    return obj


# A dialog's title: centred, its box kept clear of the close button in the top right corner.
TITLE_BOX = (520, 120)


def dialog(name, box_size, title, children, active=False):
    """A panel: a dim cover over the whole screen and a box in the middle holding `children`."""
    return {"name": name, "active": active,
            "components": [stretch(), image("ui/white", DIM)],
            "children": [{"name": "Box", "components": [rect(size=box_size), image(color=PANEL)],
                          "children": ([label("Title", title, 88, (0, box_size[1] / 2 - 100), box=TITLE_BOX)]
                                       if title else [])
                          + children}]}


def corner_close(box_size):
    """The close button of a dialog box, in its top right corner."""
    return close_button((box_size[0] / 2 - TOUCH / 2 - 10, box_size[1] / 2 - TOUCH / 2 - 10))


def volume_rows(panel, top):
    """The music and sound rows of an 860-wide box: the caption from the left margin, the slider's
    track to the right margin less its handle's radius."""
    rows = []
    for i, (caption, name) in enumerate((("Music", "sliderMusic"), ("Sound", "sliderSound"))):
        y = top - 170 * i
        rows.append(label("Label" + caption, caption, 60, (-250, y), box=(240, 100), align="MiddleLeft"))
        rows.append(with_paths(slider(name, (130, y), 400), panel + "/Box"))
    return rows


# ---------------------------------------------------------------------------------------------
# The six panels

def option_row(caption, name, value, y):
    """A settings row: the caption from the left margin and, at the right, a button that shows the
    option's value and steps it on a tap."""
    return [label("Label" + name, caption, 52, (-220, y), box=(380, 150), align="MiddleLeft"),
            button(name, value, (210, y), size=(360, 150), color=BLUE, font=52)]


def setting_panel():
    box = (860, 1080)
    # In landscape a wide box: the volume rows at the left, the options at the right.
    wide = (1760, 760)
    kids = ([landscape(r, (-440, -170)) for r in volume_rows("settingPanel", 270)]
            + [landscape(r, (440, 170)) for r in
               option_row("Language", "btnLanguage", "English", -70)
               + option_row("Reduce motion", "btnReduceMotion", "OFF", -240)
               + [button("btnGhost", "GHOST: ON", (0, -410), size=(520, 150), color=BLUE, font=60)]]
            + [landscape(corner_close(box), ((wide[0] - box[0]) / 2, (wide[1] - box[1]) / 2))])
    p = dialog("settingPanel", box, "SETTINGS", kids)
    landscape(p["children"][0], grow=(wide[0] - box[0], wide[1] - box[1]))
    landscape(p["children"][0]["children"][0], ((0, (wide[1] - box[1]) / 2)))
    p["components"].append({"type": "SettingPanel", "btnClose": "settingPanel/Box/btnClose",
                            "sliderMusic": "settingPanel/Box/sliderMusic",
                            "sliderSound": "settingPanel/Box/sliderSound",
                            "btnLanguage": "settingPanel/Box/btnLanguage",
                            "txtLanguage": "settingPanel/Box/btnLanguage/Label",
                            "btnReduceMotion": "settingPanel/Box/btnReduceMotion",
                            "txtReduceMotion": "settingPanel/Box/btnReduceMotion/Label"})
    # Whether the ghost of the best run is raced against.
    p["components"].append({"type": "GhostSetting", "btnGhost": "settingPanel/Box/btnGhost",
                            "txtGhost": "settingPanel/Box/btnGhost/Label"})
    return p


def pause_panel():
    box = (860, 1140)
    # In landscape a wide box: the volume rows at the left, the buttons at the right.
    wide = (1700, 760)
    buttons = [button("btnResume", "RESUME", (0, -50), size=(520, 150), color=ORANGE, icon="ui/icon_play"),
               button("btnReplay", "REPLAY", (0, -220), size=(520, 150), color=GREEN, icon="ui/icon_replay"),
               button("btnHome", "HOME", (0, -390), size=(520, 150), color=BLUE, icon="ui/icon_home")]
    kids = ([landscape(r, (-425, -250)) for r in volume_rows("pausePanel", 300)]
            + [landscape(b, (425, 150)) for b in buttons]
            + [landscape(corner_close(box), ((wide[0] - box[0]) / 2, (wide[1] - box[1]) / 2))])
    p = dialog("pausePanel", box, "PAUSED", kids)
    landscape(p["children"][0], grow=(wide[0] - box[0], wide[1] - box[1]))
    landscape(p["children"][0]["children"][0], ((0, (wide[1] - box[1]) / 2)))
    p["components"].append({"type": "PausePanel", "btnClose": "pausePanel/Box/btnClose",
                            "sliderMusic": "pausePanel/Box/sliderMusic", "sliderSound": "pausePanel/Box/sliderSound",
                            "btnHome": "pausePanel/Box/btnHome", "btnReplay": "pausePanel/Box/btnReplay",
                            "btnResume": "pausePanel/Box/btnResume"})
    return p


def confirm_panel():
    box = (860, 660)
    kids = [label("txtContent", "", 56, (0, 50), box=(760, 240)),
            button("btnYes", "YES", (-190, -190), size=(320, TOUCH), color=GREEN),
            button("btnNo", "NO", (190, -190), size=(320, TOUCH), color=RED),
            corner_close(box)]
    p = dialog("confirmPanel", box, None, [label("txtTitle", "", 84, (0, 230), box=TITLE_BOX)] + kids)
    p["components"].append({"type": "PanelConfirm", "btnClose": "confirmPanel/Box/btnClose",
                            "btnYes": "confirmPanel/Box/btnYes", "btnNo": "confirmPanel/Box/btnNo",
                            "txtContent": "confirmPanel/Box/txtContent", "txtTitle": "confirmPanel/Box/txtTitle"})
    return p


def notice_panel():
    kids = [label("noticeTx", "", 56, (0, 100), box=(780, 400)),
            button("btnClose", "OK", (0, -210), size=(320, 150), color=GREEN)]
    p = dialog("noticePanel", (860, 720), None, kids)
    p["components"].append({"type": "NoticePanel", "btnClose": "noticePanel/Box/btnClose",
                            "noticeTx": "noticePanel/Box/noticeTx"})
    return p


LEVELS = 30
PER_PAGE = 20
# A level button in landscape, and the page that holds 4 rows of 5 of them.
LANDSCAPE_CELL = 150
LANDSCAPE_VIEW = (900, 2 * 23 + 4 * LANDSCAPE_CELL + 3 * 26)


def level_panel():
    view = (900, 1100)
    pages = []
    for n in range(2):
        pages.append({"name": "Page%d" % (n + 1),
                      "components": [rect(size=view),
                                     {"type": "GridLayoutGroup", "cellSize": [190, 190], "spacing": [26, 26],
                                      "columns": 4, "padding": [29, 23], "landscapeColumns": 5,
                                      "landscapeCellSize": [LANDSCAPE_CELL, LANDSCAPE_CELL],
                                      "landscapePadding": [23, 23]}]})
    scroll = {"name": "ScrollView",
              "components": [rect(size=view, pos=(0, 40)), image("ui/white", [1, 1, 1, 0.04]), {"type": "Mask"},
                             {"type": "ScrollRect", "content": "levelPanel/Box/ScrollView/Content",
                              "horizontal": True, "vertical": False, "inertia": False},
                             {"type": "ScrollSnapRect", "prevButton": "levelPanel/Box/btnPrev",
                              "nextButton": "levelPanel/Box/btnNext", "unselectedPage": "ui/ring",
                              "selectedPage": "ui/circle", "pageSelectionIcons": "levelPanel/Box/Dots",
                              "numPage": "levelPanel/Box/PageNumber"}],
              "children": [{"name": "Content", "components": [rect(size=view)], "children": pages}]}
    dots = {"name": "Dots", "components": [rect(size=(200, 60), pos=(0, -590))],
            "children": [{"name": "Dot%d" % (n + 1), "components": [rect(size=(40, 40), pos=(-40 + 80 * n, 0)),
                                                                    image("ui/ring", WHITE, False)]}
                         for n in range(2)]}
    kids = [scroll, dots,
            label("PageNumber", "1/2", 52, (0, -660), box=(300, 80)),
            button("btnPrev", None, (-390, -620), size=(TOUCH, TOUCH), color=BLUE, icon="ui/icon_arrow_left",
                   icon_size=100),
            button("btnNext", None, (390, -620), size=(TOUCH, TOUCH), color=BLUE, icon="ui/icon_arrow_right",
                   icon_size=100),
            corner_close((1000, 1560))]
    p = dialog("levelPanel", (1000, 1560), "LEVELS", kids)
    p["children"][0]["children"][0]["components"][0]["anchoredPosition"] = [0, 700]
    # In landscape: a lower box, the page's levels in 4 rows of 5 smaller buttons, the arrows
    # beside the page and the dots and page number just under it.
    landscape(p["children"][0], grow=(300, -500))
    landscape(p["children"][0]["children"][0], (0, -270))
    landscape(scroll, (0, -42), (0, LANDSCAPE_VIEW[1] - view[1]))
    for page in pages:
        landscape(page, grow=(0, LANDSCAPE_VIEW[1] - view[1]))
    landscape(dots, (0, 190))
    landscape(kids[2], (0, 185))
    landscape(kids[3], (-155, 620))
    landscape(kids[4], (155, 620))
    landscape(kids[5], (150, -250))
    template = {"name": "ButtonLevel",
                "components": [rect(size=(190, 190)), image(color=ORANGE), {"type": "Button"},
                               {"type": "ButtonLevel", "lockSp": "ui/level_locked", "unlockSp": "ui/round_rect",
                                "levelbtn": "levelPanel/Templates/ButtonLevel",
                                "txtLevel": "levelPanel/Templates/ButtonLevel/Label"},
                               # The best round-2 time and the completion mark of a finished level.
                               {"type": "LevelBest", "txtBest": "levelPanel/Templates/ButtonLevel/Best",
                                "mark": "levelPanel/Templates/ButtonLevel/Mark"}],
                "children": [landscape({"name": "Label", "components": [stretch(), text("1", 80)]}, (0, 14)),
                             landscape({"name": "Best",
                                        "components": [rect(size=(190, 44), pos=(0, -68)), text("", 34)]},
                                       (0, 10), (-40, 0)),
                             landscape({"name": "Mark", "active": False,
                                        "components": [rect(size=(58, 58), pos=(64, 64)),
                                                       image("ui/icon_check", GREEN, False)]}, (-18, -18))]}
    p["children"].append({"name": "Templates", "active": False, "components": [stretch()], "children": [template]})
    p["components"].append({"type": "LevelPanel", "btnClose": "levelPanel/Box/btnClose",
                            "btnLevel": "levelPanel/Templates/ButtonLevel",
                            "LevelTran": ["levelPanel/Box/ScrollView/Content/Page%d" % (n + 1) for n in range(2)],
                            "totalLevel": LEVELS, "unit": PER_PAGE})
    return p


PAGES = ["SKINS", "HEROES", "HATS", "GLASSES", "DANCE"]
SELECT = [0.36, 0.86, 0.42, 1]
NORMAL = [0.85, 0.87, 0.95, 1]
TAB_NORMAL = [0.35, 0.38, 0.5, 1]
TAB_PRESS = ORANGE


def shop_panel():
    tabs = []
    for i, caption in enumerate(PAGES):
        tabs.append({"name": "Tab%d" % i,
                     "components": [rect(size=(196, TOUCH), pos=(-424 + 212 * i, 0)), image("ui/white", [0, 0, 0, 0]),
                                    {"type": "Button"}],
                     "children": [{"name": "Mark", "components": [stretch(), image(color=TAB_NORMAL, raycast=True)]},
                                  {"name": "Label", "components": [stretch(), text(caption, 34)]}]})
    pages = []
    for i in range(5):
        pages.append({"name": "Page%d" % i,
                      "components": [rect((0, 0), (1, 1)), image("ui/white", [1, 1, 1, 0.03]), {"type": "Mask"},
                                     {"type": "ScrollRect", "content": "shopPanel/Bottom/Pages/Page%d/Content" % i,
                                      "horizontal": False, "vertical": True, "inertia": True}],
                      "children": [{"name": "Content",
                                    "components": [rect((0, 1), (1, 1), size=(0, 900), pivot=(0.5, 1))],
                                    "children": [{"name": "Grid",
                                                  "components": [rect((0, 1), (1, 1), size=(0, 600), pivot=(0.5, 1)),
                                                                 {"type": "GridLayoutGroup", "cellSize": [230, 250],
                                                                  "spacing": [24, 24], "columns": 4,
                                                                  "padding": [26, 24], "fitHeight": True}]}]}]})
    bottom = {"name": "Bottom",
              "components": [rect((0, 0), (1, 0.56)), image(color=PANEL)],
              "children": [{"name": "Tabs", "components": [rect((0.5, 1), size=(1080, TOUCH), pos=(0, -95))],
                            "children": tabs},
                           # As wide as the tabs above them, centred in a landscape window too.
                           {"name": "Pages", "components": [rect((0.5, 0), (0.5, 1), size=(1040, -190), pos=(0, -85))],
                            "children": pages}]}
    top = [
        {"name": "Coins", "components": [rect((0, 1), size=(420, 130), pos=(250, -100)), image(color=[0, 0, 0, 0.35])],
         "children": [{"name": "txtNumCoins",
                       "components": [stretch(), text("0 <sprite=0>", 60), {"type": "CoinLabel"}]}]},
        button("btnWatchVideo", "+300 <sprite=0>", (0, 0), size=(390, TOUCH), color=GREEN, icon="ui/icon_video",
               font=46, icon_size=72),
        button("btnClose", None, (0, 0), size=(TOUCH, TOUCH), color=RED, icon="ui/icon_close", icon_size=100),
    ]
    # Under the preview, just above the item pages: buys the locked item the preview wears.
    top.append(button("btnBuyItem", "BUY", (0, 0), size=(420, TOUCH), color=ORANGE, active=False, font=60))
    top[3]["components"][0] = rect((0.5, 0.56), size=(420, TOUCH), pos=(0, 110))
    top[1]["components"][0] = rect((1, 1), size=(390, TOUCH), pos=(-390, -100))
    top[2]["components"][0] = rect((1, 1), size=(TOUCH, TOUCH), pos=(-100, -100))
    item = {"name": "ItemButton",
            "components": [rect(size=(230, 250)), image(color=NORMAL), {"type": "Button"},
                           {"type": "ButtonShopUI", "imgIcon": "shopPanel/Templates/ItemButton/Icon",
                            "imgLock": "shopPanel/Templates/ItemButton/Lock",
                            "imgVideo": "shopPanel/Templates/ItemButton/Video",
                            "imgSelect": "shopPanel/Templates/ItemButton",
                            "imgNone": "shopPanel/Templates/ItemButton/None",
                            "btnBuy": "shopPanel/Templates/ItemButton",
                            "txtPrite": "shopPanel/Templates/ItemButton/Price",
                            "txtName": "shopPanel/Templates/ItemButton/Name",
                            "txtOwned": "shopPanel/Templates/ItemButton/Owned",
                            "imgTick": "shopPanel/Templates/ItemButton/Tick",
                            "clSelect": SELECT, "clNormal": NORMAL}],
            "children": [
                {"name": "Icon", "components": [rect(size=(140, 140), pos=(0, 40)), image("ui/white", WHITE, False)]},
                {"name": "None", "components": [rect(size=(110, 110), pos=(0, 40)),
                                                image("ui/ring", [0.4, 0.42, 0.5, 1], False)]},
                {"name": "Name", "components": [rect(size=(220, 44), pos=(0, -52)),
                                                text("", 32, [0.1, 0.1, 0.15, 1])]},
                {"name": "Price", "components": [rect(size=(220, 50), pos=(0, -98)),
                                                 text("0 <sprite=0>", 38, [0.1, 0.1, 0.15, 1])]},
                {"name": "Video", "components": [rect(size=(56, 56), pos=(0, -98)),
                                                 image("ui/icon_video", [0.1, 0.1, 0.15, 1], False)]},
                {"name": "Owned", "components": [rect(size=(220, 50), pos=(0, -98)),
                                                 text("owned", 34, [0.25, 0.3, 0.45, 1])]},
                {"name": "Tick", "components": [rect(size=(60, 60), pos=(0, -98)),
                                                image("ui/icon_check", [0.1, 0.45, 0.15, 1], False)]},
                {"name": "Lock", "components": [rect(size=(70, 70), pos=(78, 88)),
                                                image("ui/icon_lock", [0.15, 0.15, 0.2, 1], False)]},
            ]}
    preview = {"name": "Preview", "position": [0, -500, 0],
               "children": [
                   # Frames the model in the upper half of the screen, above the item pages.
                   {"name": "PreviewCamera", "position": [0, 1.9, -9.8], "rotation": {"euler": [13, 0, 0]},
                    "components": [{"type": "Camera", "fieldOfView": 40, "farClipPlane": 40, "depth": 10,
                                    "clearFlags": "SolidColor", "backgroundColor": [0.55, 0.78, 0.98, 1]}]},
                   {"name": "Turntable", "position": [0, 0.35, 0], "rotation": {"euler": [0, 180, 0]},
                    "components": [{"type": "Animator", "controller": "shop_preview"}],
                    "children": [{"name": "Model", "components": [{"type": "Animator", "controller": "shop_preview"}],
                                  "children": [
                                      {"name": "Mesh",
                                       "components": [{"type": "SkinnedMeshRenderer", "mesh": "mesh/capsule",
                                                       "material": "runner_player"},
                                                      {"type": "StickFigure", "height": 1.8,
                                                       "headFollowers": ["shopPanel/Preview/Turntable/Model/PosSkin"],
                                                       "bodyFollowers": [
                                                           "shopPanel/Preview/Turntable/Model/PosSkinBonus"]}]},
                                      # The items are made for a head 0.6 across; the stick figure's is 0.34.
                                      {"name": "PosSkin", "position": [0, 1.85, 0], "scale": [0.57, 0.57, 0.72]},
                                      {"name": "PosSkinBonus", "position": [0, 0.9, 0], "scale": [0.55, 1, 0.55]}]}]}]}
    p = {"name": "shopPanel", "active": False, "components": [stretch()],
         "children": [bottom] + top + [preview, {"name": "Templates", "active": False, "components": [stretch()],
                                                 "children": [item]}]}
    p["components"].append({"type": "ShopPanel", "btnClose": "shopPanel/btnClose",
                            "btnPages": ["shopPanel/Bottom/Tabs/Tab%d" % i for i in range(5)],
                            "srPages": ["shopPanel/Bottom/Pages/Page%d" % i for i in range(5)],
                            "data": "data/shop", "btnShopUI": "shopPanel/Templates/ItemButton",
                            "cam": "shopPanel/Preview/PreviewCamera",
                            "btnBuyItem": "shopPanel/btnBuyItem", "txtBuyItem": "shopPanel/btnBuyItem/Label",
                            "skinPrototype": "shopPanel/Preview/Turntable/Model/Mesh",
                            "tranSkin": "shopPanel/Preview/Turntable/Model/PosSkin",
                            "tranSkinBonus": "shopPanel/Preview/Turntable/Model/PosSkinBonus",
                            "animRotation": "shopPanel/Preview/Turntable",
                            "animModel": "shopPanel/Preview/Turntable/Model",
                            "txtNumCoins": "shopPanel/Coins/txtNumCoins", "btnWatchVideo": "shopPanel/btnWatchVideo",
                            "colorNormal": TAB_NORMAL, "colorPress": TAB_PRESS})
    return p


def pool_manager():
    return {"name": "PoolManager",
            "components": [{"type": "PoolManager", "startupPoolMode": "OnCreate",
                            "startupPools": [{"size": 2, "prefab": "prefabs/deco/%s.json" % d} for d in DECO_FILES]}]}


def persistent_root():
    # Order is drawing order: the dialogs that other panels open come last, on top.
    panels = [setting_panel(), level_panel(), shop_panel(), pause_panel(), confirm_panel(), notice_panel()]
    return {"name": "DontDestroy",
            "components": [rect(), {"type": "Canvas", "sortOrder": 20},
                           {"type": "CanvasScaler", "screenMatchMode": "Expand", "landscapeKeepsPortraitSize": True},
                           {"type": "DontDestroy", "settingPanel": "settingPanel", "levelPanel": "levelPanel",
                            "shopPanel": "shopPanel", "confirmPanel": "confirmPanel", "noticePanel": "noticePanel",
                            "pausePanel": "pausePanel", "maskEnemy": MASK_ENEMY, "maskEnemy2": MASK_ENEMY}],
            "children": panels + [pool_manager(), {"name": "AdmobAds", "components": [{"type": "AdmobAds"}]}]}


# ---------------------------------------------------------------------------------------------
# The start scene

def sound_service():
    def source(name, clip=None, loop=False, play=False):
        s = {"type": "AudioSource", "loop": loop, "playOnAwake": play}
        if clip:
            s["clip"] = clip
        return {"name": name, "components": [s]}

    return {"name": "Sound",
            "components": [{"type": "AudioManager", "audioPlayer": "Sound/Player",
                            "audioBackGround": "Sound/BackGround",
                            "audioInGame": "Sound/InGame", "audioFX": "Sound/FX",
                            "playerSounds": ["sfx/run_steps", "sfx/hurt"],
                            "exfectSounds": ["sfx/click", "sfx/coin", "sfx/beep", "sfx/go",
                                             "sfx/win_jingle", "sfx/cheer"]}],
            "children": [source("Player"), source("BackGround", "music/background", True, True),
                         source("InGame", "music/ingame", True), source("FX")]}


def start_scene():
    loading = {"name": "LoadingCanvas",
               "components": [rect(), {"type": "Canvas"},
                              {"type": "CanvasScaler", "screenMatchMode": "Expand",
                               "landscapeKeepsPortraitSize": True}],
               "children": [{"name": "Loading",
                             "components": [stretch(), image("ui/white", [0.12, 0.16, 0.3, 1]),
                                            {"type": "LoadingPanel", "progess": "LoadingCanvas/Loading/progess"}],
                             "children": [label("Title", "STICK DASH", 140, (0, 300), box=(1000, 220), color=ORANGE),
                                          label("Hint", "Hold to run, lift to stop", 56, (0, 100)),
                                          # Nearer the middle on a landscape canvas, 1080 tall.
                                          landscape(with_paths(progress_bar("progess", (0, -500)),
                                                               "LoadingCanvas/Loading"), (0, 170)),
                                          landscape(label("Caption", "Loading...", 52, (0, -600)), (0, 180))]}]}
    return {"objects": [{"prefab": ROOT_PREFAB}, sound_service(), loading]}


# ---------------------------------------------------------------------------------------------
# The catalogue, its materials and decorations

def material(color, shader="standard"):
    return {"shader": shader, "color": color}


SKIN_COLORS = {
    "lime": "#7ED321", "tangerine": "#FF8A1F", "cherry": "#E0245E", "grape": "#8E44AD", "snow": "#F4F7FB",
    "midnight": "#1F2A44", "gold": "#F5C542", "robot": "#A7B1BD", "bee": "#F7D02C", "ninja": "#22252B",
    "pumpkin": "#F07F13",
}
DECO_COLORS = {
    "red": "#D93A3A", "black": "#1B1B1F", "white": "#F2F2F2", "gold": "#F2C230", "blue": "#2F6FDE",
    "green": "#2FAE5B", "pink": "#FF6FB5", "brown": "#7A4A25", "grey": "#8A93A0", "glass": "#5EC8F2",
    "steel": "#C9D1DB", "yellow": "#FFD93B",
}


def part(name, mesh, pos, scale, color, rot=None):
    o = {"name": name, "position": list(pos), "scale": list(scale),
         "components": [{"type": "MeshFilter", "mesh": "mesh/" + mesh},
                        {"type": "MeshRenderer", "material": "deco/" + color}]}
    if rot:
        o["rotation"] = {"euler": list(rot)}
    return o


# Hats sit on the head's top (the anchor); glasses on the face, below and in front of it.
FACE = (0, -0.27, 0.27)


def face(dx, dy, dz):
    return (FACE[0] + dx, FACE[1] + dy, FACE[2] + dz)


DECOS = {
    # hats
    "cap": [part("Crown", "sphere", (0, 0, 0), (0.62, 0.36, 0.62), "red"),
            part("Brim", "box", (0, -0.06, 0.3), (0.5, 0.04, 0.34), "red")],
    "tophat": [part("Brim", "cylinder", (0, 0, 0), (0.8, 0.02, 0.8), "black"),
               part("Tube", "cylinder", (0, 0.26, 0), (0.5, 0.26, 0.5), "black"),
               part("Band", "cylinder", (0, 0.08, 0), (0.52, 0.05, 0.52), "red")],
    "party": [part("Base", "cylinder", (0, 0.06, 0), (0.46, 0.06, 0.46), "pink"),
              part("Mid", "cylinder", (0, 0.2, 0), (0.32, 0.08, 0.32), "pink"),
              part("Top", "cylinder", (0, 0.34, 0), (0.18, 0.07, 0.18), "pink"),
              part("Pom", "sphere", (0, 0.46, 0), (0.14, 0.14, 0.14), "yellow")],
    "crown": [part("Ring", "cylinder", (0, 0.06, 0), (0.56, 0.06, 0.56), "gold")]
    + [part("Spike%d" % i, "box", (0.22 * x, 0.2, 0.22 * z), (0.1, 0.18, 0.1), "gold", (0, 45, 0))
       for i, (x, z) in enumerate(((1, 0), (-1, 0), (0, 1), (0, -1)))],
    "beanie": [part("Dome", "sphere", (0, 0.02, 0), (0.64, 0.44, 0.64), "blue"),
               part("Cuff", "cylinder", (0, -0.06, 0), (0.66, 0.06, 0.66), "white"),
               part("Pom", "sphere", (0, 0.26, 0), (0.16, 0.16, 0.16), "white")],
    "viking": [part("Dome", "sphere", (0, 0, 0), (0.64, 0.46, 0.64), "steel"),
               part("HornL", "capsule", (-0.36, 0.12, 0), (0.1, 0.16, 0.1), "white", (0, 0, 40)),
               part("HornR", "capsule", (0.36, 0.12, 0), (0.1, 0.16, 0.1), "white", (0, 0, -40))],
    # glasses
    "round": [part("LensL", "cylinder", face(-0.12, 0, 0), (0.18, 0.02, 0.18), "glass", (90, 0, 0)),
              part("LensR", "cylinder", face(0.12, 0, 0), (0.18, 0.02, 0.18), "glass", (90, 0, 0)),
              part("Bridge", "box", face(0, 0.02, 0), (0.08, 0.03, 0.03), "black")],
    "shades": [part("Lenses", "box", face(0, 0, 0), (0.5, 0.13, 0.04), "black"),
               part("Bar", "box", face(0, 0.07, 0), (0.54, 0.03, 0.05), "black")],
    "star": [part("LensL", "box", face(-0.13, 0, 0), (0.17, 0.17, 0.03), "yellow", (0, 0, 45)),
             part("LensR", "box", face(0.13, 0, 0), (0.17, 0.17, 0.03), "yellow", (0, 0, 45))],
    "visor": [part("Band", "box", face(0, 0, 0), (0.56, 0.12, 0.05), "glass"),
              part("Edge", "box", face(0, 0.07, 0), (0.58, 0.03, 0.06), "steel")],
    "monocle": [part("Lens", "cylinder", face(0.12, 0, 0), (0.2, 0.02, 0.2), "glass", (90, 0, 0)),
                part("Chain", "box", face(0.2, -0.16, 0), (0.02, 0.22, 0.02), "gold")],
    "anaglyph": [part("LensL", "box", face(-0.12, 0, 0), (0.2, 0.12, 0.03), "red"),
                 part("LensR", "box", face(0.12, 0, 0), (0.2, 0.12, 0.03), "blue"),
                 part("Frame", "box", face(0, 0.07, 0), (0.5, 0.03, 0.04), "white")],
    # skin decorations (on the body's middle)
    "antenna": [part("Rod", "cylinder", (0, 1.0, 0), (0.04, 0.16, 0.04), "grey"),
                part("Tip", "sphere", (0, 1.2, 0), (0.12, 0.12, 0.12), "red")],
    "wings": [part("WingL", "sphere", (-0.26, 0.25, -0.28), (0.36, 0.5, 0.06), "white", (0, 20, 20)),
              part("WingR", "sphere", (0.26, 0.25, -0.28), (0.36, 0.5, 0.06), "white", (0, -20, -20))],
    "headband": [part("Band", "cylinder", (0, 0.72, 0), (0.64, 0.05, 0.64), "red"),
                 part("Tail", "box", (0.1, 0.66, -0.34), (0.06, 0.24, 0.03), "red", (0, 0, 25))],
    "stalk": [part("Stalk", "cylinder", (0, 1.0, 0), (0.08, 0.12, 0.08), "brown"),
              part("Leaf", "sphere", (0.1, 1.06, 0), (0.18, 0.05, 0.1), "green")],
    "sash": [part("Sash", "box", (0, 0.05, 0), (0.66, 0.12, 0.66), "red", (0, 0, 18))],
}
DECO_FILES = sorted(DECOS)


def deco_prefab(name):
    return {"name": name.capitalize(), "children": DECOS[name]}


# Prices: winning every round pays 300 coins a level, so 600-900 coins is an item every two or
# three levels.
def entry(id_, name, kind, price, buy="byCoins", material_=None, deco=None):
    e = {"id": id_, "name": name, "type": buy, "typeSkin": kind, "price": price}
    if material_:
        e["skinMaterial"] = material_
    if deco:
        e["decoObject"] = "prefabs/deco/%s.json" % deco
    return e


def catalogue():
    return {
        "Skins": [entry(-1, "Classic", "skin", 0, material_="runner_player"),
                  entry(1, "Lime", "skin", 600, material_="skins/lime"),
                  entry(2, "Tangerine", "skin", 600, material_="skins/tangerine"),
                  entry(3, "Cherry", "skin", 700, material_="skins/cherry"),
                  entry(4, "Grape", "skin", 700, "byVideo", material_="skins/grape"),
                  entry(5, "Snow", "skin", 750, material_="skins/snow"),
                  entry(6, "Midnight", "skin", 800, material_="skins/midnight", deco="sash"),
                  entry(7, "Gold", "skin", 900, "byVideo", material_="skins/gold", deco="sash")],
        "Characters": [entry(-2, "Classic", "skin", 0, material_="runner_player"),
                       entry(8, "Robot", "skin", 800, material_="skins/robot", deco="antenna"),
                       entry(9, "Bee", "skin", 850, material_="skins/bee", deco="wings"),
                       entry(10, "Ninja", "skin", 850, "byVideo", material_="skins/ninja", deco="headband"),
                       entry(11, "Pumpkin", "skin", 900, material_="skins/pumpkin", deco="stalk")],
        "Hats": [entry(-3, "No hat", "hat", 0),
                 entry(12, "Cap", "hat", 600, deco="cap"),
                 entry(13, "Beanie", "hat", 650, deco="beanie"),
                 entry(14, "Party hat", "hat", 700, "byVideo", deco="party"),
                 entry(15, "Top hat", "hat", 750, deco="tophat"),
                 entry(16, "Viking", "hat", 850, deco="viking"),
                 entry(17, "Crown", "hat", 900, "byVideo", deco="crown")],
        "Glass": [entry(-4, "No glasses", "glass", 0),
                  entry(18, "Round", "glass", 600, deco="round"),
                  entry(19, "Shades", "glass", 650, deco="shades"),
                  entry(20, "3D", "glass", 700, "byVideo", deco="anaglyph"),
                  entry(21, "Visor", "glass", 750, deco="visor"),
                  entry(22, "Monocle", "glass", 800, deco="monocle"),
                  entry(23, "Stars", "glass", 850, "byVideo", deco="star")],
        "Dance": [entry(-5, "dance", "dance", 0),
                  entry(24, "Win1", "dance", 600),
                  entry(25, "Win2", "dance", 700),
                  entry(26, "Win3", "dance", 750, "byVideo"),
                  entry(27, "Win4", "dance", 800),
                  entry(28, "Win5", "dance", 900, "byVideo")],
    }


def files():
    out = {"prefabs/persistent_root.json": persistent_root(), "scenes/start.json": start_scene(),
           "data/shop.json": catalogue()}
    for name in DECO_FILES:
        out["prefabs/deco/%s.json" % name] = deco_prefab(name)
    for name, color in SKIN_COLORS.items():
        out["materials/skins/%s.json" % name] = material(color)
    for name, color in DECO_COLORS.items():
        out["materials/deco/%s.json" % name] = material(color)
    return out


def write_all(check):
    stale = []
    for rel, doc in files().items():
        path = os.path.join(ASSETS, rel)
        text_out = json.dumps(doc, indent=1) + "\n"
        if check:
            if not os.path.exists(path) or open(path).read() != text_out:
                stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text_out)
    if stale:
        print("menugen: out of date: " + ", ".join(stale) + " (run tools/menugen/menugen.py)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(write_all("--check" in sys.argv))
