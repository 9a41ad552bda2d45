"""Layouts of the campaign map (content/ui/windows/map.template.json) and of the deploy
screen (deploy.template.json).

The map: two campaigns, each a sea chart of six island buttons that scrolls sideways,
their routes drawn as lines (and an arrow towards the next island to play); tabs at the
top; the owned teams in a card slider at the bottom. Island positions and routes are
the campaign's editor data and live in CAMPAIGNS below.
"""

# Per campaign: island ids in list order (first = start, last = end), their positions
# on the chart (x from the chart's left edge, y from its middle, canvas units) and the
# routes between them (indices into the list).
CHART_WIDTH = 2200
# The sea chart behind the buttons (tools/make_sea_chart.py) is this tall, centred on the
# map's middle, so a taller screen still sees sea above and below the islands.
CHART_HEIGHT = 600
ISLAND_BUTTON_SIZE = 170
CAMPAIGNS = [
    {"islands": ["c1-island-01", "c1-island-02", "c1-island-03", "c1-island-04", "c1-island-05",
                 "c1-island-06"],
     "positions": [(220, -40), (560, 70), (900, 130), (980, -110), (1420, 20), (1900, -30)],
     "routes": [(0, 1), (1, 2), (1, 3), (2, 4), (3, 4), (4, 5)]},
    {"islands": ["c2-island-01", "c2-island-02", "c2-island-03", "c2-island-04", "c2-island-05",
                 "c2-island-06"],
     "positions": [(220, 60), (600, 120), (640, -110), (1080, 10), (1500, -80), (1920, 60)],
     "routes": [(0, 1), (0, 2), (1, 3), (2, 3), (3, 4), (4, 5)]},
]

TOP_BAR = 96      # tabs
BOTTOM_BAR = 214  # card slider and buttons


def write_layouts(api):
    map_window(api)
    deploy(api)
    api.register(0, 200, "map")
    api.register(1, 1100, "deploy")


def island_button(api, c, i, iid, pos):
    p = f"c{c}i{i}"
    rect, obj, image, text = api.rect, api.obj, api.image, api.text
    attackers = obj("Attackers", [rect((0.5, 1), pivot=(0.5, 0), pos=(0, 4), size=(200, 36)),
                                  {"type": "HorizontalRow", "spacing": 4}],
                    [obj("Attacker", [rect((0, 0.5), pivot=(0, 0.5), size=(34, 34)), image("icon_sword")],
                         oid=f"{p}enemy", active=False)], oid=f"{p}enemies")
    reward = obj("Reward", [rect((1, 1), pivot=(1, 1), pos=(10, -6), size=(64, 52)),
                            api.image("panel", [0.2, 0.12, 0.06, 0.92], kind=1)],
                 [obj("Gem", [api.stretch(2)],
                      [obj("Icon", [rect((0, 0.5), pivot=(0, 0.5), pos=(4, 0), size=(28, 28)), image("gem")]),
                       obj("Count", [rect((1, 0.5), pivot=(1, 0.5), pos=(-4, 0), size=(30, 30)),
                                     text(20, 5, api.CREAM, True, "0")], oid=f"{p}gemTxt")], oid=f"{p}gem"),
                  obj("Commander", [api.stretch(2)],
                      [obj("Flag", [api.stretch(6), image("icon_star", preserveAspect=True)], oid=f"{p}cmdImg")],
                      oid=f"{p}cmd"),
                  obj("Item", [api.stretch(2)],
                      [obj("Icon", [api.stretch(4), image("icon_sword", preserveAspect=True)], oid=f"{p}itemImg")],
                      oid=f"{p}item")], oid=f"{p}reward")
    name = obj("NamePanel", [rect((0.5, 0), pivot=(0.5, 1), pos=(0, 26), size=(200, 38)),
                             image("panel", [0.08, 0.12, 0.18, 0.85], kind=1)],
               [obj("Name", [api.stretch(4), text(22, 4, api.CREAM, True)], oid=f"{p}name")])
    return obj(f"IslandButton-{iid}",
               [rect((0, 0.5), pos=pos, size=(ISLAND_BUTTON_SIZE, ISLAND_BUTTON_SIZE)),
                image(color=[1, 1, 1, 0], raycast=True),
                {"type": "OrvelButton", "transition": 0},
                {"type": "IslandMetadata", "islandSceneAR": f"scenes/islands/{iid}.scene.json",
                 "islandId": iid, "manualIslandId": ""},
                {"type": "IslandButton", "islandMetadata": f"{p}", "button": f"{p}", "_nameTxt": f"{p}name",
                 "_islandImg": f"{p}img", "_enemySample": f"{p}enemy", "_enemyHolder": f"{p}enemies",
                 "_reward": f"{p}reward", "_gem": f"{p}gem", "_gemTxt": f"{p}gemTxt", "_commander": f"{p}cmd",
                 "_commanderImg": f"{p}cmdImg", "_item": f"{p}item", "_itemImg": f"{p}itemImg"}],
               [obj("Island", [api.stretch(0), image(f"Map-{iid}-on", atlas="sprites/maptip.json",
                                                     preserveAspect=True)], oid=f"{p}img"),
                attackers, reward, name], oid=p)


