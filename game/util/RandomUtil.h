// Random choices over the engine's global random source.
#pragma once

#include <vector>

namespace Orvel::Util {

class RandomUtil {
public:
    // An index drawn with probability proportional to its weight; 0 (logged) when the
    // draw falls past the end (rounding, or an empty list).
    static int RandomElementWithWeight(const std::vector<float>& weights);
    // The same walk for a given draw r in [0, sum of weights].
    static int ElementForDraw(const std::vector<float>& weights, float r);
};

}  // namespace Orvel::Util
