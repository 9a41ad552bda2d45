/*
 * Loads scenes and templates from the test data folder and checks the objects, references, hooks
 * and errors that result. A load turns a file into objects in the shared World and puts its
 * problems into a list given by the caller. Linker components show whether ids became the right
 * pointers, and Recorder entries in the journal show when hooks ran. Assets and World hold state
 * across tests, so the fixture empties both and swaps the asset roots for the length of each test.
 * The async loads finish only when the test steps frames.
 */
#include "TestComponents.h"

#include "engine/async/Task.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/Assets.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace tw;
using coretest::Journal;
using coretest::Linker;
using coretest::Recorder;

namespace {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Get().Clear();
        Assets::ReleaseAll();
        Time::Reset();
        Journal().clear();
        // The roots are saved before they are replaced, so that TearDown can give later tests in
        // the same process the ones they expect.
        savedRoots_ = Assets::roots();
        Assets::SetRoots({TW_TEST_DATA_DIR});
    }
    void TearDown() override {
        World::Get().Clear();
        Assets::ReleaseAll();
        Assets::SetRoots(savedRoots_);
    }
    static void Frame() { World::Get().Frame(1.f / 60.f); }
    std::vector<std::filesystem::path> savedRoots_;
};

TEST_F(SceneTest, LoadsObjectsReferencesAndNestedTemplates) {
    std::vector<SerialError> errors;
    Scene* scene = SceneLoader::LoadScene(AssetRef("scenes/basic.scene.json"), &errors);
    ASSERT_NE(scene, nullptr);
    // Each load error becomes its own test failure with its text, which explains any later check
    // that fails because of it.
    for (auto& e : errors) ADD_FAILURE() << e.ToString();
    EXPECT_EQ(scene->name(), "Basic");
    EXPECT_EQ(World::Get().FindScene("Basic"), scene);

    // The persistent object moved to the persistent scene.
    ASSERT_EQ(scene->rootObjects().size(), 2u);
    GameObject* a = scene->rootObjects()[0];
    GameObject* b = scene->rootObjects()[1];
    EXPECT_EQ(a->layer(), 5);
    EXPECT_FALSE(b->activeSelf());
    auto* link = a->GetComponent<Linker>();
    ASSERT_NE(link, nullptr);
    // The target is inactive and stands later in the root list than the object that refers to it.
    // Neither keeps the reference from being resolved.
    EXPECT_EQ(link->target, b);
    // A list of references resolves into the component's own list.
    ASSERT_EQ(link->targets.size(), 2u);
    EXPECT_EQ(link->targets[0], b);
    ASSERT_NE(link->targets[1], nullptr);
    // This object has moved to the persistent scene, yet the pointer to it in the loaded scene's
    // list still holds.
    EXPECT_EQ(link->targets[1]->name(), "Keeper");
    ASSERT_NE(link->recorder, nullptr);
    EXPECT_EQ(link->recorder->label, "keeper");
    // Linker sets this flag in Awake from its recorder pointer, so true means that references were
    // filled in before the hooks ran.
    EXPECT_TRUE(link->sawRecorderInAwake);

    // The nested template keeps its own ids and takes the overrides.
    Transform* nested = a->transform().Find("Nested");
    ASSERT_NE(nested, nullptr);
    EXPECT_NEAR(nested->localPosition().x, 5.f, 1e-5);
    auto* inner = nested->gameObject().GetComponent<Linker>();
    ASSERT_NE(inner, nullptr);
    // Linker's default count is 3, so 7 must come from the loaded data.
    EXPECT_EQ(inner->count, 7);
    // The reference leads to the nested object's own child, so ids inside a template are resolved
    // within that instance and not against the outer scene.
    EXPECT_EQ(inner->target, &nested->Find("Child")->gameObject());
}

TEST_F(SceneTest, BadSceneReportsEveryProblemWithFileAndPath) {
    std::vector<SerialError> errors;
    Scene* scene = SceneLoader::LoadScene(AssetRef("scenes/broken.scene.json"), &errors);
    ASSERT_NE(scene, nullptr);  // what could be built is there
    std::vector<std::string> texts;
    for (auto& e : errors) texts.push_back(e.ToString());
    // Matching by substring leaves the order and the number of errors open. The first check
    // includes the file name, and the others begin at the path inside the document.
    auto has = [&](const std::string& s) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](auto& t) { return t.find(s) != std::string::npos; });
    };
    EXPECT_TRUE(
        has("scenes/broken.scene.json: objects[0].components[0].count: expected an integer"));
    EXPECT_TRUE(has("objects[0].components[0].colour: unknown field"));
    EXPECT_TRUE(has("objects[0].components[0].target: no object with id \"nobody\""));
    EXPECT_TRUE(has("objects[0].components[1].type: unknown component type \"NoSuchThing\""));
    // Linker::Serialize passes the limits 0 and 10 for count, so 11 is the first value above the
    // range.
    EXPECT_TRUE(has("objects[0].components[2].count: expected a value from 0 to 10, found 11"));
    EXPECT_TRUE(has("objects[0].components[2].asset: asset path \"../../etc/passwd\""));
}

