/*
 * Clears a holder's children around a kept sample and measures the screen offset between two world
 * points.
 */
#include "ui/framework/UIUtil.h"

#include "engine/render/Camera.h"

namespace Orvel::Util {

void UIUtil::ClearExcept(tw::Transform& holder, tw::Transform& keep) {
    // Collected first, so destroying objects cannot disturb the child list while it is walked.
    std::vector<tw::GameObject*> children;
    for (tw::Transform* child : holder.children())
        if (child != &keep) children.push_back(&child->gameObject());
    for (tw::GameObject* child : children) tw::GameObject::Destroy(child);
}

glm::vec2 UIUtil::ScreenDistance(const tw::Camera& camera, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 sa = camera.WorldToScreenPoint(a);
    const glm::vec3 sb = camera.WorldToScreenPoint(b);
    return {sb.x - sa.x, sb.y - sa.y};
}

}  // namespace Orvel::Util
