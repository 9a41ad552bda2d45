#!/usr/bin/env python3
"""Writes the layouts of the game's windows (content/ui/windows/*.template.json) and
the UI setting that places them into groups (content/config/ui-setting.json).

Layouts are plain object templates (see content/ui/README.md); this script only keeps
their many rectangles consistent. Reference resolution 1280 x 720, y up. Texts are term
keys of content/terms/en.terms, put on the Text by a TermText component.

Run from anywhere:  python3 tools/make_ui_layouts.py
"""

import json
import os
import re

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
CONTENT = os.path.join(ROOT, "content")

INK = [0.29, 0.16, 0.04, 1]      # text on parchment buttons
CREAM = [0.96, 0.9, 0.75, 1]     # headings on dark panels
WHITE = [1, 1, 1, 1]
SHADE = [0.02, 0.05, 0.09, 0.62]


def write(ref, data):
    path = os.path.join(CONTENT, ref)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(data, indent=2)
    text = re.sub(r"\[\s+([^\[\]{}]*?)\s+\]",
                  lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)
    with open(path, "w") as f:
        f.write(text + "\n")


def rect(amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    amax = amax or amin
    return {"type": "UIRect", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(inset=0):
    return rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-2 * inset, -2 * inset))


def obj(name, components, children=None, oid=None, active=True):
    o = {"name": name}
    if oid:
        o["id"] = oid
    if not active:
        o["active"] = False
    o["components"] = components
    if children:
        o["children"] = children
    return o


def image(sprite="", color=WHITE, kind=0, raycast=False, **extra):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    if kind:
        c["imageType"] = kind
    c.update(extra)
    return c


def text(size=28, align=4, color=WHITE, bold=False, value=""):
    return {"type": "Text", "text": value, "fontSize": size, "bold": bold, "alignment": align,
            "color": color, "raycastTarget": False, "autoSize": True, "minSize": 12, "maxSize": size}


def label(name, term, r, size=28, color=WHITE, bold=False, oid=None, align=4):
    comps = [r, text(size, align, color, bold)]
    if term:
        comps.append({"type": "TermText", "term": term})
    return obj(name, comps, oid=oid)


def button(name, oid, r, term=None, icon=None, children=None):
    kids = []
    if icon:
        kids.append(obj("Icon", [stretch(14), image(icon, INK, preserveAspect=True)]))
    if term:
        kids.append(label("Label", term, stretch(6), 26, INK, True))
    kids += children or []
    return obj(name, [r, image("button", kind=1, raycast=True),
                      {"type": "OrvelButton", "transition": 2, "pressedSprite": "button_pressed",
                       "disabledSprite": "button_disabled", "disableImage": "button_disabled"}],
               kids, oid=oid)


def window_root(name, component, children):
    return {"object": obj(name, [stretch(), component], children, oid="window")}


def commander_card(prefix, r, active=True):
    """A commander card; ids are prefixed so a window can hold a sample and refer to it."""
    p = prefix
    energy = [obj(f"Energy{i}", [rect((0.5, 0.5), pos=(-34 + 34 * i, 0), size=(28, 28)),
                                 image("icon_energy")], oid=f"{p}energy{i}") for i in range(3)]
    return obj("CommanderCard", [r, {"type": "CommanderUI", "_commanderIDTxt": f"{p}name",
                                     "_frameImg": f"{p}card", "_avatarImg": f"{p}avatar",
                                     "_flagMini": f"{p}flag", "_classImg": f"{p}class",
                                     "_energies": [f"{p}energy{i}" for i in range(3)],
                                     "_energyOn": "icon_energy", "_energyOff": "ring",
                                     "_button": f"{p}card"},
                               image("panel", kind=1, raycast=True), {"type": "Button"}],
               [obj("Avatar", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -12), size=(110, 110)),
                               image("icon_shield", [0.85, 0.78, 0.62, 1], preserveAspect=True)],
                    oid=f"{p}avatar"),
                obj("FlagMini", [rect((0, 1), pivot=(0, 1), pos=(8, -8), size=(34, 34)),
                                 image("icon_star", [0.9, 0.3, 0.25, 1])], oid=f"{p}flag"),
                obj("ClassBadge", [rect((1, 1), pivot=(1, 1), pos=(-8, -8), size=(40, 40)),
                                   image("ring", [0.2, 0.2, 0.2, 0.8])],
                    [obj("Class", [stretch(4), image("icon_sword", WHITE, preserveAspect=True)],
                         oid=f"{p}class")]),
                obj("Name", [rect((0, 0), (1, 0), (0.5, 0), (0, 44), (-12, 34)),
                             text(22, 4, CREAM, True)], oid=f"{p}name"),
                obj("EnergyBar", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 8), size=(110, 32))], energy)],
               oid=f"{p}card", active=active)


