// Small UI helpers the screens share.
#pragma once

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <glm/glm.hpp>

#include <vector>

namespace tw {
class Camera;
}  // namespace tw

namespace Orvel::Util {

class UIUtil {
public:
    // Replaces every child of holder but the sample with quantity copies of the sample,
    // active, and returns their T components in spawn order; the sample is left inactive.
    template <typename T>
    static std::vector<T*> SpawnSample(tw::Transform& holder, tw::Transform& sample, int quantity) {
        ClearExcept(holder, sample);
        std::vector<T*> spawned;
        for (int i = 0; i < quantity; ++i) {
            tw::GameObject* copy = tw::Instantiate(sample.gameObject(), &holder);
            copy->transform().SetParent(&holder, false);
            copy->SetActive(true);
            spawned.push_back(copy->GetComponent<T>());
        }
        sample.gameObject().SetActive(false);
        return spawned;
    }

    // Screen pixels from a to b, signed.
    static glm::vec2 ScreenDistance(const tw::Camera& camera, glm::vec3 worldPosition0,
                                    glm::vec3 worldPosition1);

private:
    static void ClearExcept(tw::Transform& holder, tw::Transform& keep);
};

}  // namespace Orvel::Util
