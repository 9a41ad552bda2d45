// The one DetourCrowd all NavMeshAgents walk in (navigation internals). Steps once per
// frame from World's Update phase on scaled delta time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class dtCrowd;
struct dtCrowdAgent;

namespace tw {

class NavMeshAgent;
class NavMeshData;

class NavCrowd {
public:
    static NavCrowd& Get();
    // Over twice the most troops alive at once in the largest battle with every wave sent
    // twice (231); the crowd steps through all its slots each frame.
    static constexpr int kMaxAgents = 512;

    // Advances every agent by the game seconds and writes their objects.
    void Update(float seconds);

    void Register(NavMeshAgent* agent);
    void Unregister(NavMeshAgent* agent);
    // Puts the agent into the crowd at the mesh point nearest to position (out of it when
    // there is none). Returns whether it is on the mesh now.
    bool Place(NavMeshAgent* agent, const float* position);
    void ApplyParams(NavMeshAgent* agent);

    void OnMeshChanging();
    void OnMeshChanged(NavMeshData* mesh);

    dtCrowd* crowd() const { return crowd_; }
    NavMeshData* mesh() const { return mesh_; }
    // Grows with every mesh change: what was worked out on an older mesh is stale.
    uint64_t meshGeneration() const { return meshGeneration_; }
    size_t agentCount() const { return agents_.size(); }

private:
    NavCrowd();
    void Remove(NavMeshAgent* agent);
    void WriteBack(NavMeshAgent* agent, float seconds);
    void ChooseSteeringWork();
    void RestSettledAgents();
    void Wake(NavMeshAgent* agent);
    // A still agent rests after this many steps in a row in which neither it moved nor
    // anything that moved came within its touching distance and kWakeMargin (metres).
    static constexpr int kRestAfterSteps = 3;
    static constexpr float kWakeMargin = 0.3f;
    // An agent's corridor is straightened on one crowd step in this many.
    static constexpr uint64_t kStraightenEvery = 4;

    dtCrowd* crowd_ = nullptr;
    NavMeshData* mesh_ = nullptr;
    uint64_t meshGeneration_ = 0;
    uint64_t steps_ = 0;
    std::vector<NavMeshAgent*> agents_;
    std::vector<dtCrowdAgent*> active_;  // the crowd's own order of its active agents
};

}  // namespace tw
