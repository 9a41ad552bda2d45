/*
 * Picks an index by walking the weights and subtracting each from the draw until it fits: with
 * weights {1, 3}, a draw of 2.5 passes the first, leaving 1.5, and gives 1.
 */
#include "util/RandomUtil.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"

namespace Orvel::Util {

int RandomUtil::ElementForDraw(const std::vector<float>& weights, float r) {
    for (size_t i = 0; i < weights.size(); ++i) {
        if (r <= weights[i]) return static_cast<int>(i);
        r -= weights[i];
    }
    tw::LogError("Can't find random element in this list");
    return 0;
}

int RandomUtil::RandomElementWithWeight(const std::vector<float>& weights) {
    float total = 0.f;
    for (float w : weights) total += w;
    return ElementForDraw(weights, tw::Random::Range(0.f, total));
}

}  // namespace Orvel::Util
