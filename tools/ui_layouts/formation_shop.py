"""Layouts of the formation (upgrade) screen and of the shop with its chest cards."""

GOLD = [0.98, 0.82, 0.35, 1]


def _priced(api, size, align=4, color=None, bold=True, value=""):
    t = api.text(size, align, color or api.CREAM, bold, value)
    t["inlineSprites"] = ["coin", "gem"]
    return t


def _selectable(api, name, oid, r, icon="icon_star", priced=True, active=True):
    """A FormationSelectableBtn: icon, optional price under it, selection ring."""
    kids = [api.obj("Select", [api.stretch(-8), api.image("ring", GOLD)], oid=f"{oid}Sel", active=False),
            api.obj("Icon", [api.stretch(10), api.image(icon, api.WHITE, preserveAspect=True)], oid=f"{oid}Icon")]
    comp = {"type": "FormationSelectableBtn", "_button": oid, "_selectImage": f"{oid}Sel", "_iconImg": f"{oid}Icon"}
    if priced:
        kids.append(api.obj("Price", [api.rect((0.5, 0), pivot=(0.5, 1), pos=(0, -2), size=(120, 30)),
                                      _priced(api, 22)], oid=f"{oid}Price"))
        comp["_priceTxt"] = f"{oid}Price"
    return api.obj(name, [r, api.image("button", kind=1, raycast=True),
                          {"type": "OrvelButton", "transition": 2, "pressedSprite": "button_pressed",
                           "disabledSprite": "button_disabled"}, comp], kids, oid=oid, active=active)


def _track(api, name, y, heading, prefix, empty_term, extra):
    """One upgrade track: heading, the current state (a text or an icon), the next level."""
    kids = [api.label("Heading", heading, api.rect((0, 1), pivot=(0, 1), pos=(16, -6), size=(200, 30)),
                      24, api.CREAM, True, align=3),
            api.label("None", empty_term, api.rect((0, 0.5), pivot=(0, 0.5), pos=(16, -14), size=(120, 60)),
                      20, api.WHITE, oid=f"{prefix}Txt"),
            api.obj("Current", [api.rect((0, 0.5), pivot=(0, 0.5), pos=(36, -14), size=(76, 76)),
                                api.image("icon_shield", api.WHITE, preserveAspect=True)],
                    oid=f"{prefix}Img", active=False),
            _selectable(api, "NextLevel", f"{prefix}Next",
                        api.rect((1, 0.5), pivot=(1, 0.5), pos=(-18, -4), size=(84, 84)), active=False)]
    return api.obj(name, [api.rect((0.5, 1), pivot=(0.5, 1), pos=(0, y), size=(520, 128)),
                          api.image("panel", [1, 1, 1, 0.55], kind=1)], kids + extra, oid=f"{prefix}Track")