def noti():
    wallet = obj("Wallet", [rect((1, 1), pivot=(1, 1), pos=(-16, -12), size=(330, 52)),
                            {"type": "NotiWalletZone", "_coinTxt": "coinTxt", "_gemTxt": "gemTxt"},
                            image("panel", [1, 1, 1, 0.9], kind=1)],
                 [obj("Coin", [rect((0, 0.5), pivot=(0, 0.5), pos=(10, 0), size=(38, 38)), image("coin")]),
                  obj("CoinTxt", [rect((0, 0.5), pivot=(0, 0.5), pos=(54, 0), size=(100, 40)),
                                  text(28, 3, CREAM, True, "0")], oid="coinTxt"),
                  obj("Gem", [rect((0, 0.5), pivot=(0, 0.5), pos=(170, 0), size=(38, 38)), image("gem")]),
                  obj("GemTxt", [rect((0, 0.5), pivot=(0, 0.5), pos=(214, 0), size=(100, 40)),
                                 text(28, 3, CREAM, True, "0")], oid="gemTxt")],
                 oid="wallet")
    message = obj("Message", [stretch(), {"type": "NotiMessage", "_messageTxt": "messageTxt", "_okBtn": "okBtn"},
                              image(color=SHADE, raycast=True)],
                  [obj("Panel", [rect(size=(620, 330)), image("panel", kind=1)],
                       [obj("Text", [rect((0, 0), (1, 1), pos=(0, 40), size=(-60, -150)),
                                     text(28, 4, WHITE, False)], oid="messageTxt"),
                        button("OkButton", "okBtn", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 30), size=(200, 68)),
                               "ui/ok")])],
                  oid="message", active=False)
    write("ui/windows/noti.template.json",
          window_root("NotiWindow", {"type": "NotiWindow", "_walletZone": "wallet", "_message": "message"},
                      [wallet, message]))


def load():
    write("ui/windows/load.template.json",
          window_root("LoadWindow", {"type": "LoadWindow", "fillBar": "fill"},
                      [obj("Shade", [stretch(), image(color=[0.05, 0.09, 0.14, 1], raycast=True)]),
                       label("Title", "ui/loading", rect(pos=(0, 60), size=(600, 70)), 44, CREAM, True),
                       obj("Bar", [rect(pos=(0, -30), size=(560, 36)), image("bar_back", kind=1)],
                           [obj("Fill", [stretch(4), image("bar_fill", kind=2, fillAmount=0)], oid="fill")])]))


def home():
    write("ui/windows/home.template.json",
          window_root("HomeWindow", {"type": "HomeWindow"},
                      [label("Title", "ui/game-title", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -60), size=(800, 110)),
                             72, CREAM, True)]))


