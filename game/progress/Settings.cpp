/*
 * Loads, saves and applies the player's settings, stored as JSON in the data folder. Reading and
 * writing share Serialize, so both use the same fields and ranges. SettingsStore holds one copy
 * for the run: data() loads it on first use and hands out a reference that can be edited, and
 * Commit writes that copy and then applies it.
 */
#include "progress/Settings.h"

#include "flow/AudioService.h"
#include "flow/GameManager.h"
#include "flow/Wingman.h"
#include "ui/framework/UIFrame.h"
#include "ui/screens/UIManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/core/GameObject.h"
#include "engine/render/Window.h"
#include "engine/render/WindowApp.h"
#include "engine/ui/Canvas.h"

float Settings::ScaleOf(UIScaleStep step) {
    switch (step) {
        case UIScaleStep::Small:
            return 0.85f;
        case UIScaleStep::Normal:
            return 1.f;
        case UIScaleStep::Large:
            return 1.2f;
    }
    // Reached only by a value outside the three steps.
    return 1.f;
}

UIScaleStep Settings::NextStep(UIScaleStep step) {
    // Large is 2, so (2 + 1) % 3 gives 0, Small. A further step would need a larger divisor.
    return static_cast<UIScaleStep>((static_cast<int>(step) + 1) % 3);
}

void Settings::Serialize(tw::Archive& ar) {
    ar.Field("musicOn", musicOn);
    ar.Field("musicVolume", musicVolume, 0.f, 1.f);
    ar.Field("soundOn", soundOn);
    ar.Field("soundVolume", soundVolume, 0.f, 1.f);
    ar.Field("uiScale", uiScale);
    ar.Field("fullScreen", fullScreen);
}

std::filesystem::path Settings::PathIn(const std::filesystem::path& folder) {
    return folder / fileName;
}

std::string Settings::ToText() const {
    tw::Json root;
    // Serialize also serves reading and is not const, so this const method hands the archive a
    // copy.
    Settings copy = *this;
    tw::Archive ar = tw::Archive::Writer(root);
    ar.Value(copy);
    return root.dump(2) + "\n";
}

Settings Settings::Load(const std::filesystem::path& folder) {
    const std::filesystem::path path = PathIn(folder);
    if (!tw::Platform::FileExists(path)) return {};
    std::optional<std::string> text = tw::Platform::ReadAllText(path);
    if (!text) {
        tw::LogWarning("Settings: cannot read {0}; using the default settings", path.string());
        return {};
    }
    // With exceptions turned off by the last argument, malformed text yields a discarded value to
    // test for.
    tw::Json root = tw::Json::parse(*text, nullptr, false);
    if (root.is_discarded()) {
        tw::LogWarning("Settings: {0} is not JSON; using the default settings", path.string());
        return {};
    }
    Settings read;
    tw::Archive ar = tw::Archive::Reader(root, path.string());
    ar.Value(read);
    // One bad field rejects the whole file, so the caller never gets a mix of read and default
    // values.
    if (!ar.ok()) {
        tw::LogWarning("Settings: {0}; using the default settings", ar.errors().front().ToString());
        return {};
    }
    return read;
}

bool Settings::Save(const std::filesystem::path& folder) const {
    const std::filesystem::path path = PathIn(folder);
    if (tw::Platform::WriteFileDurably(path, ToText())) return true;
    tw::LogError("Settings: cannot write {0}", path.string());
    return false;
}

void SettingsStore::Setup() {
    _data = Settings::Load(tw::Platform::DataDir());
    _loaded = true;
    Apply();
}

// Loads if needed but does not apply; Setup and Commit do that.
Settings& SettingsStore::data() {
    if (!_loaded) {
        _data = Settings::Load(tw::Platform::DataDir());
        _loaded = true;
    }
    return _data;
}

void SettingsStore::Commit() {
    data().Save(tw::Platform::DataDir());
    // Runs even when the save failed, so the change still takes effect for this run.
    Apply();
}

void SettingsStore::Apply() {
    const Settings& s = data();
    GameManager* gm = GameManager::Ins();
    if (gm && gm->Wingman())
        if (AudioService* audio = gm->Wingman()->AudioService()) {
            audio->TurnMusicOnOff(s.musicOn);
            audio->TurnSoundOnOff(s.soundOn);
            if (audio->musicSource()) audio->musicSource()->SetVolume(s.musicVolume);
            if (audio->soundSource()) audio->soundSource()->SetVolume(s.soundVolume);
        }
    // A smaller reference resolution makes the interface larger: Large gives 1280x720 / 1.2, about
    // 1067x600.
    if (gm && gm->UIManager())
        if (Orvel::LumoUI::UIFrame* frame = gm->UIManager()->frame())
            if (auto* scaler = frame->gameObject().GetComponent<tw::CanvasScaler>())
                scaler->SetReferenceResolution(
                    glm::vec2(Settings::referenceWidth, Settings::referenceHeight) /
                    s.uiScaleFactor());
    // The window is switched only when its mode differs, so committing a volume change leaves it
    // alone.
    if (tw::Window* window = tw::WindowApp::window())
        if (window->fullscreen() != s.fullScreen) window->SetFullscreen(s.fullScreen);
}

// Edits not yet committed are lost; the file stays, and the next data() call reads it again.
void SettingsStore::Clear() {
    _loaded = false;
    _data = {};
}
