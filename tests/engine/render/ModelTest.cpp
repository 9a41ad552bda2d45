/*
 * Exercises model descriptions from the JSON text to the object tree built in the world.
 * ModelRenderer::SetModel loads a description and builds bones and parts as transforms below its
 * game object; the tests then look these up by name and check parents, meshes, layers and
 * materials. World and the loaded models are shared by the whole process, so the fixture clears
 * them around the tests. Replaced copies go away at the end of a frame, which is why one test
 * steps the world before it counts children.
 */
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/ModelRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tw {
namespace {

// Starts every test with an empty world and leaves none of its objects behind. The world is
// cleared before the models are released, so the objects built from a model go first.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override { World::Get().Clear(); }
    void TearDown() override {
        World::Get().Clear();
        Model::ReleaseAll();
    }
};

// Walks the content folder, so a newly added model is covered without touching the test. Load can
// return a model and still fill the error list, so both are checked.
TEST_F(ModelTest, EveryShippedModelLoadsWithoutProblems) {
    int count = 0;
    for (auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(TW_CONTENT_DIR) / "models")) {
        std::string file = entry.path().filename().string();
        // Other files may sit in the same folder, such as meshes; the full suffix picks out only
        // model descriptions.
        if (!file.ends_with(".model.json")) continue;
        ++count;
        std::vector<SerialError> errors;
        auto model = Model::Load(AssetRef("models/" + file), &errors);
        EXPECT_TRUE(model) << file;
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        if (model) {
            EXPECT_FALSE(model->parts.empty()) << file;
        }
    }
    // Without a minimum, a folder with no matching files would run the loop zero times and pass.
    EXPECT_GE(count, 5);
}

TEST_F(ModelTest, TroopPartsHangFromTheirBones) {
    GameObject* go = World::Get().CreateObject("Troop");
    // Layer and position are set before the model is built. The head part must then report layer
    // 9, and its world x of 10 shows that the built tree hangs below this object.
    go->SetLayer(9);
    go->transform().SetPosition({10, 0, 0});
    auto* mr = go->AddComponent<ModelRenderer>();
    ASSERT_TRUE(mr->SetModel(AssetRef("models/troop.model.json")));
    ASSERT_NE(mr->root(), nullptr);
    Transform* head = mr->FindBone("head");
    Transform* spine = mr->FindBone("spine");
    ASSERT_TRUE(head && spine);
    EXPECT_EQ(head->parent(), spine);
    Transform* headPart = mr->FindChild("Head");
    ASSERT_NE(headPart, nullptr);
    // Bones and parts are looked up separately, "head" with FindBone and "Head" with FindChild.
    // The part must be a direct child of the bone, or moving the bone would not carry it.
    EXPECT_EQ(headPart->parent(), head);
    auto* renderer = headPart->gameObject().GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->mesh(), Mesh::GetPrimitive(PrimitiveType::Sphere));
    EXPECT_EQ(headPart->gameObject().layer(), 9);
    // Moving the bone carries the part: what an animator does.
    glm::vec3 before = headPart->position();
    // Only the bone's local position changes. World y of the part must rise by 1 while x stays at
    // 10, so the part's position follows its parent chain.
    head->SetLocalPosition(head->localPosition() + glm::vec3(0, 1, 0));
    EXPECT_NEAR(headPart->position().y - before.y, 1.f, 1e-5f);
    EXPECT_NEAR(headPart->position().x, 10.f, 1e-4f);
    // Parts of one colour share a material until one of them asks for its own.
    auto* body = mr->FindChild("Body")->gameObject().GetComponent<MeshRenderer>();
    std::vector<MeshRenderer*> all;
    mr->root()->GetComponentsInChildren(all);
    EXPECT_EQ(all.size(), 5u);
    GameObject* other = World::Get().CreateObject("Troop2");
    auto* mr2 = other->AddComponent<ModelRenderer>();
    ASSERT_TRUE(mr2->SetModel(AssetRef("models/troop.model.json")));
    auto* body2 = mr2->FindChild("Body")->gameObject().GetComponent<MeshRenderer>();
    // Two troops from one description start with the same material object, compared by pointer.
    EXPECT_EQ(body->sharedMaterial(), body2->sharedMaterial());
    // Calling material() gives body2 a copy of its own before the colour is set. Using
    // sharedMaterial() for the change would have turned the first troop green as well.
    body2->material()->SetColor(Color::Green());
    EXPECT_NE(body->sharedMaterial(), body2->sharedMaterial());
    EXPECT_NE(body->sharedMaterial()->color(), Color::Green());
}