def formation(api):
    p = "fc"
    card = api.commander_card(p, api.rect((0, 0), pivot=(0, 0), size=(150, 200)))
    slider = api.obj("Slider", [api.rect((0, 0), pivot=(0, 0), pos=(16, 16), size=(700, 230)),
                                {"type": "ScrollView", "content": "fContent", "horizontal": True,
                                 "vertical": False, "inertia": False},
                                {"type": "DragListener"},
                                api.image(color=[0, 0, 0, 0.01], raycast=True),
                                {"type": "CardSlider", "_scrollRect": "fSlider", "_dragListener": "fSlider",
                                 "_cardHolder": "fHolder", "_slideDirection": 0, "_cardSample": f"{p}card",
                                 "_numberCardInView": 4, "_normalDistance": 20, "_hasFocus": True,
                                 "_focusIndex": 1, "_bigDistance": 40}],
                     [api.obj("Content", [api.rect((0, 0), pivot=(0, 0), size=(700, 230))], oid="fContent"),
                      api.obj("Holder", [api.stretch(), {"type": "CardHolder", "_left": "fLeft",
                                                         "_center": "fCenter", "_right": "fRight"}],
                              [api.obj("Left", [api.stretch()], oid="fLeft"),
                               api.obj("Center", [api.stretch()], [card], oid="fCenter"),
                               api.obj("Right", [api.stretch()], oid="fRight")], oid="fHolder")],
                     oid="fSlider")
    classes = api.obj("ClassSelector", [api.rect((1, 0.5), pivot=(1, 0.5), pos=(-14, -10), size=(330, 96)),
                                        {"type": "FormationClassSelector", "_coinPrice": 6,
                                         "_classButtons": ["classInfantry", "classArcher", "classPike"]}],
                      [_selectable(api, n, f"class{n}", api.rect((0, 0.5), pivot=(0, 0.5), pos=(x, 8), size=(80, 80)))
                       for n, x in (("Infantry", 10), ("Archer", 120), ("Pike", 230))], oid="classSelector")
    items = api.obj("ItemSelector", [api.rect((1, 0.5), pivot=(1, 0.5), pos=(-14, -10), size=(330, 96)),
                                     {"type": "FormationItemSelector", "_itemsHolder": "itemsRow",
                                      "_itemSample": "itemChoice", "_coinPrice": 0}],
                    [api.obj("Row", [api.stretch(), {"type": "HorizontalRow", "spacing": 10}],
                             [_selectable(api, "Item", "itemChoice",
                                          api.rect((0, 0.5), pivot=(0, 0.5), size=(76, 76)), priced=False)],
                             oid="itemsRow")], oid="itemSelector", active=False)
    zone = api.obj("UpgradeZone",
                   [api.rect((1, 0.5), pivot=(1, 0.5), pos=(-12, -36), size=(540, 632)),
                    api.image("panel", [1, 1, 1, 0.92], kind=1),
                    {"type": "FormationUpgradeZone", "_commanderShortInfoTxt": "shortInfo",
                     "_commanderLongInfoTxt": "longInfo", "_energyTxt": "energyTxt",
                     "_energyRecoverBtn": "recoverBtn", "_upgradeBtn": "upgradeBtn",
                     "_upgradeBtnTxt": "upgradeTxt", "_skillBtn": "skillTrack",
                     "_classNextLevelBtn": "classNext", "_skillNextLevelBtn": "skillNext",
                     "_itemNextLevelBtn": "itemNext", "_classSelector": "classSelector",
                     "_itemSelector": "itemSelector", "_itemBtnTxt": "itemTxt", "_itemBtnImg": "itemImg",
                     "_classBtnTxt": "classTxt", "_classBtnImg": "classImg", "_skillBtnTxt": "skillTxt",
                     "_skillBtnImg": "skillImg", "_upgradeItemTitleTxt": "upTitle",
                     "_upgradeItemContentTxt": "upContent"}],
                   [api.obj("ShortInfo", [api.rect((0.5, 1), pivot=(0.5, 1), pos=(0, -12), size=(500, 36)),
                                          api.text(28, 4, api.CREAM, True)], oid="shortInfo"),
                    api.obj("LongInfo", [api.rect((0.5, 1), pivot=(0.5, 1), pos=(0, -50), size=(500, 50)),
                                         api.text(18, 4, api.WHITE)], oid="longInfo"),
                    api.obj("Energy", [api.rect((0, 1), pivot=(0, 1), pos=(20, -104), size=(300, 40)),
                                       api.text(20, 3, GOLD, True)], oid="energyTxt", active=False),
                    api.button("Recover", "recoverBtn", api.rect((1, 1), pivot=(1, 1), pos=(-20, -100), size=(190, 48)),
                               None, None, [api.obj("Label", [api.stretch(4), _priced(api, 22, 4, api.INK, True, "")],
                                                    [], oid="recoverTxt")]),
                    _track(api, "ClassTrack", -152, "ui/class-track", "class", "ui/no-class", [classes]),
                    _track(api, "SkillTrack", -286, "ui/skill-track", "skill", "ui/no-skill", []),
                    _track(api, "ItemTrack", -420, "ui/item-track", "item", "ui/no-item", [items]),
                    api.obj("Title", [api.rect((0, 0), pivot=(0, 0), pos=(20, 66), size=(300, 34)),
                                      api.text(24, 3, api.CREAM, True)], oid="upTitle", active=False),
                    api.obj("Content", [api.rect((0, 0), pivot=(0, 0), pos=(20, 12), size=(300, 54)),
                                        api.text(18, 0, api.WHITE)], oid="upContent", active=False),
                    api.button("Upgrade", "upgradeBtn", api.rect((1, 0), pivot=(1, 0), pos=(-16, 16), size=(190, 72)),
                               None, None, [api.obj("Label", [api.stretch(6), _priced(api, 24, 4, api.INK, True)],
                                                    oid="upgradeTxt")])], oid="zone")
    zone["children"][3]["children"][0]["components"][1]["text"] = "10 <sprite=1>"
    close = api.button("Close", "closeBtn", api.rect((0, 1), pivot=(0, 1), pos=(16, -16), size=(76, 76)),
                       None, "icon_close")
    api.write("ui/windows/formation.template.json",
              api.window_root("FormationWindow",
                              {"type": "FormationWindow", "_cardSlider": "fSlider", "_upgradeZone": "zone",
                               "_closeBtn": "closeBtn"},
                              [slider, zone, close]))


