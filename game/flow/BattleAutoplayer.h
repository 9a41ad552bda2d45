// A simple player for headless battles (`--autoplay`): every half second of real time
// it looks at the battle and gives at most one order, as taps and command buttons
// through the same script commands `--script` plays, so every order takes the player's
// tap path. The orders, in this order of urgency:
//   - a team below half strength retreats into the free house nearest to it;
//   - a team whose class skill is ready casts it at the targetable area with most
//     raiders near it;
//   - a team whose item is ready uses it on the targetable area with most raiders (the
//     war horn: on the free house nearest to it);
//   - a team goes to the free area nearest to where the raiders are: their target house
//     while they are at it, else the ground they stand on, else where their boat will
//     land.
// A team walking into a house, or still coming out of one, gets no order.
// It reads the battle only through what the player can see and keeps no randomness of
// its own, so a seed gives the same battle and the same orders every time. It is a tool
// for soak runs, balance checks and benchmarks, not a good player.
#pragma once

#include "flow/BattleScript.h"

#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Battlefield;

class BattleAutoplayer {
public:
    // Real seconds between two looks at the battle.
    static constexpr double kDecisionPeriod = 0.5;
    // Frames between the select tap and the order, so the selection can be checked.
    static constexpr int kStepFrames = 2;
    // Horizontal distance (units) from an area's centre within which a raider counts as
    // standing at that area: one area's width.
    static constexpr float kRaiderReach = 5.f;
    // A team moves only when the new area is this much (units) nearer to the raiders than
    // the one it has: half an area, so it does not hop between two equal areas.
    static constexpr float kMinGain = 2.5f;
    // While the raiders are still at sea, teams keep this far (units) from where the boat
    // lands: a landing boat rams whoever stands in its way.
    static constexpr float kLandingClearance = 7.5f;
    // Horizontal distance (units) from their target house within which a crew ashore
    // counts as at the house (two areas' width); farther off, it is met where it stands.
    static constexpr float kAtHouseReach = 10.f;
    // Real seconds an area whose tap missed is left alone.
    static constexpr double kMissedRest = 10.0;

    // What the player can see of the battle, reduced to what the decisions need. Areas and
    // houses in island order, teams in deploy-slot order.
    struct View {
        struct Area {
            std::string name;
            glm::vec3 center{0.f};
            // Deploy slot of the team holding or walking to it, or -1.
            int heldBy = -1;
            // A tap on it missed lately (something stands in front of it from the camera).
            bool missed = false;
        };
        struct House {
            std::string name;
            glm::vec3 center{0.f};
            bool free = false;  // alive and taken by no team
        };
        enum class ItemUse { None, OnArea, OnHouse };
        struct Team {
            int slot = 0;
            int troops = 0;
            int fullTroops = 0;
            bool retreating = false;
            // Troops are still coming out of the house it recovered in: its count is short
            // of the reinforcements, and the ones still to come out go to the release's
            // area whatever the team is told.
            bool releasing = false;
            glm::vec3 centroid{0.f};
            // Index into areas of the area it holds or walks to, or -1.
            int area = -1;
            bool skillReady = false;
            std::vector<int> skillTargets;  // indices into areas
            ItemUse itemReady = ItemUse::None;
            std::vector<int> itemTargets;  // indices into areas (OnArea only)
        };
        std::vector<Area> areas;
        std::vector<House> houses;
        std::vector<Team> teams;
        // Positions of the living raiders on land.
        std::vector<glm::vec3> raiders;
        // Where the raiders are to be met, when any raider team lives.
        std::optional<glm::vec3> focus;
        // The focus is where a boat still at sea will land.
        bool focusIsLanding = false;
    };

    struct Order {
        ScriptCommand::Kind kind = ScriptCommand::Kind::Gather;
        int slot = 0;
        std::string target;  // area or house name

        bool operator==(const Order&) const = default;
    };

    // The battle as the player sees it now, but for the teams' skill targets.
    static View Look(Battlefield& battlefield);
    // Fills in the skill targets of the teams Decide would look at them for.
    static void LookForSkillTargets(View& view, Battlefield& battlefield);
    // The most urgent order, or none when nothing is worth doing.
    static std::optional<Order> Decide(const View& view);
    // A team to bring back at full strength, the most urgent order of all.
    static std::optional<Order> RecoverOrder(const View& view);
    // Raiders within kRaiderReach of the area's centre, heights ignored.
    static int RaidersAt(const View& view, const View::Area& area);

    // Called once a frame while the fight lasts, with the seconds since it started. Looks
    // at the battle when a decision is due, and runs the orders' taps through `input`;
    // `onRun` hears of every command, as for a script.
    void Update(double gameSeconds, double realSeconds, ScriptInput& input,
                const std::function<void(size_t, const ScriptCommand&)>& onRun);

    // Every command given so far, as a script would list them.
    const std::vector<ScriptCommand>& commands() const { return _script.commands(); }

private:
    enum class Step { Idle, Selecting, Ordering };

    void Think(Battlefield& battlefield, double realSeconds);
    // A team left selected (a tap that hit nothing): a tap on the sea ends the selection.
    void Deselect(Battlefield& battlefield, double realSeconds);

    // Marks the areas whose tap missed lately.
    void MarkMissed(View& view, double realSeconds) const;

    BattleScript _script;
    // Areas whose gather tap missed, and the real second until which they are left alone.
    std::vector<std::pair<std::string, double>> _missed;
    Step _step = Step::Idle;
    Order _order;
    int _framesLeft = 0;
    double _nextDecision = 0.0;
};
