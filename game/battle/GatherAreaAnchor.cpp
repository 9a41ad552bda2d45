#include "battle/GatherAreaAnchor.h"

#include "battle/GatherArea.h"

void GatherAreaAnchor::Setup() {}
std::pair<const std::vector<glm::vec3>*, int> GatherAreaAnchor::GetTeamAnchors(const GatherArea& area,
                                                                               int n) {
    return GetTeamAnchors(area.arrow(), n);
}
std::pair<const std::vector<glm::vec3>*, int> GatherAreaAnchor::GetTeamAnchors(glm::vec3, int) {
    return {nullptr, 0};
}
GatherAreaAnchor::Table GatherAreaAnchor::CalculateOtherDirectionAnchor(glm::vec3, glm::vec3) {
    return {};
}
