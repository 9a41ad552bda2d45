/*
 * Fills two maps from the enum tables, group to types and type to state hash, then answers a group
 * by drawing one of its types and looking up the hash.
 */
#include "troops/AnimHashHolder.h"

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"

void AnimHashHolder::Setup() {
    tw::Log("Orvel build AnimHashHolder in complie time");
    animGroups.clear();
    anim2Hash.clear();
    for (AnimGroup group : EnumValues<AnimGroup>()) {
        switch (group) {
            case AnimGroup::Attack:
                animGroups[group] = {AnimType::Attack_1, AnimType::Attack_2};
                break;
            case AnimGroup::Skill:
                animGroups[group] = {AnimType::Skill_1, AnimType::Skill_2};
                break;
            // The cast needs an AnimType with the group's number: Stun is 5000 in both enums.
            default:
                // Every other group has the one type of its own name and number.
                animGroups[group] = {static_cast<AnimType>(static_cast<int32_t>(group))};
                break;
        }
    }
    for (AnimType type : EnumValues<AnimType>())
        anim2Hash[type] = tw::Animator::StringToHash(tw::EnumName(type));
}

std::pair<int, AnimType> AnimHashHolder::GetAnimHash(AnimGroup group) const {
    const std::vector<AnimType>& types = animGroups.at(group);
    // The index must stay below size(): Attack has two types, so it is 0 or 1.
    const AnimType type =
        types[static_cast<size_t>(tw::Random::Range(0, static_cast<int>(types.size())))];
    return {anim2Hash.at(type), type};
}
