// Battle scripts (--script FILE): parsed and checked as the command line does, the names
// checked against an island's, then played to the end against a recording stand-in for
// the battlefield, a frame at a time. The input is the script file.
#include "FuzzSupport.h"

#include "flow/BattleScript.h"

#include <string>

namespace {

// Accepts every command; slot 3 is a team that has died, so selecting it fails.
class NullInput : public ScriptInput {
public:
    bool SelectSlot(int slot) override { return (selected = slot != 3); }
    void TapTarget(const std::string&) override {}
    void TapPoint(glm::vec3) override {}
    bool PressButton(ScriptCommand::Kind) override { return selected; }
    void SetDoubleSpeed(bool on) override { scale = on ? 2.0 : 1.0; }
    void SetPause(bool on) override { paused = on; }
    bool selected = false;
    bool paused = false;
    double scale = 1.0;
};

bool NameLike(const std::string& name, const char* prefix) {
    return name.starts_with(prefix) && name.size() <= 12;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto script = BattleScript::Parse(std::string(fuzz::Text(data, size)), "fuzz.json", error);
    if (!script) return 0;
    BattleScript::Names names{[](const std::string& n) { return NameLike(n, "Area-"); },
                              [](const std::string& n) { return NameLike(n, "House-"); }};
    if (!script->CheckNames(names, error)) return 0;
    NullInput input;
    double game = 0.0, real = 0.0;
    // A bounded battle: ten minutes of frames at 1/60 s, ending early once all has run.
    constexpr double kStep = 1.0 / 60.0;
    for (int frame = 0; frame < 36000 && !script->finished(); ++frame) {
        script->Update(game, real, input, [](size_t, const ScriptCommand&) {});
        real += kStep;
        if (!input.paused) game += kStep * input.scale;
    }
    return 0;
}