def campaign(api, c, data):
    rect, obj, image = api.rect, api.obj, api.image
    buttons = [island_button(api, c, i, iid, pos)
               for i, (iid, pos) in enumerate(zip(data["islands"], data["positions"]))]
    ids = [b["id"] for b in buttons]
    line = {"type": "MapLineImage", "sprite": "map_line", "color": [1, 1, 1, 1], "raycastTarget": False,
            "imageType": 0}
    arrow = {"type": "MapLineImage", "sprite": "map_arrow", "color": [1, 1, 1, 1], "raycastTarget": False}
    return obj(f"Campaign{c}",
               [api.stretch(), {"type": "MapCampaign", "_lineDrawer": f"c{c}lines",
                                "_islands": ids, "_start": ids[0], "_end": ids[-1],
                                "_connectIslands": [{"first": ids[a], "second": ids[b]}
                                                    for a, b in data["routes"]]}],
               [obj("Chart", [rect((0, 0.5), pivot=(0, 0.5), size=(CHART_WIDTH, CHART_HEIGHT)),
                             image(f"Chart-{c}", atlas="sprites/charts.json")]),
                obj("Lines", [api.stretch(), {"type": "MapCampaignLineDrawer", "_lineHolder": f"c{c}lineHolder",
                                              "_arrowHoler": f"c{c}arrowHolder", "_lineSample": f"c{c}line",
                                              "_arrowSample": f"c{c}arrow"}],
                    [obj("LineHolder", [api.stretch()],
                         [obj("Line", [rect(size=(10, 12)), line], oid=f"c{c}line", active=False)],
                         oid=f"c{c}lineHolder"),
                     obj("ArrowHolder", [api.stretch()],
                         [obj("Arrow", [rect(size=(10, 30)), arrow], oid=f"c{c}arrow", active=False)],
                         oid=f"c{c}arrowHolder")], oid=f"c{c}lines"),
                obj("Islands", [api.stretch()], buttons)],
               oid=f"campaign{c}")