def battle():
    def action(name, oid, icon, fill_id, icon_id, extra=None):
        kids = [obj("Icon", [stretch(12), image(icon, WHITE, preserveAspect=True)], oid=icon_id)]
        if fill_id:
            kids.append(obj("Cooldown", [stretch(6), image(color=[0, 0, 0, 0.55], kind=2, fillMethod=1,
                                                           fillOrigin=1, fillAmount=0)], oid=fill_id))
        kids += extra or []
        return obj(name, [rect((1, 0), pivot=(1, 0), size=(110, 110)), image("button", kind=1, raycast=True),
                          {"type": "OrvelButton", "transition": 2, "pressedSprite": "button_pressed",
                           "disabledSprite": "button_disabled"}], kids, oid=oid)

    badge = obj("CountBadge", [rect((1, 1), pivot=(1, 1), pos=(6, 6), size=(52, 34)),
                               image("panel", [0.2, 0.12, 0.06, 0.95], kind=1)],
                [obj("Count", [stretch(2), text(22, 4, CREAM, True, "X1")], oid="itemCount")])
    zone = obj("CommandZone",
               [rect((1, 0), pivot=(1, 0), pos=(-16, 16), size=(620, 170)),
                {"type": "BattleCommandZone", "_flag": "flag", "_commanderUI": "zonecard",
                 "_skillImg": "skillIcon", "_skillFillImg": "skillFill", "_itemImg": "itemIcon",
                 "_itemFillImg": "itemFill", "_itemBtn": "itemBtn", "_recoverBtn": "recoverBtn",
                 "_skillBtn": "skillBtn", "_itemCountTxt": "itemCount"}],
               [obj("Flag", [rect((1, 0), pivot=(1, 0), pos=(-510, 0), size=(70, 150)),
                             image("icon_star", [0.9, 0.3, 0.25, 1], preserveAspect=True)], oid="flag"),
                commander_card("zone", rect((1, 0), pivot=(1, 0), pos=(-370, 0), size=(130, 170))),
                action("Recover", "recoverBtn", "icon_shield", None, "recoverIcon"),
                action("Skill", "skillBtn", "icon_star", "skillFill", "skillIcon"),
                action("Item", "itemBtn", "icon_sword", "itemFill", "itemIcon", [badge])],
               oid="zone", active=False)
    # Slots of the three actions from the right edge: item, skill, recover.
    for child, x in zip(zone["children"][2:], (-240, -120, 0)):
        child["components"][0]["anchoredPosition"] = [x, 0]
    receiver = obj("InputReceiver",
                   [stretch(), image(color=[0, 0, 0, 0], raycast=True),
                    {"type": "InputReceiver", "_scrollRect": "receiver", "_scrollMover": "mover"},
                    {"type": "ScrollView", "content": "mover", "horizontal": True, "vertical": False,
                     "movementType": 0, "inertia": True, "decelerationRate": 0.135, "scrollSensitivity": 0}],
                   [obj("Mover", [rect((0.5, 0.5), size=(100000, 10))], oid="mover")], oid="receiver")
    debug = obj("DebugZone", [rect((0, 1), pivot=(0, 1), pos=(16, -16), size=(100, 60)),
                              {"type": "BattleDebugZone", "_x2Txt": "x2Txt", "_x2Btn": "x2Btn"}],
                [button("X2", "x2Btn", stretch(), None, None,
                        [obj("Text", [stretch(4), text(26, 4, INK, True, "x1")], oid="x2Txt")])],
                oid="debugZone", active=False)
    banner = obj("FinalWave", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -20), size=(520, 80)),
                               image("panel", [0.55, 0.1, 0.08, 0.95], kind=1)],
                 [label("Text", "ui/final-wave", stretch(8), 40, CREAM, True)], oid="banner", active=False)
    pause = button("Pause", "pauseBtn", rect((1, 1), pivot=(1, 1), pos=(-16, -16), size=(76, 76)),
                   None, "icon_pause")
    write("ui/windows/battle.template.json",
          window_root("BattleWindow",
                      {"type": "BattleWindow", "_inputReceiver": "receiver", "_commandZone": "zone",
                       "_debugZone": "debugZone", "_notiZone": "banner", "_pauseBtn": "pauseBtn"},
                      [receiver, zone, debug, banner, pause]))


