// Animation clips (*.clip.json): read and checked, then every track sampled across the
// clip as an animator samples it. The input is the file.
#include "FuzzSupport.h"

#include "engine/anim/AnimationClip.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw::Json json;
    if (!fuzz::ParseJson(data, size, json)) return 0;
    std::vector<tw::SerialError> errors;
    auto clip = tw::AnimationClip::FromJson(json, "fuzz/input.clip.json", &errors);
    if (!clip) return 0;
    constexpr int kSamples = 8;
    for (size_t t = 0; t < clip->tracks().size(); ++t)
        for (int i = 0; i <= kSamples; ++i) {
            float time = clip->length() * static_cast<float>(i) / kSamples;
            glm::quat q;
            glm::vec3 p;
            (void)clip->SampleRotation(t, time, q);
            (void)clip->SamplePosition(t, time, p);
        }
    return 0;
}