def map_window(api):
    rect, obj, image, text, label, button = api.rect, api.obj, api.image, api.text, api.label, api.button
    campaigns = [campaign(api, c, data) for c, data in enumerate(CAMPAIGNS)]
    scroll = obj("CampaignScroll",
                 [rect((0, 0), (1, 1), pos=(0, (BOTTOM_BAR - TOP_BAR) / 2), size=(0, -(BOTTOM_BAR + TOP_BAR))),
                  image(color=[0.14, 0.29, 0.4, 1], raycast=True), {"type": "RectMask"},
                  {"type": "ScrollView", "content": "mapContent", "horizontal": True, "vertical": False,
                   "movementType": 2, "inertia": True, "decelerationRate": 0.135, "scrollSensitivity": 40}],
                 [obj("Content", [rect((0, 0), (0, 1), pivot=(0, 0.5), size=(CHART_WIDTH, 0))], campaigns,
                      oid="mapContent")],
                 oid="campaignScroll")
    tabs = []
    for c in range(len(CAMPAIGNS)):
        tabs.append(obj(f"Tab{c}", [rect((0, 1), pivot=(0, 1), pos=(20 + 340 * c, -36), size=(320, 58)),
                                    image("button", kind=1, raycast=True),
                                    {"type": "OrvelButton", "transition": 2, "pressedSprite": "button_pressed",
                                     "disabledSprite": "button_disabled"},
                                    {"type": "MapCampaignButton", "_button": f"tab{c}", "_miniMapImg": f"tab{c}mini"}],
                        [obj("MiniMap", [rect((0, 0.5), pivot=(0, 0.5), pos=(8, 0), size=(52, 52)),
                                         image(f"Map-{CAMPAIGNS[c]['islands'][0]}-on", atlas="sprites/maptip.json",
                                               preserveAspect=True)], oid=f"tab{c}mini"),
                         label("Label", f"ui/map-campaign-{c + 1}", rect((0, 0), (1, 1), pos=(34, 0), size=(-80, -8)),
                               24, api.INK, True)],
                        oid=f"tab{c}"))
    tab_bar = obj("CampaignTabs", [rect((0, 1), (1, 1), pivot=(0.5, 1), size=(0, TOP_BAR)),
                                   image(color=[0.08, 0.12, 0.18, 0.92]),
                                   {"type": "MapCampaignTabs", "_tabButtons": [f"tab{c}" for c in range(len(CAMPAIGNS))]}],
                  tabs, oid="tabs")
    sample = api.commander_card("mapcard", rect((0, 0), pivot=(0, 0), size=(130, 170)))
    slider = obj("CardSlider",
                 [rect((0.5, 0), pivot=(0.5, 0), pos=(-40, 22), size=(760, 170)),
                  image(color=[0, 0, 0, 0], raycast=True),
                  {"type": "ScrollView", "content": "sliderContent", "horizontal": True, "vertical": False,
                   "inertia": True, "scrollSensitivity": 0},
                  {"type": "DragListener"},
                  {"type": "CardSlider", "_scrollRect": "slider", "_dragListener": "slider",
                   "_cardHolder": "holder", "_slideDirection": 0, "_cardSample": "mapcardcard",
                   "_numberCardInView": 4, "_normalDistance": 20, "_hasFocus": True, "_focusIndex": 1,
                   "_bigDistance": 40}],
                 [obj("Content", [rect((0, 0), (0, 0), pivot=(0, 0), size=(760, 170))], oid="sliderContent"),
                  obj("Holder", [rect((0, 0), (1, 1), size=(0, 0)),
                                 {"type": "CardHolder", "_left": "left", "_center": "center", "_right": "right"}],
                      [obj("Left", [rect((0, 0), (1, 1), size=(0, 0))], oid="left"),
                       obj("Center", [rect((0, 0), (1, 1), size=(0, 0))], [sample], oid="center"),
                       obj("Right", [rect((0, 0), (1, 1), size=(0, 0))], oid="right")], oid="holder")],
                 oid="slider")
    bottom = obj("BottomBar", [rect((0, 0), (1, 0), pivot=(0.5, 0), size=(0, BOTTOM_BAR)),
                               image(color=[0.08, 0.12, 0.18, 0.92])])
    write = api.write
    write("ui/windows/map.template.json",
          api.window_root("MapWindow",
                          {"type": "MapWindow", "_campaignTabs": "tabs", "_campaigns": ["campaign0", "campaign1"],
                           "_campaignScroll": "campaignScroll", "_cardSlider": "slider", "_shopBtn": "shopBtn",
                           "_upgradeBtn": "upgradeBtn", "_settingsBtn": "settingsBtn"},
                          [scroll, tab_bar, bottom, slider,
                           button("Upgrade", "upgradeBtn", rect((0, 0), pivot=(0, 0), pos=(24, 60), size=(200, 80)),
                                  "ui/map-upgrade"),
                           button("Shop", "shopBtn", rect((1, 0), pivot=(1, 0), pos=(-24, 60), size=(200, 80)),
                                  "ui/map-shop"),
                           # In the tab bar, left of the wallet.
                           button("Settings", "settingsBtn", rect((1, 1), pivot=(1, 1), pos=(-366, -16), size=(190, 64)),
                                  "ui/settings")]))


