// --demo nav: the physics and navigation test island in a window. Agents walk between
// random spots over the three terraces and their ramps, steering around each other and
// the box; one of them walks to the cliff, is knocked over the edge by an impulse (its
// agent off, its body dynamic), falls into the sea and comes back; an animated test rig
// on the middle terrace cycles through idle, run, attack, die and get up.
#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/AppOptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WindowApp.h"
#include "tests/engine/physics/TestIsland.h"

#include <random>

namespace {

using namespace tw;

// Builds a scene once, then lets per-frame components drive it. BuildScene gives the island's
// colliders something to draw, makes the navigation mesh current, and only then spawns the troops,
// because their start spots and goals are sampled from that mesh. From there each component's
// Update reads its own object's agent, body or animator and issues the next order. Start spots and
// goals share one fixed-seed generator, so the order of draws matters. The mesh is released after
// the window loop has returned.
std::shared_ptr<Material> Colored(float r, float g, float b, float a = 1.f) {
    auto m = std::make_shared<Material>(Color(r, g, b, a));
    if (a < 1.f) m->SetTransparent(true);
    return m;
}

// The visual is a child object, so its offset and scale shape only what is drawn and leave the
// owner's collider alone, while it still follows the owner's movement.
void AddVisual(GameObject& owner, PrimitiveType type, glm::vec3 offset, glm::vec3 scale,
               std::shared_ptr<Material> material) {
    GameObject* v = World::Get().CreateObject(owner.name() + "Visual", &owner.transform());
    v->transform().SetLocalPosition(offset);
    v->transform().SetLocalScale(scale);
    auto* r = v->AddComponent<MeshRenderer>();
    r->SetMesh(type);
    r->SetSharedMaterial(std::move(material));
}

// Draws a mesh collider's triangles with flat normals.
void AddMeshVisual(MeshCollider& c, std::shared_ptr<Material> material) {
    std::vector<Vertex> verts;
    std::vector<uint32_t> idx;
    // Vertices are not shared between triangles, since each needs its own flat normal: one
    // triangle yields 6 vertices and 6 indices. An incomplete triple at the end is skipped.
    for (size_t i = 0; i + 2 < c.indices().size(); i += 3) {
        glm::vec3 p[3];
        for (int k = 0; k < 3; ++k) p[k] = c.vertices()[static_cast<size_t>(c.indices()[i + k])];
        glm::vec3 n = glm::normalize(glm::cross(p[1] - p[0], p[2] - p[0]));
        // Both copies of the triangle get the upward normal, so the surface is lit as ground
        // whichever winding is shown.
        if (n.y < 0.f) n = -n;
        // Both windings, so the surface shows whichever way the renderer culls.
        for (int order : {0, 1}) {
            for (int k = 0; k < 3; ++k) {
                // Order 0 emits corners 0, 1, 2 and order 1 emits 2, 1, 0.
                const int j = order == 0 ? k : 2 - k;
                idx.push_back(static_cast<uint32_t>(verts.size()));
                verts.push_back({p[j] + glm::vec3(0, 0.02f, 0), n, {0, 0}});
            }
        }
    }
    // The renderer sits on the collider's own object because the vertices were copied in that
    // object's local space.
    auto* r = c.gameObject().AddComponent<MeshRenderer>();
    r->SetMesh(std::make_shared<Mesh>(c.gameObject().name(), std::move(verts), std::move(idx)));
    r->SetSharedMaterial(std::move(material));
}

std::mt19937 g_rng(17);

// Draws spots until one lies near the mesh. It needs a current mesh with ground in this range;
// otherwise the loop does not end.
glm::vec3 RandomGround() {
    std::uniform_real_distribution<float> x(-28.f, 28.f), z(-18.f, 18.f);
    for (;;) {
        NavMeshHit hit;
        if (NavMesh::SamplePosition({x(g_rng), 5.f, z(g_rng)}, 5.f, hit)) return hit.position;
    }
}

class Wanderer : public Component {
public:
    void Update() override {
        auto* agent = GetComponent<NavMeshAgent>();
        if (agent && agent->isOnNavMesh() && (!agent->hasPath() || agent->arrived()))
            agent->SetDestination(RandomGround());
    }
};

// Walks to the cliff edge, is pushed over it, and is put back once in the sea.
class CliffJumper : public Component {
public:
    // A three-phase cycle, one phase per call at most. The agent and the body are used without a
    // null check, so the object must have both, as MakeTroop ensures.
    void Update() override {
        auto* agent = GetComponent<NavMeshAgent>();
        auto* body = GetComponent<Rigidbody>();
        switch (phase_) {
            case Phase::Walk:
                if (!agent->hasPath()) agent->SetDestination({28.5f, testisland::kHighY, 5.f});
                if (agent->arrived()) {
                    // The agent goes off before the body turns dynamic, so that only physics moves
                    // the object during the fall.
                    agent->SetEnabled(false);
                    body->SetKinematic(false);
                    body->SetSleepThreshold(body->mass() * 0.125f);
                    // Must follow the switch to dynamic, as a kinematic body ignores forces. An
                    // impulse is divided by mass: a mass of 2 would gain 4.5 outward along x and 2
                    // upward.
                    body->AddForce({9.f, 4.f, 0.f}, ForceMode::Impulse);
                    phase_ = Phase::Fly;
                    Log("Knocked '{0}' off the cliff", gameObject().name());
                }
                break;
            case Phase::Fly:
                if (transform().position().y < testisland::kSeaLevel - 2.f) {
                    Log("'{0}' sank below the sea level", gameObject().name());
                    phase_ = Phase::Sunk;
                    sunkAt_ = Time::time();
                }
                break;
            case Phase::Sunk:
                if (Time::time() - sunkAt_ > 2.0) {
                    // Undoes the knock in reverse: physics lets go first, then the object is
                    // moved, and the agent comes on last so that it starts from the new spot. That
                    // spot is the one BuildScene spawns the jumper at.
                    body->SetKinematic(true);
                    transform().SetPositionAndRotation({20.f, testisland::kHighY, 5.f},
                                                       glm::quat(1, 0, 0, 0));
                    agent->SetEnabled(true);
                    phase_ = Phase::Walk;
                }
                break;
        }
    }

private:
    enum class Phase { Walk, Fly, Sunk };
    Phase phase_ = Phase::Walk;
    // Game time at which the Sunk phase began; it has no meaning in the other phases.
    double sunkAt_ = 0.0;
};

class RigCycler : public Component {
public:
    // Since next_ starts at 0, the first state plays at once. Each state is held 1.6 s, except Run
    // (index 1) with 2.4 s, so a round takes about 8.8 s. The counter moves on last, so the name
    // and the hold time belong to the same state.
    void Update() override {
        auto* a = GetComponent<Animator>();
        if (!a || Time::time() < next_) return;
        static const char* const kStates[] = {"Idle", "Run", "Attack", "Die", "GetUp"};
        a->CrossFade(Animator::StringToHash(kStates[i_ % 5]), 0.15f);
        next_ = Time::time() + (i_ % 5 == 1 ? 2.4 : 1.6);
        ++i_;
    }

private:
    int i_ = 0;
    double next_ = 0.0;
};

// The position is the ground point under the feet: collider and capsule are both centred 1 above
// it. The body starts kinematic because the agent does the moving; frozen rotation keeps the troop
// upright once it turns dynamic.
GameObject* MakeTroop(const char* name, glm::vec3 pos, std::shared_ptr<Material> look) {
    GameObject* go = World::Get().CreateObject(name);
    go->SetLayer(testisland::kAttacker);
    go->transform().SetPosition(pos);
    go->AddComponent<CapsuleCollider>()->SetCenter({0, 1, 0});
    auto* body = go->AddComponent<Rigidbody>();
    body->SetKinematic(true);
    body->SetFreezeRotation(true);
    go->AddComponent<NavMeshAgent>();
    AddVisual(*go, PrimitiveType::Capsule, {0, 1, 0}, {1, 1, 1}, std::move(look));
    // A small dark box on the +z side shows which way the troop faces.
    AddVisual(*go, PrimitiveType::Box, {0, 1.5f, 0.45f}, {0.3f, 0.2f, 0.3f},
              Colored(0.1f, 0.1f, 0.1f));
    return go;
}

void BuildScene() {
    World& w = World::Get();
    w.SetActiveScene(w.CreateScene("NavDemo"));
    testisland::Build();

    auto ground = Colored(0.45f, 0.62f, 0.32f), rock = Colored(0.5f, 0.48f, 0.45f),
         sand = Colored(0.86f, 0.78f, 0.55f), sea = Colored(0.15f, 0.4f, 0.75f, 0.6f);
    std::vector<Collider*> all;
    // The colliders are collected first, so the visuals are not created while the world is being
    // searched.
    w.FindObjectsOfType<Collider>(all);
    for (Collider* c : all) {
        const std::string& n = c->gameObject().name();
        if (auto* box = dynamic_cast<BoxCollider*>(c)) {
            if (n == "Sea") {
                AddVisual(c->gameObject(), PrimitiveType::Plane, {0, 5.f, 0}, {200, 1, 200}, sea);
            } else if (n != "SeaBed") {
                // The collider's size serves directly as the scale of the box primitive, centred
                // on the object.
                AddVisual(c->gameObject(), PrimitiveType::Box, {0, 0, 0}, box->size(),
                          n == "Obstacle" ? rock : ground);
            }
        } else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
            AddMeshVisual(*mesh, n == "Beach" ? sand : ground);
        }
    }

