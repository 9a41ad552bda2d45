/*
 * Builds the tweens that move, scale and turn a Transform. Position and scale go through
 * ValueTween with getter and setter lambdas, while rotations, paths and jumps have their own cores
 * that read the start in CaptureStart and write the transform in ApplyProgress. The public
 * functions lead to Start, which sets duration and target and registers the core with
 * TweenManager. The cores hold a plain pointer to the transform, so they must be killed before it
 * goes away.
 */
#include "engine/tween/TransformTweens.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

// Holds orientations, not angles, so whole turns in the requested degrees are lost: 360 about one
// axis ends as 0 would.
class RotateTween : public detail::TweenCore {
public:
    Transform* t = nullptr;
    bool local = false;
    glm::quat from{1.f, 0.f, 0.f, 0.f};
    glm::quat to{1.f, 0.f, 0.f, 0.f};

protected:
    void CaptureStart() override { from = local ? t->localRotation() : t->rotation(); }
    void ApplyProgress(float p) override {
        // Normalized because rounding can leave the slerp result slightly off the unit length a
        // rotation needs.
        glm::quat q = glm::normalize(glm::slerp(from, to, p));
        if (local)
            t->SetLocalRotation(q);
        else
            t->SetRotation(q);
    }
};

// Interpolates the angles as plain numbers: from 0 to 720, p 0.5 gives 360, so the object makes
// two full turns.
class EulerTween : public detail::TweenCore {
public:
    Transform* t = nullptr;
    bool local = false;
    glm::vec3 from{0.f};
    glm::vec3 to{0.f};

protected:
    void CaptureStart() override { from = local ? t->localEulerAngles() : t->eulerAngles(); }
    void ApplyProgress(float p) override {
        glm::vec3 e = from + (to - from) * p;
        if (local)
            t->SetLocalEulerAngles(e);
        else
            t->SetEulerAngles(e);
    }
};

// CaptureStart turns the points into samples with running distances, and ApplyProgress looks up a
// distance among them. That keeps the speed even however unevenly the samples are spaced.
class PathTween : public detail::TweenCore {
public:
    Transform* t = nullptr;
    std::vector<glm::vec3> waypoints;
    PathType type = PathType::Linear;
    bool orient = false;

protected:
    void CaptureStart() override {
        std::vector<glm::vec3> pts;
        pts.reserve(waypoints.size() + 1);
        pts.push_back(t->position());
        for (const glm::vec3& p : waypoints) pts.push_back(p);
        samples_.clear();
        // The start plus one waypoint can only make a straight line, so no curve is sampled.
        if (type == PathType::Linear || pts.size() < 3) {
            samples_ = pts;
        } else {
            // Samples per span between points: the start and three waypoints make 3 spans, so 3 *
            // 16 + 1 = 49 samples.
            constexpr int kPerSegment = 16;
            const size_t n = pts.size();
            samples_.push_back(pts[0]);
            for (size_t i = 0; i + 1 < n; ++i) {
                // End points are mirrored so the curve starts and ends on its line.
                glm::vec3 p1 = pts[i], p2 = pts[i + 1];
                glm::vec3 p0 = i > 0 ? pts[i - 1] : p1 + (p1 - p2);
                glm::vec3 p3 = i + 2 < n ? pts[i + 2] : p2 + (p2 - p1);
                // k starts at 1 because the span's first point is already in the list as the
                // sample before it.
                for (int k = 1; k <= kPerSegment; ++k) {
                    float s = static_cast<float>(k) / kPerSegment;
                    float s2 = s * s, s3 = s2 * s;
                    // Catmull-Rom formula; at s = 1 the other terms cancel and leave p2, so the
                    // curve passes through each point.
                    samples_.push_back(0.5f * (2.f * p1 + (-p0 + p2) * s +
                                               (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * s2 +
                                               (-p0 + 3.f * p1 - 3.f * p2 + p3) * s3));
                }
            }
        }
        lengths_.assign(samples_.size(), 0.f);
        for (size_t i = 1; i < samples_.size(); ++i)
            lengths_[i] = lengths_[i - 1] + glm::length(samples_[i] - samples_[i - 1]);
    }
    void ApplyProgress(float p) override {
        if (samples_.empty()) return;
        // Without any length to travel there is no segment to look up, as when no waypoints were
        // given.
        if (samples_.size() == 1 || lengths_.back() <= 0.f) {
            t->SetPosition(samples_.back());
            return;
        }
        // Clamped, so Back and Elastic eases stop at the ends of the path instead of running past
        // them.
        float d = std::clamp(p, 0.f, 1.f) * lengths_.back();
        // With distances 0, 2, 6 and p 0.5, d is 3: the first larger entry is at index 2, and f
        // becomes (3 - 2) / 4 = 0.25.
        size_t k = static_cast<size_t>(std::upper_bound(lengths_.begin(), lengths_.end(), d) -
                                       lengths_.begin());
        // At p 1 upper_bound returns the end of the list; the clamp brings k back to the last
        // segment.
        k = std::clamp<size_t>(k, 1, samples_.size() - 1);
        float segLen = lengths_[k] - lengths_[k - 1];
        float f = segLen > 0.f ? (d - lengths_[k - 1]) / segLen : 1.f;
        glm::vec3 a = samples_[k - 1], b = samples_[k];
        t->SetPosition(a + (b - a) * f);
        if (orient) {
            glm::vec3 dir = b - a;
            // A segment of almost no length has no usable direction, so the rotation is left as it
            // was.
            if (glm::dot(dir, dir) > 1e-12f) t->SetRotation(LookRotation(glm::normalize(dir)));
        }
    }

private:
    std::vector<glm::vec3> samples_;
    std::vector<float> lengths_;  // distance along the path at each sample
};

class JumpTween : public detail::TweenCore {
public:
    Transform* t = nullptr;
    glm::vec3 from{0.f};
    glm::vec3 to{0.f};
    float power = 1.f;
    int jumps = 1;

protected:
    void CaptureStart() override { from = t->position(); }
    void ApplyProgress(float p) override {
        glm::vec3 pos = from + (to - from) * p;
        // Hops use clamped progress although the straight move above may overshoot, so an
        // overshooting ease adds no extra hop.
        float hops = std::clamp(p, 0.f, 1.f) * static_cast<float>(jumps);
        float f = hops - std::floor(hops);
        if (hops >= static_cast<float>(jumps)) f = 0.f;
        // f * (1 - f) peaks at 0.25, so the factor 4 makes the top of a hop equal power. With 2
        // jumps, p 0.25 gives hops 0.5, the top of the first hop.
        pos.y += 4.f * power * f * (1.f - f);
        t->SetPosition(pos);
    }
};

template <typename Core>
Tween Start(std::shared_ptr<Core> core, Transform& t, float duration) {
    core->duration = duration;
    core->target = &t;
    // The manager gets its own shared_ptr, so the tween keeps running when the caller drops the
    // returned handle.
    TweenManager::Add(core);
    return Tween(std::move(core));
}

template <typename V>
Tween Value(Transform& t, std::function<V()> get, std::function<void(V)> set, V end,
            float duration) {
    auto core = std::make_shared<detail::ValueTween<V>>();
    core->getter = std::move(get);
    core->setter = std::move(set);
    core->to = end;
    return Start(std::move(core), t, duration);
}

}  // namespace