def slot(api, p, r, entry=False):
    """A deploy slot (or, with entry, a row of the team selector): the commander card,
    the hint of an empty slot, then the flag and class, skill and item badges."""
    rect, obj, image, text = api.rect, api.obj, api.image, api.text
    card = api.commander_card(p, rect((0.5, 1), pivot=(0.5, 1), pos=(0, -6) if not entry else (-70, -5),
                                      size=(130, 170)))
    # The card's own button would swallow the tap; the slot's button takes it.
    card["components"] = [c for c in card["components"] if c.get("type") != "Button"]
    del card["components"][1]["_button"]
    for c in card["components"]:
        if c.get("type") == "Image":
            c["raycastTarget"] = False
    badges_y = -206 if not entry else -60
    badge_x0 = -66 if not entry else 60

    def badge(name, x, icon):
        return obj(name, [rect((0.5, 1), pivot=(0.5, 0.5), pos=(x, badges_y), size=(42, 42)),
                          image("ring", [0.2, 0.2, 0.2, 0.85])],
                   [obj("Icon", [api.stretch(3), image(icon, preserveAspect=True)], oid=f"{p}b{name}Img")],
                   oid=f"{p}b{name}")
    kids = [card,
            obj("Hint", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -60), size=(120, 70)),
                         text(20, 4, api.CREAM, True), {"type": "TermText", "term": "ui/deploy-tap-slot"}],
                oid=f"{p}hint"),
            obj("flag", [rect((0.5, 1), pivot=(0.5, 0.5), pos=(badge_x0 - 44, badges_y), size=(40, 52))],
                [obj("FlagImg", [api.stretch(0), image("icon_star", preserveAspect=True)], oid=f"{p}bflagImg")],
                oid=f"{p}bflag"),
            badge("class", badge_x0, "icon_sword"), badge("skill", badge_x0 + 46, "icon_star"),
            badge("item", badge_x0 + 92, "icon_shield")]
    # Slots are told apart by name (Slot0 .. Slot3) so a path reaches each one.
    return obj(p.capitalize() if not entry else "TeamEntry",
               [r, image("panel", [1, 1, 1, 0.25] if not entry else [1, 1, 1, 0.6], kind=1, raycast=True),
                {"type": "OrvelButton", "transition": 0},
                {"type": "DeploySlotButton", "_button": p, "_commanderUI": f"{p}card", "_availableTxt": f"{p}hint",
                 "_flag": f"{p}bflag", "_class": f"{p}bclass", "_skill": f"{p}bskill", "_item": f"{p}bitem",
                 "_flagImg": f"{p}bflagImg", "_classImg": f"{p}bclassImg", "_skillImg": f"{p}bskillImg",
                 "_itemImg": f"{p}bitemImg"}],
               kids, oid=p, active=not entry)