    bool cached = false;
    // Stop here without a mesh, as RandomGround below would never return.
    if (!NavMesh::BuildFromScene({}, "", &cached)) return;
    Log("Navigation mesh: {0} polygons ({1})", NavMesh::current()->polygonCount(),
        cached ? "from the cache" : "built");

    for (int i = 0; i < 40; ++i) {
        // Five shades repeat over the walkers: i = 7 gives 2 / 5 = 0.4, so green is 0.3 + 0.5 *
        // 0.4 = 0.5.
        const float hue = static_cast<float>(i % 5) / 5.f;
        MakeTroop("Walker", RandomGround(), Colored(0.8f, 0.3f + 0.5f * hue, 0.2f))
            ->AddComponent<Wanderer>();
    }
    MakeTroop("Jumper", {20.f, testisland::kHighY, 5.f}, Colored(0.9f, 0.1f, 0.6f))
        ->AddComponent<CliffJumper>();

    // The animated rig: rigid parts on its bones.
    GameObject* rig = w.CreateObject("Rig");
    rig->transform().SetPosition({8.f, testisland::kMidY, 12.f});
    rig->transform().SetRotation(glm::angleAxis(glm::radians(200.f), glm::vec3(0, 1, 0)));
    rig->transform().SetLocalScale(glm::vec3(2.5f));  // large enough to read from the battle view
    auto* animator = rig->AddComponent<Animator>();
    if (animator->LoadController(AssetRef("test/rig/test_rig.controller.json"))) {
        auto skin = Colored(0.95f, 0.8f, 0.6f), cloth = Colored(0.2f, 0.35f, 0.8f);
        // Offsets are relative to the bone. Limb boxes hang from their joint: an upper arm 0.28
        // long is centred at -0.14, so its top is at 0.
        struct Part {
            HumanBone bone;
            glm::vec3 offset, size;
            bool skin;
        };
        const Part parts[] = {
            {HumanBone::Hips, {0, 0, 0}, {0.35f, 0.2f, 0.2f}, false},
            {HumanBone::Chest, {0, 0.12f, 0}, {0.4f, 0.35f, 0.22f}, false},
            {HumanBone::Head, {0, 0.12f, 0}, {0.22f, 0.25f, 0.22f}, true},
            {HumanBone::LeftUpperArm, {0, -0.14f, 0}, {0.1f, 0.28f, 0.1f}, false},
            {HumanBone::LeftLowerArm, {0, -0.12f, 0}, {0.09f, 0.25f, 0.09f}, true},
            {HumanBone::RightUpperArm, {0, -0.14f, 0}, {0.1f, 0.28f, 0.1f}, false},
            {HumanBone::RightLowerArm, {0, -0.12f, 0}, {0.09f, 0.25f, 0.09f}, true},
            {HumanBone::LeftUpperLeg, {0, -0.22f, 0}, {0.14f, 0.45f, 0.14f}, false},
            {HumanBone::LeftLowerLeg, {0, -0.22f, 0}, {0.12f, 0.45f, 0.12f}, false},
            {HumanBone::RightUpperLeg, {0, -0.22f, 0}, {0.14f, 0.45f, 0.14f}, false},
            {HumanBone::RightLowerLeg, {0, -0.22f, 0}, {0.12f, 0.45f, 0.12f}, false},
        };
        // Each box is a child of its bone, so the animation carries it without skinning. Bones the
        // rig lacks are skipped.
        for (const Part& p : parts)
            if (Transform* bone = animator->GetBoneTransform(p.bone))
                AddVisual(bone->gameObject(), PrimitiveType::Box, p.offset, p.size,
                          p.skin ? skin : cloth);
        rig->AddComponent<RigCycler>();
    }