def pause_window():
    write("ui/windows/pause.template.json",
          window_root("PauseWindow",
                      {"type": "PauseWindow", "_resumeBtn": "resume", "_restartBtn": "restart", "_exitBtn": "exit",
                       "_settingsBtn": "settings"},
                      [obj("Shade", [stretch(), image(color=SHADE, raycast=True)]),
                       obj("Panel", [rect(size=(440, 510)), image("panel", kind=1)],
                           [label("Title", "ui/paused", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -24), size=(380, 60)),
                                  44, CREAM, True),
                            button("Resume", "resume", rect(pos=(0, 95), size=(300, 72)), "ui/resume"),
                            button("Restart", "restart", rect(pos=(0, 5), size=(300, 72)), "ui/restart"),
                            button("Settings", "settings", rect(pos=(0, -85), size=(300, 72)), "ui/settings"),
                            button("Exit", "exit", rect(pos=(0, -175), size=(300, 72)), "ui/exit")])]))


def team_cards(oid_holder, oid_sample, y):
    return obj("Teams", [rect((0.5, 0.5), pos=(0, y), size=(600, 170)), {"type": "HorizontalRow", "spacing": 14}],
               [commander_card(oid_sample, rect((0, 0.5), pivot=(0, 0.5), size=(130, 170)), active=False)],
               oid=oid_holder)


def result(name, component, title, extra):
    return window_root(name, component,
                       [obj("Shade", [stretch(), image(color=SHADE, raycast=True)]),
                        obj("Panel", [rect(size=(760, 600)), image("panel", kind=1)],
                            [label("Title", title, rect((0.5, 1), pivot=(0.5, 1), pos=(0, -20), size=(600, 70)),
                                   52, CREAM, True)] + extra +
                            [button("Home", "home", rect((0.5, 0), pivot=(0.5, 0), pos=(-130, 26), size=(220, 72)),
                                    "ui/home"),
                             button("Restart", "restart", rect((0.5, 0), pivot=(0.5, 0), pos=(130, 26), size=(220, 72)),
                                    "ui/restart")])])


def win_lose():
    attackers = obj("Attackers", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -100), size=(600, 60)),
                                  {"type": "HorizontalRow", "spacing": 40}],
                    [obj("Attacker", [rect((0, 0.5), pivot=(0, 0.5), size=(56, 56)), image("icon_sword")],
                         [obj("Count", [rect((1, 0), pivot=(0, 0), pos=(2, 0), size=(40, 30)),
                                        text(22, 3, CREAM, True, "0")])], oid="attackerSample", active=False)],
                    oid="attackers")
    rewards = obj("Rewards", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 110), size=(700, 120))],
                  [obj("Island", [rect((0, 0.5), pivot=(0, 0.5), pos=(10, 0), size=(100, 100)),
                                  image("ring", [0.6, 0.8, 0.6, 1], preserveAspect=True)], oid="islandImg"),
                   obj("Coin", [rect((0, 0.5), pivot=(0, 0.5), pos=(130, 0), size=(48, 48)), image("coin")]),
                   obj("CoinTxt", [rect((0, 0.5), pivot=(0, 0.5), pos=(184, 0), size=(100, 44)),
                                   text(30, 3, CREAM, True, "0")], oid="coinTxt"),
                   obj("Gem", [rect((0, 0.5), pivot=(0, 0.5), pos=(300, 0), size=(150, 50))],
                       [obj("Icon", [rect((0, 0.5), pivot=(0, 0.5), size=(48, 48)), image("gem")]),
                        obj("GemTxt", [rect((0, 0.5), pivot=(0, 0.5), pos=(54, 0), size=(90, 44)),
                                       text(30, 3, CREAM, True, "0")], oid="gemTxt")], oid="gem"),
                   obj("Commander", [rect((0, 0.5), pivot=(0, 0.5), pos=(460, 0), size=(230, 100))],
                       [obj("Portrait", [rect((0, 0.5), pivot=(0, 0.5), size=(80, 80)),
                                         image("icon_shield", preserveAspect=True)], oid="commanderImg"),
                        obj("Flag", [rect((0, 1), pivot=(0, 1), size=(30, 30)), image("icon_star")],
                            oid="commanderFlag"),
                        obj("Name", [rect((0, 0.5), pivot=(0, 0.5), pos=(86, 0), size=(140, 40)),
                                     text(22, 3, CREAM, True)], oid="commanderTxt")], oid="commander"),
                   obj("Item", [rect((0, 0.5), pivot=(0, 0.5), pos=(460, 0), size=(230, 100))],
                       [obj("Icon", [rect((0, 0.5), pivot=(0, 0.5), size=(80, 80)),
                                     image("icon_sword", preserveAspect=True)], oid="itemImg"),
                        obj("Name", [rect((0, 0.5), pivot=(0, 0.5), pos=(86, 0), size=(140, 40)),
                                     text(22, 3, CREAM, True)], oid="itemTxt")], oid="item")],
                  oid="rewards")
    rewards_title = label("RewardsTitle", "ui/rewards", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 232), size=(400, 40)),
                          30, CREAM, True, oid="rewardsTxt")
    write("ui/windows/win.template.json",
          result("WinWindow",
                 {"type": "WinWindow", "_attackersHolder": "attackers", "_attackerSample": "attackerSample",
                  "_commanderUIsHolder": "teams", "_commanderUISample": "teamcard", "_rewards": "rewards",
                  "_rewardsTxt": "rewardsTxt", "_islandImg": "islandImg", "_coinTxt": "coinTxt", "_gem": "gem",
                  "_gemTxt": "gemTxt", "_commander": "commander", "_commanderImg": "commanderImg",
                  "_commanderFlagImg": "commanderFlag", "_commanderTxt": "commanderTxt", "_item": "item",
                  "_itemImg": "itemImg", "_itemTxt": "itemTxt", "_homeBtn": "home", "_restartBtn": "restart"},
                 "ui/victory", [attackers, team_cards("teams", "team", 60), rewards_title, rewards]))
    write("ui/windows/lose.template.json",
          result("LoseWindow",
                 {"type": "LoseWindow", "_commanderUIsHolder": "teams", "_commanderUISample": "teamcard",
                  "_homeBtn": "home", "_restartBtn": "restart"},
                 "ui/defeat", [team_cards("teams", "team", 40)]))


