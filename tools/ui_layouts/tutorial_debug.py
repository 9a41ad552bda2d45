"""Layouts of the debug window with its cheat panel, the settings window and the tutorial
overlay; all three live in the overlay group."""

DEBUG_ID = 2900
TUTORIAL_ID = 2200
SETTINGS_ID = 2400

# Amounts the cheat buttons grant.
COIN_AMOUNT = 1000
GEM_AMOUNT = 100
CHEST_AMOUNT = 1


def text_button(api, name, oid, r, value, size=26):
    return api.button(name, oid, r, None, None,
                      [api.obj("Text", [api.stretch(6), api.text(size, 4, api.INK, True, value)])])


def drop_down(api, name, oid, y):
    """A list stepped through with two arrows; the label shows the selected name."""
    return api.obj(name, [api.rect((0, 1), pivot=(0, 1), pos=(30, y), size=(430, 64)),
                          {"type": "CheatDropDown", "_label": oid + "Label", "_prevBtn": oid + "Prev",
                           "_nextBtn": oid + "Next"},
                          api.image("panel", [0.2, 0.12, 0.06, 0.9], kind=1)],
                   [text_button(api, "Prev", oid + "Prev",
                                api.rect((0, 0.5), pivot=(0, 0.5), pos=(4, 0), size=(60, 56)), "<"),
                    api.obj("Label", [api.rect((0, 0), (1, 1), size=(-140, 0)),
                                      api.text(24, 4, api.CREAM, True)], oid=oid + "Label"),
                    text_button(api, "Next", oid + "Next",
                                api.rect((1, 0.5), pivot=(1, 0.5), pos=(-4, 0), size=(60, 56)), ">")],
                   oid=oid)


def debug(api):
    def action(name, oid, x, y, term, w=230):
        return api.button(name, oid, api.rect((0, 1), pivot=(0, 1), pos=(x, y), size=(w, 64)), term)

    panel = api.obj(
        "CheatPanel",
        [api.stretch(),
         {"type": "CheatPanel", "_chestDropDown": "chestList", "_itemDropDown": "itemList",
          "_commanderDropDown": "commanderList", "_coinBtn": "coinBtn", "_coinAmount": COIN_AMOUNT,
          "_gemBtn": "gemBtn", "_gemAmount": GEM_AMOUNT, "_chestBtn": "chestBtn",
          "_chestAmount": CHEST_AMOUNT, "_itemBtn": "itemBtn", "_commanderBtn": "commanderBtn",
          "_winBtn": "winBtn", "_loseBtn": "loseBtn", "_killBtn": "killBtn", "_closeBtn": "closeBtn"},
         api.image(color=api.SHADE, raycast=True)],
        [api.obj("Panel", [api.rect(size=(760, 560)), api.image("panel", kind=1)],
                 [api.label("Title", "cheat/title", api.rect((0.5, 1), pivot=(0.5, 1), pos=(0, -18),
                                                             size=(500, 56)), 40, api.CREAM, True),
                  api.button("Close", "closeBtn", api.rect((1, 1), pivot=(1, 1), pos=(-14, -14), size=(64, 64)),
                             None, "icon_close"),
                  api.button("Coin", "coinBtn", api.rect((0, 1), pivot=(0, 1), pos=(30, -90), size=(330, 64)),
                             None, None,
                             [api.obj("Icon", [api.rect((0, 0.5), pivot=(0, 0.5), pos=(14, 0), size=(44, 44)),
                                               api.image("coin")]),
                              api.obj("Text", [api.stretch(6), api.text(26, 4, api.INK, True, f"+{COIN_AMOUNT}")])]),
                  api.button("Gem", "gemBtn", api.rect((0, 1), pivot=(0, 1), pos=(400, -90), size=(330, 64)),
                             None, None,
                             [api.obj("Icon", [api.rect((0, 0.5), pivot=(0, 0.5), pos=(14, 0), size=(44, 44)),
                                               api.image("gem")]),
                              api.obj("Text", [api.stretch(6), api.text(26, 4, api.INK, True, f"+{GEM_AMOUNT}")])]),
                  drop_down(api, "Chests", "chestList", -170),
                  action("AddChest", "chestBtn", 500, -170, "cheat/add-chest"),
                  drop_down(api, "Items", "itemList", -250),
                  action("AddItem", "itemBtn", 500, -250, "cheat/add-item"),
                  drop_down(api, "Commanders", "commanderList", -330),
                  action("AddCommander", "commanderBtn", 500, -330, "cheat/add-commander"),
                  action("Win", "winBtn", 30, -440, "cheat/win"),
                  action("Lose", "loseBtn", 265, -440, "cheat/lose"),
                  action("Kill", "killBtn", 500, -440, "cheat/kill")])],
        oid="cheatPanel")
    api.write("ui/windows/debug.template.json",
              api.window_root("DebugWindow",
                              {"type": "DebugWindow", "_cheatBtn": "cheatBtn", "_cheatPanel": "cheatPanel",
                               "fpsTxt": "fpsTxt"},
                              [api.obj("Fps", [api.rect((0, 1), pivot=(0, 1), pos=(130, -16), size=(90, 44)),
                                               api.image("panel", [0, 0, 0, 0.55], kind=1)],
                                       [api.obj("Text", [api.stretch(4), api.text(26, 4, api.WHITE, True, "0")],
                                                oid="fpsTxt")]),
                               api.button("Cheat", "cheatBtn",
                                          api.rect((0, 1), pivot=(0, 1), pos=(230, -16), size=(130, 56)),
                                          "cheat/open"),
                               panel]))
    api.register(2, DEBUG_ID, "debug")