TEST_F(SceneTest, MissingOrMalformedFilesFailCleanly) {
    std::vector<SerialError> errors;
    EXPECT_EQ(SceneLoader::LoadScene(AssetRef("scenes/none.scene.json"), &errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("not found"), std::string::npos);
    errors.clear();
    // The expected message differs from the "not found" above: the path is refused because it
    // leaves the content folder, whether or not such a file exists.
    EXPECT_EQ(Assets::LoadTemplate(AssetRef("../core/SceneTest.cpp"), &errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("may not leave"), std::string::npos);
}

// nlohmann refuses a number beyond a double's range with out_of_range, not parse_error;
// the loader used to let it escape and end the program.
TEST_F(SceneTest, ANumberTooLargeForADoubleIsAReadErrorNotACrash) {
    std::vector<SerialError> errors;
    EXPECT_EQ(SceneLoader::LoadScene(AssetRef("scenes/huge-number.scene.json"), &errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, "scenes/huge-number.scene.json");
    EXPECT_NE(errors[0].message.find("not valid JSON"), std::string::npos) << errors[0].message;
    std::string error;
    // ReadJson reports the failure by a false result and a string that keeps the parser's own
    // reason, where LoadScene adds an entry to the error list.
    EXPECT_FALSE(Assets::ReadJson(AssetRef("scenes/huge-number.scene.json"), &error));
    EXPECT_NE(error.find("number overflow"), std::string::npos) << error;
}

TEST_F(SceneTest, InstancesOfATemplateAreIndependentCopies) {
    auto tmpl = Assets::LoadTemplate(AssetRef("templates/pair.template.json"));
    ASSERT_NE(tmpl, nullptr);
    // A loaded template stays available under its path, and the lookup gives the same one that the
    // load returned.
    EXPECT_EQ(Assets::GetLoadedTemplate(AssetRef("templates/pair.template.json")), tmpl);
    GameObject* parent = World::Get().CreateObject("parent");
    GameObject* one = Instantiate(*tmpl, &parent->transform());
    // The quaternion is the identity, because glm's constructor takes w first.
    GameObject* two = Instantiate(*tmpl, {3, 0, 0}, glm::quat(1, 0, 0, 0), &parent->transform());
    ASSERT_NE(one, two);
    EXPECT_EQ(one->GetComponent<Linker>()->target, &one->transform().GetChild(0)->gameObject());
    EXPECT_EQ(two->GetComponent<Linker>()->target, &two->transform().GetChild(0)->gameObject());
    EXPECT_NEAR(two->transform().position().x, 3.f, 1e-5);
    // Each copy adds one Awake and one OnEnable. Nothing comes before them, so loading the
    // template ran no Recorder hooks: they belong to instances.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"child.Awake", "child.OnEnable", "child.Awake",
                                                   "child.OnEnable"}));
    Assets::ReleaseTemplate(AssetRef("templates/pair.template.json"));
    EXPECT_EQ(Assets::GetLoadedTemplate(AssetRef("templates/pair.template.json")), nullptr);
}

TEST_F(SceneTest, CopyingALiveObjectRemapsInsideAndKeepsOutside) {
    GameObject* outside = World::Get().CreateObject("outside");
    outside->AddComponent<Recorder>()->label = "out";
    GameObject* root = World::Get().CreateObject("root");
    GameObject* kid = World::Get().CreateObject("kid", &root->transform());
    auto* link = root->AddComponent<Linker>();
    // The two references test opposite cases. The kid is inside the copied tree, so the copy must
    // point to its own kid, while the recorder's object lies outside and must stay shared.
    link->target = kid;
    link->recorder = outside->GetComponent<Recorder>();
    link->count = 9;

    GameObject* copy = Instantiate(*root);
    auto* copied = copy->GetComponent<Linker>();
    ASSERT_NE(copied, link);
    EXPECT_EQ(copied->count, 9);
    EXPECT_EQ(copied->target, &copy->transform().GetChild(0)->gameObject());
    EXPECT_EQ(copied->recorder, outside->GetComponent<Recorder>());
}

TEST_F(SceneTest, AsyncLoadCompletesOnALaterFrameAndUnloadKeepsPersistentObjects) {
    Scene* loaded = nullptr;
    bool done = false;
    // The lambda is a coroutine that captures by reference. Its captures live in the lambda object
    // and not in the coroutine frame, so the object is kept in a named variable that outlasts the
    // task.
    auto run = [&]() -> Task<> {
        loaded = co_await SceneLoader::LoadSceneAsync(AssetRef("scenes/basic.scene.json"));
        done = true;
    };
    Task<> t = run();
    EXPECT_FALSE(done);  // never within the call
    // The limit of three frames makes a load that never completes fail the check below instead of
    // looping forever.
    for (int i = 0; i < 3 && !done; ++i) Frame();
    ASSERT_TRUE(done);
    ASSERT_NE(loaded, nullptr);
    World::Get().SetActiveScene(loaded);
    EXPECT_EQ(World::Get().activeScene(), loaded);

    bool unloaded = false;
    auto unload = [&]() -> Task<> {
        co_await SceneLoader::UnloadSceneAsync(loaded);
        unloaded = true;
    };
    Task<> u = unload();
    for (int i = 0; i < 3 && !unloaded; ++i) Frame();
    ASSERT_TRUE(unloaded);
    // The scene is looked up by name because the loaded pointer may no longer lead to a live scene
    // after the unload.
    EXPECT_EQ(World::Get().FindScene("Basic"), nullptr);
    Scene* keep = World::Get().persistentScene();
    ASSERT_EQ(keep->rootObjects().size(), 1u);
    EXPECT_EQ(keep->rootObjects()[0]->name(), "Keeper");
}

}  // namespace