    GameObject* camObj = w.CreateObject("Camera");
    auto* cam = camObj->AddComponent<Camera>();
    cam->SetProjection(CameraProjection::Orthographic);
    cam->SetOrthographicSize(24.f);
    cam->SetClipPlanes(0.1f, 300.f);
    cam->SetBackgroundColor(Color(0.55f, 0.75f, 0.9f));
    cam->SetMain(true);
    const glm::quat view = EulerDegrees({38.f, -30.f, 0.f});
    // Backs the camera 80 units away from the point (-8, 0, 0) along its own view direction, which
    // keeps that point in the centre. With an orthographic camera the distance does not change the
    // size; it only has to keep the island between the clip planes.
    camObj->transform().SetPositionAndRotation(
        glm::vec3(-8.f, 0.f, 0.f) - view * glm::vec3(0, 0, 80.f), view);
    GameObject* sun = w.CreateObject("Sun");
    sun->AddComponent<DirectionalLight>();
    sun->transform().SetRotation(EulerDegrees({50.f, 30.f, 0.f}));
}

int RunNavDemo(const AppOptions& options) {
    int rc = WindowApp::Run(options, BuildScene);
    NavMesh::ReleaseCurrent();
    return rc;
}

}  // namespace

TW_DEMO("nav", RunNavDemo)
