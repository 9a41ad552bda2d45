// An archer defender: shoots arrows at its target instead of striking it, and as its
// class skill looses a volley of arrows over a target area together with its team.
#pragma once

#include "troops/Defender.h"

#include "troops/fsm/StateToken.h"

#include <glm/glm.hpp>

class DefenderArcherSEC;

class DefenderArcher : public Defender {
public:
    // The line one archer's volley walks along, from the edge facing the shooters to the
    // far edge of a width x length rectangle centred on the area's centre. The count
    // archers share out the width by index, archer 0 on one long edge.
    struct ShootLine {
        glm::vec3 start{0.f};
        glm::vec3 end{0.f};
    };
    static ShootLine CalculateSkillShootParams(glm::vec3 source, glm::vec3 areaCenter, int index,
                                               int count, float shootWidth, float shootLenght);
    // Where arrow number shot (0-based) of a volley of numberArrow lands on its line.
    static glm::vec3 VolleyPoint(const ShootLine& line, int shot, int numberArrow);

    // param: the target area, this troop's anchor offset, the team's largest-group centre
    // (where the volley comes from).
    void StartCastSkill(const SkillParams& param) override;

    // The skill clip's events: one arrow per middle event, the end once all are shot.
    void OnSkillMid();
    void OnSkillEnd();

    int skillArrowShooted() const { return _skillArrowShooted; }
    glm::vec3 skillShootStart() const { return _skillShootStart; }
    glm::vec3 skillShootEnd() const { return _skillShootEnd; }

    // Aimed arrow at the target with the normal attack; ignored for a foreign key.
    void RequestPerformAttack(const Key& key, Troop* target) override;

private:
    bool InOwnSkill() const;
    void ShootVolleyArrow(glm::vec3 point, float shootHeight);

    int _skillArrowShooted = 0;
    glm::vec3 _skillShootStart{0.f};
    glm::vec3 _skillShootEnd{0.f};
    const DefenderArcherSEC* _skillConfig = nullptr;
    // The Skill entry of the running volley.
    Battle::TroopFSM::StateToken _skillToken;
};
