// Model files (*.model.json): read, checked, then built into objects (bones, children,
// parts with their meshes and materials from the shipped content). The input is the file.
#include "FuzzSupport.h"

#include "engine/core/World.h"
#include "engine/render/Model.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw::Json json;
    if (!fuzz::ParseJson(data, size, json)) return 0;
    std::vector<tw::SerialError> errors;
    if (auto model = tw::Model::FromJson(json, "fuzz/input.model.json", &errors)) {
        tw::GameObject* holder = tw::World::Get().CreateObject("Holder");
        model->Build(holder->transform());
    }
    tw::World::Get().Clear();
    return 0;
}
