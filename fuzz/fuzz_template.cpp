// Object templates (*.template.json): read, then built into the world as Instantiate
// builds them, with the engine's and the game's components and the shipped templates
// they nest. The input is the template file itself.
#include "FuzzSupport.h"

#include "engine/core/World.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const tw::AssetRef ref("fuzz/input.template.json");
    fuzz::WriteFile(fuzz::TempDir() / ref.path, fuzz::Text(data, size));
    std::vector<tw::SerialError> errors;
    if (auto tmpl = tw::Assets::LoadTemplate(ref, &errors)) tw::Instantiate(*tmpl);
    tw::World::Get().Clear();
    tw::Assets::ReleaseAll();
    return 0;
}
