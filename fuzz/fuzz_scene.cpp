// Scene files (*.scene.json), loaded as the game loads them: objects, components of the
// engine and of the game, references by id, nested templates from the shipped content,
// then activation (Awake, OnEnable). The input is the scene file itself.
#include "FuzzSupport.h"

#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const tw::AssetRef ref("fuzz/input.scene.json");
    fuzz::WriteFile(fuzz::TempDir() / ref.path, fuzz::Text(data, size));
    std::vector<tw::SerialError> errors;
    tw::SceneLoader::LoadScene(ref, &errors);
    // Everything the scene made, including templates it pulled in from the input.
    tw::World::Get().Clear();
    tw::Assets::ReleaseAll();
    return 0;
}
