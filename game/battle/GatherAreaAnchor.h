// The formation tables: for every team size from 0 to 18, the standing point of each
// troop inside an area (area-local, origin at the area's corner) and which point is the
// commander's, for teams facing forward (+z), left (-x), right (+x) and back (-z).
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <utility>
#include <vector>

class GatherArea;

class GatherAreaAnchor {
public:
    static constexpr int kSizes = 19;  // team sizes 0 ... Constant::maxTeamTroop
    using Table = std::vector<std::vector<glm::vec3>>;

    // Builds the tables; once at start-up (the service hub), again is harmless.
    static void Setup();
    // The table of the area's facing for numberTroop (0 ... 18) troops, and the
    // commander's index in it. The points are shared: copy, never change.
    static std::pair<const std::vector<glm::vec3>*, int> GetTeamAnchors(
        const GatherArea& gatherArea, int numberTroop);
    static std::pair<const std::vector<glm::vec3>*, int> GetTeamAnchors(glm::vec3 arrow,
                                                                        int numberTroop);
    // The forward table turned about the area centre by the rotation that carries
    // originalDirection onto targetDirection.
    static Table CalculateOtherDirectionAnchor(glm::vec3 originalDirection,
                                               glm::vec3 targetDirection);

    static const Table& upAnchors() { return upAnchors_; }
    static const Table& leftAnchors() { return leftAnchors_; }
    static const Table& rightAnchors() { return rightAnchors_; }
    static const Table& downAnchors() { return downAnchors_; }
    static const std::array<int, kSizes>& commanderIndexs() { return commanderIndexs_; }

private:
    static inline Table upAnchors_;
    static inline Table leftAnchors_;
    static inline Table rightAnchors_;
    static inline Table downAnchors_;
    static inline std::array<int, kSizes> commanderIndexs_{};
};
