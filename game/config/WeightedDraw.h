// The weighted draw: an index chosen with probability proportional to its weight.
#pragma once

#include <span>

// The walk itself, for a given r in [0, sum of weights]: the first i with r <= weight[i]
// after subtracting the weights before it. Ties go to the earlier entry. When rounding
// leaves the walk without a result it logs "Can't find random element in this list" and
// returns 0.
int PickWeightedIndex(std::span<const float> weights, float r);

// Draws r uniformly between 0 and the sum of the weights and walks as above.
int RandomElementWithWeight(std::span<const float> weights);