def deploy(api):
    rect, obj, image, text, label, button = api.rect, api.obj, api.image, api.text, api.label, api.button
    info = obj("IslandInfo", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -16), size=(760, 130)),
                              image("panel", [0.08, 0.12, 0.18, 0.9], kind=1),
                              {"type": "DeployIslandInfo", "_islandNameTxt": "islandName",
                               "_attackerHolder": "attackers", "_attackerSample": "attackerSample"}],
               [obj("IslandName", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -8), size=(700, 60)),
                                   text(44, 4, api.CREAM, True)], oid="islandName"),
                obj("Attackers", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 10), size=(400, 50)),
                                  {"type": "HorizontalRow", "spacing": 8}],
                    [obj("Attacker", [rect((0, 0.5), pivot=(0, 0.5), size=(48, 48)), image("icon_sword")],
                         oid="attackerSample", active=False)], oid="attackers")],
               oid="islandInfo")
    slots = [slot(api, f"slot{i}", rect((0.5, 0.5), pivot=(0.5, 0.5), pos=(-375 + 250 * i, -10), size=(220, 260)))
             for i in range(4)]
    slot_row = obj("Slots", [api.stretch()], slots)
    entry_sample = slot(api, "entry", rect((0.5, 1), pivot=(0.5, 1), size=(340, 180)), entry=True)
    clear = obj("ClearEntry", [rect((0.5, 1), pivot=(0.5, 1), size=(340, 90)),
                               image("panel", [0.55, 0.1, 0.08, 0.9], kind=1, raycast=True),
                               {"type": "OrvelButton", "transition": 0}],
                [obj("Icon", [rect((0, 0.5), pivot=(0, 0.5), pos=(16, 0), size=(50, 50)),
                              image("icon_close", preserveAspect=True)]),
                 api.label("Label", "ui/deploy-clear", rect((0, 0), (1, 1), pos=(36, 0), size=(-90, -10)),
                           24, api.CREAM, True)], oid="clearEntry")
    selector = obj("TeamSelector",
                   [api.stretch(),
                    {"type": "DeployTeamSelector", "_scrollRect": "selectorScroll", "_simplePool": "pool",
                     "_teamButtonSample": "entry", "_padBottom": "padBottom", "_closeBtn": "clearEntry",
                     "_dotLineLeavesHolder": "leaves", "_dotLineLeafSample": "leaf", "_dotLineCross": "cross",
                     "_dotLineRoot": "root", "_entryHeight": 190}],
                   [obj("Shade", [api.stretch(), image(color=[0.02, 0.05, 0.09, 0.5], raycast=True)]),
                    obj("Tree", [api.stretch()],
                        [obj("Root", [rect((0.5, 0.5), pivot=(0, 0.5), pos=(110, 0), size=(90, 4)),
                                      image(color=api.CREAM)], oid="root"),
                         obj("Cross", [rect((0.5, 0.5), pos=(200, 0), size=(4, 10)), image(color=api.CREAM)],
                             oid="cross"),
                         obj("Leaves", [api.stretch()],
                             [obj("Leaf", [rect((0.5, 0.5), pivot=(0, 0.5), pos=(200, 0), size=(80, 4)),
                                           image(color=api.CREAM)], oid="leaf", active=False)], oid="leaves")]),
                    obj("List", [rect((1, 0), (1, 1), pivot=(1, 0.5), pos=(-30, 0), size=(380, -40)),
                                 image("panel", [0.08, 0.12, 0.18, 0.92], kind=1, raycast=True), {"type": "RectMask"},
                                 {"type": "ScrollView", "content": "listContent", "horizontal": False,
                                  "vertical": True, "movementType": 2, "inertia": True, "scrollSensitivity": 40}],
                        [obj("Content", [rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, -10), size=(0, 400))],
                             [clear, obj("PadBottom", [rect((0.5, 1), pivot=(0.5, 1), size=(10, 20))],
                                         oid="padBottom")], oid="listContent")],
                        oid="selectorScroll"),
                    obj("Pool", [rect((0.5, 0.5), size=(340, 180))], [entry_sample], oid="pool", active=False)],
                   oid="selector", active=False)
    close = button("CloseSelector", "selectorClose", rect((0, 1), pivot=(0, 1), pos=(24, -24), size=(80, 80)),
                   None, "icon_close")
    close["active"] = False
    api.write("ui/windows/deploy.template.json",
              api.window_root("DeployWindow",
                              {"type": "DeployWindow", "_islandInfo": "islandInfo",
                               "_slotButtons": [f"slot{i}" for i in range(4)], "_teamSelector": "selector",
                               "_emptySpr": "slot_empty", "_deployBtn": "deploy", "_exitBtn": "exit",
                               "_teamSelectorCloseBtn": "selectorClose"},
                              [obj("Shade", [api.stretch(), image(color=[0.02, 0.05, 0.09, 0.35], raycast=True)]),
                               info, slot_row,
                               label("Hint", "ui/deploy-hint", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 112),
                                                                     size=(760, 40)), 24, api.WHITE),
                               button("Exit", "exit", rect((0, 0), pivot=(0, 0), pos=(24, 24), size=(200, 72)),
                                      "ui/exit"),
                               button("Deploy", "deploy", rect((1, 0), pivot=(1, 0), pos=(-24, 24), size=(260, 80)),
                                      "ui/deploy"),
                               selector, close]))