# Windows of each group, in showing order: (WindowID value, layout name). Screens written
# in a module of tools/ui_layouts/ add theirs through register().
GROUPS = {0: [(100, "home")],
          1: [(1100, "deploy"), (1200, "battle"), (1300, "win"), (1400, "lose"), (1500, "pause")],
          2: [(2100, "noti"), (2300, "load")]}


def register(group, window_id, name):
    """Places a window (its layout at content/ui/windows/NAME.template.json) in a group:
    0 home, 1 battle, 2 overlay. A window registered again replaces the earlier entry."""
    for g in GROUPS.values():
        g[:] = [(w, n) for w, n in g if w != window_id]
    GROUPS[group].append((window_id, name))


def setting():
    groups = {"m_keys": [0, 1, 2],
              "m_values": [{"windows": [w for w, _ in sorted(GROUPS[g])]} for g in (0, 1, 2)]}
    windows = sorted(w for g in GROUPS.values() for w in g)
    write("config/ui-setting.json",
          {"groupsConfig": groups,
           "windowsConfig": {"m_keys": [k for k, _ in windows],
                             "m_values": [{"window": f"ui/windows/{n}.template.json"} for _, n in windows]}})


def load_modules():
    """Each tools/ui_layouts/*.py defines write_layouts(api), api being this module."""
    import importlib.util
    import sys
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ui_layouts")
    if not os.path.isdir(folder):
        return
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".py") or name.startswith("_"):
            continue
        loader = importlib.util.spec_from_file_location("ui_layouts_" + name[:-3],
                                                        os.path.join(folder, name))
        module = importlib.util.module_from_spec(loader)
        loader.loader.exec_module(module)
        module.write_layouts(sys.modules[__name__])


def main():
    noti()
    load()
    home()
    battle()
    pause_window()
    win_lose()
    load_modules()
    setting()


if __name__ == "__main__":
    main()