Tween DoMove(Transform& t, glm::vec3 end, float duration) {
    Transform* p = &t;
    return Value<glm::vec3>(
        t, [p] { return p->position(); }, [p](glm::vec3 v) { p->SetPosition(v); }, end, duration);
}

Tween DoLocalMove(Transform& t, glm::vec3 end, float duration) {
    Transform* p = &t;
    return Value<glm::vec3>(
        t, [p] { return p->localPosition(); }, [p](glm::vec3 v) { p->SetLocalPosition(v); }, end,
        duration);
}

Tween DoScale(Transform& t, glm::vec3 endLocalScale, float duration) {
    Transform* p = &t;
    return Value<glm::vec3>(
        t, [p] { return p->localScale(); }, [p](glm::vec3 v) { p->SetLocalScale(v); },
        endLocalScale, duration);
}

Tween DoScale(Transform& t, float endUniformScale, float duration) {
    return DoScale(t, glm::vec3(endUniformScale), duration);
}

static Tween Rotate(Transform& t, glm::vec3 endDegrees, float duration, RotateMode mode,
                    bool local) {
    // This mode keeps the raw degrees as the end value; the other converts them to an orientation
    // once, here.
    if (mode == RotateMode::FastBeyond360) {
        auto core = std::make_shared<EulerTween>();
        core->t = &t;
        core->local = local;
        core->to = endDegrees;
        return Start(std::move(core), t, duration);
    }
    auto core = std::make_shared<RotateTween>();
    core->t = &t;
    core->local = local;
    core->to = EulerDegrees(endDegrees);
    return Start(std::move(core), t, duration);
}

Tween DoRotate(Transform& t, glm::vec3 endDegrees, float duration, RotateMode mode) {
    return Rotate(t, endDegrees, duration, mode, false);
}

Tween DoLocalRotate(Transform& t, glm::vec3 endDegrees, float duration, RotateMode mode) {
    return Rotate(t, endDegrees, duration, mode, true);
}

Tween DoPath(Transform& t, std::vector<glm::vec3> points, float duration, PathType type,
             bool orientToPath) {
    auto core = std::make_shared<PathTween>();
    core->t = &t;
    core->waypoints = std::move(points);
    core->type = type;
    core->orient = orientToPath;
    return Start(std::move(core), t, duration);
}

Tween DoJump(Transform& t, glm::vec3 end, float jumpPower, int numJumps, float duration) {
    auto core = std::make_shared<JumpTween>();
    core->t = &t;
    core->to = end;
    core->power = jumpPower;
    // With 0 jumps, hops would stay 0 and the move would be flat.
    core->jumps = std::max(numJumps, 1);
    return Start(std::move(core), t, duration);
}

}  // namespace tw
