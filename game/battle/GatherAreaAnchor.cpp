/*
 * Supplies the standing points of a team of a given size, together with the index of the
 * commander's point. Setup writes the formations once for a team facing +z and rotates them about
 * the area's middle to get the other three directions. GetTeamAnchors picks a table by the area's
 * arrow and a slot by the number of troops, running Setup itself if the tables are not filled yet.
 * Points are local to the area, measured from its corner with the smallest x and z.
 */
#include "battle/GatherAreaAnchor.h"

#include "battle/GatherArea.h"
#include "engine/base/Log.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <initializer_list>

namespace {

// The four directions an area's arrow is matched against; the formations are authored for
// kForward.
constexpr glm::vec3 kForward{0.f, 0.f, 1.f};
constexpr glm::vec3 kLeft{-1.f, 0.f, 0.f};
constexpr glm::vec3 kRight{1.f, 0.f, 0.f};
constexpr glm::vec3 kBack{0.f, 0.f, -1.f};
// Formation points turn about the middle of the 5 x 5 area.
constexpr glm::vec3 kAreaCenter{2.5f, 0.f, 2.5f};

// Lets the tables below be written as ground pairs, with the height always 0.
struct XZ {
    float x, z;
};

std::vector<glm::vec3> Points(std::initializer_list<XZ> points) {
    std::vector<glm::vec3> out;
    out.reserve(points.size());
    for (const XZ& p : points) out.emplace_back(p.x, 0.f, p.z);
    return out;
}

// Accepts a difference shorter than 1e-5. The vectors are not normalised first, so an arrow must
// have unit length: (0, 0, 2) does not match kForward.
bool SameDirection(glm::vec3 a, glm::vec3 b) {
    glm::vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

// The shortest rotation carrying `from` onto `to`. For opposite directions the half turn
// is taken about an axis perpendicular to `from`, tried first against +z and then +x, so a
// forward-to-back turn goes about the vertical axis.
glm::quat FromToRotation(glm::vec3 from, glm::vec3 to) {
    // Both inputs must be non-zero, since a zero vector cannot be normalised.
    from = glm::normalize(from);
    to = glm::normalize(to);
    float cosTheta = glm::dot(from, to);
    // Parallel vectors have a zero cross product, and normalising that would give NaN, so equal
    // directions return the identity here and opposite ones are handled next.
    if (cosTheta >= 1.f - 1e-6f) return glm::quat(1.f, 0.f, 0.f, 0.f);
    if (cosTheta < -1.f + 1e-6f) {
        glm::vec3 axis = glm::cross(glm::vec3(0.f, 0.f, 1.f), from);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(glm::vec3(1.f, 0.f, 0.f), from);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    // With both extremes gone, the cross product is non-zero and the cosine lies strictly inside
    // acos's range. From +z to -x it gives an axis of -y and a quarter turn.
    glm::vec3 axis = glm::normalize(glm::cross(from, to));
    return glm::angleAxis(std::acos(cosTheta), axis);
}

// A static list gives GetTeamAnchors something to point at for an invalid size, so its callers
// never receive a null pointer.
const std::vector<glm::vec3>& EmptyPoints() {
    static const std::vector<glm::vec3> empty;
    return empty;
}

}  // namespace

void GatherAreaAnchor::Setup() {
    // Slot n holds exactly n points, from the empty slot 0 up to 18, so the slot number is the
    // team size. Within a slot the rows run from the front (largest z) to the back, and each row
    // from small x to large. Inserting or reordering points shifts the positions that
    // commanderIndexs_ refers to.
    upAnchors_ = {
        {},
        Points({{2.5f, 2.5f}}),
        Points({{1.6f, 4}, {2.5f, 2.5f}}),
        Points({{1.6f, 4}, {3.4f, 4}, {2.5f, 2.5f}}),
        Points({{1.6f, 4}, {3.4f, 4}, {1, 2.5f}, {2.5f, 2.5f}}),
        Points({{1.6f, 4}, {3.4f, 4}, {1, 2.5f}, {2.5f, 2.5f}, {4, 2.5f}}),
        Points({{1.6f, 4}, {3.4f, 4}, {1, 2.5f}, {2.5f, 2.5f}, {4, 2.5f}, {1.6f, 1}}),
        Points({{1.6f, 4}, {3.4f, 4}, {1, 2.5f}, {2.5f, 2.5f}, {4, 2.5f}, {1.6f, 1}, {3.4f, 1}}),
        Points(
            {{1, 4}, {2.5f, 4}, {4, 4}, {1, 2.5f}, {2.5f, 2.5f}, {4, 2.5f}, {1.6f, 1}, {3.4f, 1}}),
        Points({{1, 4},
                {2.5f, 4},
                {4, 4},
                {1, 2.5f},
                {2.5f, 2.5f},
                {4, 2.5f},
                {1, 1},
                {2.5f, 1},
                {4, 1}}),
        Points({{0.7f, 4},
                {1.9f, 4},
                {3.1f, 4},
                {4.3f, 4},
                {0.7f, 2.5f},
                {1.9f, 2.5f},
                {3.1f, 2.5f},
                {4.3f, 2.5f},
                {1.6f, 1},
                {3.4f, 1}}),
        Points({{0.7f, 4},
                {1.9f, 4},
                {3.1f, 4},
                {4.3f, 4},
                {0.7f, 2.5f},
                {1.9f, 2.5f},
                {3.1f, 2.5f},
                {4.3f, 2.5f},
                {1, 1},
                {2.5f, 1},
                {4, 1}}),
        Points({{0.7f, 4},
                {1.9f, 4},
                {3.1f, 4},
                {4.3f, 4},
                {0.7f, 2.5f},
                {1.9f, 2.5f},
                {3.1f, 2.5f},
                {4.3f, 2.5f},
                {0.7f, 1},
                {1.9f, 1},
                {3.1f, 1},
                {4.3f, 1}}),
        Points({{0.7f, 4.3f},
                {1.9f, 4.3f},
                {3.1f, 4.3f},
                {4.3f, 4.3f},
                {0.7f, 3.1f},
                {1.9f, 3.1f},
                {3.1f, 3.1f},
                {4.3f, 3.1f},
                {1, 1.9f},
                {2.5f, 1.9f},
                {4, 1.9f},
                {1.5f, 0.7f},
                {3.5f, 0.7f}}),
        Points({{0.7f, 4.3f},
                {1.9f, 4.3f},
                {3.1f, 4.3f},
                {4.3f, 4.3f},
                {0.7f, 3.1f},
                {1.9f, 3.1f},
                {3.1f, 3.1f},
                {4.3f, 3.1f},
                {0.7f, 1.9f},
                {1.9f, 1.9f},
                {3.1f, 1.9f},
                {4.3f, 1.9f},
                {1.5f, 0.7f},
                {3.5f, 0.7f}}),
        Points({{0.7f, 4.3f},
                {1.9f, 4.3f},
                {3.1f, 4.3f},
                {4.3f, 4.3f},
                {0.7f, 3.1f},
                {1.9f, 3.1f},
                {3.1f, 3.1f},
                {4.3f, 3.1f},
                {0.7f, 1.9f},
                {1.9f, 1.9f},
                {3.1f, 1.9f},
                {4.3f, 1.9f},
                {1, 0.7f},
                {2.5f, 0.7f},
                {4, 0.7f}}),
        Points({{0.7f, 4.3f},
                {1.9f, 4.3f},
                {3.1f, 4.3f},
                {4.3f, 4.3f},
                {0.7f, 3.1f},
                {1.9f, 3.1f},
                {3.1f, 3.1f},
                {4.3f, 3.1f},
                {0.7f, 1.9f},
                {1.9f, 1.9f},
                {3.1f, 1.9f},
                {4.3f, 1.9f},
                {0.7f, 0.7f},
                {1.9f, 0.7f},
                {3.1f, 0.7f},
                {4.3f, 0.7f}}),
        Points({{0.7f, 4.5f},
                {1.9f, 4.5f},
                {3.1f, 4.5f},
                {4.3f, 4.5f},
                {0.7f, 3.5f},
                {1.9f, 3.5f},
                {3.1f, 3.5f},
                {4.3f, 3.5f},
                {0.7f, 2.5f},
                {1.9f, 2.5f},
                {3.1f, 2.5f},
                {4.3f, 2.5f},
                {0.7f, 1.5f},
                {1.9f, 1.5f},
                {3.1f, 1.5f},
                {4.3f, 1.5f},
                {1.9f, 0.5f}}),
        Points({{0.7f, 4.5f},
                {1.9f, 4.5f},
                {3.1f, 4.5f},
                {4.3f, 4.5f},
                {0.7f, 3.5f},
                {1.9f, 3.5f},
                {3.1f, 3.5f},
                {4.3f, 3.5f},
                {0.7f, 2.5f},
                {1.9f, 2.5f},
                {3.1f, 2.5f},
                {4.3f, 2.5f},
                {0.7f, 1.5f},
                {1.9f, 1.5f},
                {3.1f, 1.5f},
                {4.3f, 1.5f},
                {1.9f, 0.5f},
                {3.1f, 0.5f}}),
    };
    // One entry per slot above. For 1 to 9 troops it picks the point at the exact middle: size 5
    // gives index 3, which is (2.5, 2.5). Larger formations pick a point near the middle, such as
    // index 6 at (3.1, 2.5) for 10 troops. The 0 for an empty team refers to no point.
    commanderIndexs_ = {0, 0, 1, 2, 3, 3, 3, 3, 4, 4, 6, 6, 6, 9, 10, 10, 10, 10, 10};
    // The turned tables are derived from upAnchors_, so it must be filled first. Turning keeps the
    // order of the points, which is why one commander index list serves all four directions.
    leftAnchors_ = CalculateOtherDirectionAnchor(kForward, kLeft);
    rightAnchors_ = CalculateOtherDirectionAnchor(kForward, kRight);
    downAnchors_ = CalculateOtherDirectionAnchor(kForward, kBack);
}

std::pair<const std::vector<glm::vec3>*, int> GatherAreaAnchor::GetTeamAnchors(
    const GatherArea& area, int n) {
    // The formation faces the way the area's arrow points, whatever direction the team came from.
    return GetTeamAnchors(area.arrow(), n);
}

std::pair<const std::vector<glm::vec3>*, int> GatherAreaAnchor::GetTeamAnchors(glm::vec3 arrow,
                                                                               int numberTroop) {
    // A team asking before the service hub's set-up still gets its formation.
    if (upAnchors_.size() != kSizes) Setup();
    // Checked before the cast to size_t below, where a negative count would turn into a huge
    // index.
    if (numberTroop < 0 || numberTroop >= kSizes) {
        tw::LogError("GetTeamAnchors: a team of {0} troops has no formation (0 to {1})",
                     numberTroop, kSizes - 1);
        // The index 0 comes with an empty list here, as it does for a team of 0, so callers must
        // check the list before using the index.
        return {&EmptyPoints(), 0};
    }
    // Facing back is the default: an arrow that matches none of the three tests, a diagonal one
    // included, gets the down formation.
    const Table* table = &downAnchors_;
    if (SameDirection(arrow, kForward))
        table = &upAnchors_;
    else if (SameDirection(arrow, kLeft))
        table = &leftAnchors_;
    else if (SameDirection(arrow, kRight))
        table = &rightAnchors_;
    size_t i = static_cast<size_t>(numberTroop);
    // The pointer leads into this object's own table, so it must not be used after the object is
    // gone or kept across another Setup.
    return {&(*table)[i], commanderIndexs_[i]};
}

GatherAreaAnchor::Table GatherAreaAnchor::CalculateOtherDirectionAnchor(glm::vec3 originalDirection,
                                                                        glm::vec3 targetDirection) {
    // One rotation serves the whole table, since each formation turns by the same angle.
    glm::quat turn = FromToRotation(originalDirection, targetDirection);
    Table turned;
    turned.reserve(upAnchors_.size());
    for (const std::vector<glm::vec3>& points : upAnchors_) {
        std::vector<glm::vec3>& out = turned.emplace_back();
        out.reserve(points.size());
        // Shifting to the middle and back keeps the formation inside the area. For kLeft, (1.6, 4)
        // becomes (-0.9, 1.5) from the middle, turns to (-1.5, -0.9) and lands on (1, 1.6), so the
        // front row now stands on the small-x side.
        for (const glm::vec3& p : points) out.push_back(turn * (p - kAreaCenter) + kAreaCenter);
    }
    return turned;
}