def _chest_card(api, i, kind):
    p = f"chest{i}"
    return api.obj(f"Chest{kind}", [api.rect((0.5, 0.5), pos=(-380 + 380 * i, -10), size=(340, 500)),
                                    api.image("panel", kind=1),
                                    {"type": "ShopChestUI", "_chestNameTxt": f"{p}Name", "_quantityTxt": f"{p}Qty",
                                     "_openBtnTxt": f"{p}BtnTxt", "_openBtn": f"{p}Btn", "_chestIcon": f"{p}Icon",
                                     "_rateTxt": f"{p}Rate", "_gemPrice": (20, 40, 80)[i]}],
                   [api.obj("Name", [api.rect((0.5, 1), pivot=(0.5, 1), pos=(0, -14), size=(300, 40)),
                                     api.text(32, 4, api.CREAM, True)], oid=f"{p}Name"),
                    api.obj("Icon", [api.rect((0.5, 1), pivot=(0.5, 1), pos=(0, -60), size=(130, 110)),
                                     api.image(f"chest_{kind.lower()}", preserveAspect=True)], oid=f"{p}Icon"),
                    api.obj("Held", [api.rect((1, 1), pivot=(1, 1), pos=(-14, -60), size=(70, 40)),
                                     api.image("ring", [0.2, 0.12, 0.06, 0.9])],
                            [api.obj("Qty", [api.stretch(2), api.text(24, 4, api.CREAM, True, "0")], oid=f"{p}Qty")]),
                    api.obj("Rate", [api.rect((0.5, 1), pivot=(0.5, 1), pos=(0, -180), size=(300, 220)),
                                     api.text(18, 1, api.WHITE)], oid=f"{p}Rate"),
                    api.button("Open", f"{p}Btn", api.rect((0.5, 0), pivot=(0.5, 0), pos=(0, 18), size=(220, 68)),
                               None, None, [api.obj("Label", [api.stretch(6), _priced(api, 26, 4, api.INK, True)],
                                                    oid=f"{p}BtnTxt")])],
                   oid=p)


def shop(api):
    pane = api.obj("ChestPane", [api.stretch(), {"type": "ShopChestPane",
                                                 "_chestUIs": ["chest0", "chest1", "chest2"]}],
                   [_chest_card(api, i, k) for i, k in enumerate(("Gem", "Item", "Commander"))], oid="chestPane")
    api.write("ui/windows/shop.template.json",
              api.window_root("ShopWindow", {"type": "ShopWindow", "panes": ["chestPane"], "_backBtn": "backBtn"},
                              [api.obj("Shade", [api.stretch(), api.image(color=[0.02, 0.05, 0.09, 0.9], raycast=True)]),
                               api.label("Title", "ui/shop", api.rect((0.5, 1), pivot=(0.5, 1), pos=(0, -20),
                                                                      size=(600, 70)), 48, api.CREAM, True),
                               pane,
                               api.button("Back", "backBtn", api.rect((0, 1), pivot=(0, 1), pos=(16, -16),
                                                                      size=(76, 76)), None, "icon_close")]))


def write_layouts(api):
    formation(api)
    shop(api)
    api.register(0, 300, "formation")
    api.register(0, 400, "shop")
