// Mesh files made by the tools (*.mesh.json): positions, normals, uvs and indices, read
// and checked, then flattened as low-poly drawing does. The input is the file.
#include "FuzzSupport.h"

#include "engine/render/Mesh.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw::Json json;
    if (!fuzz::ParseJson(data, size, json)) return 0;
    std::vector<tw::SerialError> errors;
    if (auto mesh = tw::Mesh::FromJson(json, "fuzz/input.mesh.json", &errors)) mesh->MakeFlat();
    return 0;
}