TEST_F(ModelTest, HouseHasIntactAndRuinedBodiesAndCommanderAFlag) {
    GameObject* house = World::Get().CreateObject("House");
    auto* mr = house->AddComponent<ModelRenderer>();
    ASSERT_TRUE(mr->SetModel(AssetRef("models/house.model.json")));
    Transform* intact = mr->FindChild("BodyNormal");
    Transform* ruined = mr->FindChild("BodyDestroyed");
    ASSERT_TRUE(intact && ruined);
    // The intact body is tested through its whole parent chain, since it has to be visible. For
    // the ruined one the object's own flag is tested, which proves that it was switched off itself
    // and not hidden by a parent.
    EXPECT_TRUE(intact->gameObject().activeInHierarchy());
    EXPECT_FALSE(ruined->gameObject().activeSelf());
    EXPECT_GT(intact->childCount(), 0u);
    EXPECT_GT(ruined->childCount(), 0u);

    GameObject* cmd = World::Get().CreateObject("Commander");
    auto* cr = cmd->AddComponent<ModelRenderer>();
    ASSERT_TRUE(cr->SetModel(AssetRef("models/commander.model.json")));
    Transform* flag = cr->FindChild("Flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->parent(), cr->FindBone("spine"));
    // The flag is a group hanging from the spine bone, with two children below it, so switching or
    // moving that one transform affects both.
    EXPECT_EQ(flag->childCount(), 2u);
}

// The second SetModel must remove what the first one built. A single child named "arrow" shows
// both that the tree is gone and that the newer copy is the one that stayed.
TEST_F(ModelTest, ReplacingTheModelLeavesOneBuiltCopy) {
    GameObject* go = World::Get().CreateObject("Thing");
    auto* mr = go->AddComponent<ModelRenderer>();
    ASSERT_TRUE(mr->SetModel(AssetRef("models/tree.model.json")));
    ASSERT_TRUE(mr->SetModel(AssetRef("models/arrow.model.json")));
    World::Get().Frame(1.f / 60.f);  // destruction happens at the end of a frame
    ASSERT_EQ(go->transform().childCount(), 1u);
    EXPECT_EQ(go->transform().GetChild(0)->gameObject().name(), "arrow");
}

TEST_F(ModelTest, FaultsAreReportedWithTheirPath) {
    struct Case {
        const char* json;
        const char* path;
        const char* expect;
    };
    // A part needs exactly one of "primitive" and "mesh", so giving both and giving neither are
    // both reported on the part itself. A bone's parent must come earlier in the list: "b" exists
    // in its row, but after "a", and is refused. That order also rules out parent cycles.
    const Case cases[] = {
        {R"({"parts": [{"primitive": "box", "bone": "arm"}]})", "parts[0].bone",
         "referred to, but never defined"},
        {R"({"parts": [{"primitive": "box", "child": "Flag"}]})", "parts[0].child",
         "referred to, but never defined"},
        {R"({"parts": [{"primitive": "pyramid"}]})", "parts[0].primitive", "found \"pyramid\""},
        {R"({"parts": [{"primitive": "box", "mesh": "x.mesh.json"}]})", "parts[0]", "either"},
        {R"({"parts": [{}]})", "parts[0]", "either"},
        {R"({"parts": [{"mesh": "models/none.mesh.json"}]})", "parts[0].mesh", "not found"},
        {R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", "bones[0].parent",
         "not defined before"},
        {R"({"bones": [{"name": "a"}, {"name": "a"}]})", "bones[1].name", "defined twice"},
        {R"({"parts": [{"primitive": "box", "colour": [1, 0, 0]}]})", "parts[0].colour",
         "unknown field"},
        {R"({"parts": [{"primitive": "box", "scale": [1, 2]}]})", "parts[0].scale", ""},
    };
    for (const Case& c : cases) {
        std::vector<SerialError> errors;
        EXPECT_FALSE(Model::FromJson(Json::parse(c.json), "models/bad.model.json", &errors))
            << c.json;
        // Further errors may follow, so only the first is compared; the assertion keeps errors[0]
        // from being read on an empty list.
        ASSERT_FALSE(errors.empty()) << c.json;
        EXPECT_EQ(errors[0].file, "models/bad.model.json");
        EXPECT_EQ(errors[0].path, c.path) << c.json << " -> " << errors[0].ToString();
        EXPECT_NE(errors[0].message.find(c.expect), std::string::npos) << errors[0].ToString();
    }
}

TEST_F(ModelTest, AModelRendererInASceneFileBuildsOnAwake) {
    GameObject* go = World::Get().CreateObject("Holder");
    Json desc = Json::parse(R"({"model": "models/boat-small.model.json"})");
    auto* mr = go->AddComponent<ModelRenderer>();
    EXPECT_EQ(mr->root(), nullptr);  // Awake ran before the field was set
    Archive ar = Archive::Reader(desc, "inline");
    ar.ReadRecord(desc, *mr);
    EXPECT_TRUE(ar.ok());
    // Reading the record fills in the field but the test still has to wake the component by hand,
    // because AddComponent already ran Awake while no model was named.
    mr->Awake();
    ASSERT_NE(mr->root(), nullptr);
    EXPECT_NE(mr->FindChild("Sail"), nullptr);
    mr->Awake();  // a second wake does not build again
    EXPECT_EQ(go->transform().childCount(), 1u);
}

}  // namespace
}  // namespace tw