def settings(api):
    def row(name, y, term, kids):
        return api.obj(name, [api.rect((0.5, 1), pivot=(0.5, 1), pos=(0, y), size=(600, 70))],
                       [api.label("Label", term, api.rect((0, 0.5), pivot=(0, 0.5), size=(220, 60)), 30,
                                  api.CREAM, True, align=3)] + kids)

    def value_button(name, oid, txt_id, x, w=150):
        return api.button(name, oid, api.rect((0, 0.5), pivot=(0, 0.5), pos=(x, 0), size=(w, 64)), None, None,
                          [api.obj("Text", [api.stretch(6), api.text(26, 4, api.INK, True)], oid=txt_id)])

    def volume(prefix):
        return [value_button("OnOff", f"{prefix}Btn", f"{prefix}Txt", 230, 120),
                text_button(api, "Down", f"{prefix}DownBtn",
                            api.rect((0, 0.5), pivot=(0, 0.5), pos=(370, 0), size=(64, 64)), "-", 32),
                api.obj("Volume", [api.rect((0, 0.5), pivot=(0, 0.5), pos=(436, 0), size=(96, 60)),
                                   api.text(26, 4, api.CREAM, True, "100%")], oid=f"{prefix}VolumeTxt"),
                text_button(api, "Up", f"{prefix}UpBtn",
                            api.rect((0, 0.5), pivot=(0, 0.5), pos=(534, 0), size=(64, 64)), "+", 32)]

    api.write("ui/windows/settings.template.json",
              api.window_root("SettingsWindow",
                              {"type": "SettingsWindow",
                               "_musicBtn": "musicBtn", "_musicTxt": "musicTxt", "_musicDownBtn": "musicDownBtn",
                               "_musicUpBtn": "musicUpBtn", "_musicVolumeTxt": "musicVolumeTxt",
                               "_soundBtn": "soundBtn", "_soundTxt": "soundTxt", "_soundDownBtn": "soundDownBtn",
                               "_soundUpBtn": "soundUpBtn", "_soundVolumeTxt": "soundVolumeTxt",
                               "_scaleBtn": "scaleBtn", "_scaleTxt": "scaleTxt",
                               "_fullScreenBtn": "fullScreenBtn", "_fullScreenTxt": "fullScreenTxt",
                               "_closeBtn": "closeBtn"},
                              [api.obj("Shade", [api.stretch(), api.image(color=api.SHADE, raycast=True)]),
                               api.obj("Panel", [api.rect(size=(680, 520)), api.image("panel", kind=1)],
                                       [api.label("Title", "settings/title",
                                                  api.rect((0.5, 1), pivot=(0.5, 1), pos=(0, -20), size=(500, 60)),
                                                  44, api.CREAM, True),
                                        api.button("Close", "closeBtn",
                                                   api.rect((1, 1), pivot=(1, 1), pos=(-14, -14), size=(64, 64)),
                                                   None, "icon_close"),
                                        row("Music", -100, "settings/music", volume("music")),
                                        row("Sound", -190, "settings/sound", volume("sound")),
                                        row("Scale", -280, "settings/interface-scale",
                                            [value_button("Value", "scaleBtn", "scaleTxt", 230, 200)]),
                                        row("FullScreen", -370, "settings/full-screen",
                                            [value_button("Value", "fullScreenBtn", "fullScreenTxt", 230, 120)])])]))
    api.register(2, SETTINGS_ID, "settings")


def tutorial(api):
    dark = [0.0, 0.0, 0.0, 0.7]

    def pad(name, oid):
        return api.obj(name, [api.rect((0.5, 0.5), size=(10, 10)), api.image(color=dark, raycast=True)], oid=oid)

    full = api.obj("ModeFull", [api.stretch()],
                   [api.obj("Hole", [api.rect(size=(240, 240)), api.image("ring", [1, 0.9, 0.5, 0.9])], oid="hole"),
                    pad("PadLeft", "padLeft"), pad("PadRight", "padRight"),
                    pad("PadUp", "padUp"), pad("PadDown", "padDown")],
                   oid="modeFull", active=False)
    compact = api.obj("ModeCompact", [api.stretch()],
                      [api.obj("Hand", [api.rect(pos=(0, -40), size=(150, 150)),
                                        api.image("hand_slide", preserveAspect=True)], oid="hand")],
                      oid="modeCompact", active=False)
    message = api.obj("Message", [api.rect((0.5, 1), pivot=(0.5, 1), pos=(0, -110), size=(760, 120)),
                                  api.image("panel", [1, 1, 1, 0.96], kind=1)],
                      [api.obj("Text", [api.stretch(16), api.text(30, 4, api.CREAM, True)], oid="messageTxt")],
                      oid="message", active=False)
    blocker = api.obj("RaycastBlocker", [api.stretch(), api.image(color=[0, 0, 0, 0], raycast=True)],
                      oid="blocker", active=False)
    api.write("ui/windows/tutorial.template.json",
              api.window_root("TutorialWindow",
                              {"type": "TutorialWindow", "_raycastBlocker": "blocker", "_modeFull": "modeFull",
                               "_hole": "hole", "_padLeft": "padLeft", "_padRight": "padRight", "_padUp": "padUp",
                               "_padDown": "padDown", "_modeCompact": "modeCompact", "_hand": "hand",
                               "_message": "message", "_messageTxt": "messageTxt",
                               "_handSlideSprite": "hand_slide", "_handPinchSprite": "hand_pinch"},
                              [full, compact, message, blocker]))
    api.register(2, TUTORIAL_ID, "tutorial")


def write_layouts(api):
    debug(api)
    settings(api)
    tutorial(api)
