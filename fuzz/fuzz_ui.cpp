// UI layouts (content/ui): templates of UI components, instantiated, then laid out the
// way drawing and pointer events ask for every rectangle. The input is the layout file.
#include "FuzzSupport.h"

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/UIRect.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    tw::Screen::SetCurrentSize(1280, 720);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const tw::AssetRef ref("fuzz/input.template.json");
    fuzz::WriteFile(fuzz::TempDir() / ref.path, fuzz::Text(data, size));
    std::vector<tw::SerialError> errors;
    if (auto tmpl = tw::Assets::LoadTemplate(ref, &errors)) {
        tw::Instantiate(*tmpl);
        std::vector<tw::UIRect*> rects;
        tw::World::Get().FindObjectsOfType(rects, true);
        for (tw::UIRect* r : rects) (void)r->screenRect();
    }
    tw::World::Get().Clear();
    tw::Assets::ReleaseAll();
    return 0;
}
