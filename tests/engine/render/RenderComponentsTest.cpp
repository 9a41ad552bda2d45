/*
 * Checks that render components read their JSON fields, report faults by field path, and turn into
 * the right draw batches. The component tests share a path: create an object in the global World,
 * then set the component up through Read or its setters. Drawable ones then go through Collect
 * into a DrawList, whose batches are inspected. A batch is keyed by mesh, texture and flags, while
 * transform, colour and UV rectangle belong to each instance; the last test checks that grouping
 * directly.
 */
#include "engine/core/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"

#include <gtest/gtest.h>

#include <set>

namespace tw {
namespace {

class RenderComponentsTest : public ::testing::Test {
protected:
    // The World is one global object, so it is emptied before and after each test. Objects left by
    // another test can't leak in, and component pointers from a test must not be used after it.
    void SetUp() override { World::Get().Clear(); }
    void TearDown() override { World::Get().Clear(); }
    template <typename T>
    std::vector<SerialError> Read(T& c, const char* json) {
        // Runs the component through the archive's reader and hands back a copy of the errors,
        // since the archive and the parsed JSON end with this call. An empty result means that
        // every field was accepted.
        Json j = Json::parse(json);
        Archive ar = Archive::Reader(j, "scene.json");
        ar.ReadRecord(j, c);
        return ar.errors();
    }
};

TEST_F(RenderComponentsTest, MeshRendererReadsPrimitivesMeshFilesAndMaterials) {
    auto* mr = World::Get().CreateObject("A")->AddComponent<MeshRenderer>();
    EXPECT_TRUE(Read(*mr, R"({"mesh": "cone", "color": [0, 1, 0], "castShadows": false})").empty());
    EXPECT_EQ(mr->mesh(), Mesh::GetPrimitive(PrimitiveType::Cone));
    ASSERT_TRUE(mr->sharedMaterial());
    // Three numbers are enough for a colour; alpha then becomes 1.
    EXPECT_EQ(mr->sharedMaterial()->color(), Color(0, 1, 0, 1));
    EXPECT_FALSE(mr->castShadows());

    auto* water = World::Get().CreateObject("W")->AddComponent<MeshRenderer>();
    EXPECT_TRUE(Read(*water, R"({"mesh": "plane", "material": "test/render/water.material.json"})")
                    .empty());
    ASSERT_TRUE(water->sharedMaterial());
    EXPECT_EQ(water->sharedMaterial()->mainTextureScale(), glm::vec2(12, 12));
    auto tex = water->sharedMaterial()->mainTexture();
    EXPECT_EQ(tex->width(), 64);
    // The shared material stays untouched when one object scrolls its own copy.
    auto* other = World::Get().CreateObject("W2")->AddComponent<MeshRenderer>();
    Read(*other, R"({"mesh": "plane", "material": "test/render/water.material.json"})");
    // Two renderers naming the same material file get the same material object, which is why an
    // edit through one of them could reach the other.
    EXPECT_EQ(other->sharedMaterial(), water->sharedMaterial());
    // Calling material() gives this renderer its own copy, so the offset changes there and the
    // shared one stays at (0, 0). The copy still points to the same texture.
    water->material()->SetMainTextureOffset({0.25f, 0});
    EXPECT_TRUE(water->hasOwnMaterial());
    EXPECT_EQ(other->sharedMaterial()->mainTextureOffset(), glm::vec2(0, 0));
    EXPECT_EQ(water->material()->mainTexture(), tex);
}

TEST_F(RenderComponentsTest, MeshRendererFaultsNameTheField) {
    auto* mr = World::Get().CreateObject("A")->AddComponent<MeshRenderer>();
    auto errors = Read(*mr, R"({"mesh": "pyramid", "material": "nowhere.material.json",
                                "color": [1, 0], "shine": 1})");
    // Four faults sit in one record: reading goes on after a bad field, and an unknown key such as
    // shine counts as a fault. A set is used because the order of the errors doesn't matter.
    std::set<std::string> paths;
    for (auto& e : errors) paths.insert(e.path);
    EXPECT_TRUE(paths.count("mesh")) << errors.size();
    EXPECT_TRUE(paths.count("material"));
    EXPECT_TRUE(paths.count("color"));
    EXPECT_TRUE(paths.count("shine"));
    EXPECT_FALSE(mr->mesh());
}

TEST_F(RenderComponentsTest, SpriteRendererDrawsItsAtlasRectangleAtPixelSize) {
    auto* sr = World::Get().CreateObject("Fog")->AddComponent<SpriteRenderer>();
    auto errors = Read(*sr, R"({"atlas": "test/render/test-atlas.json", "sprite": "diamond",
                                "pixelsPerUnit": 16, "color": [1, 1, 1, 0.5]})");
    EXPECT_TRUE(errors.empty());
    ASSERT_NE(sr->sprite(), nullptr);
    sr->transform().SetPosition({1, 2, 3});
    DrawList list;
    sr->Collect(list, CameraView{});
    ASSERT_EQ(list.batches().size(), 1u);
    const InstanceData& d = list.batches()[0].instances[0];
    // The rectangle is a start and a size: u starts at 0.5 and spans 0.5, the right half of the
    // atlas. Read as two corners it would have no width.
    EXPECT_EQ(d.uvRect, glm::vec4(0.5f, 0.f, 0.5f, 1.f));
    EXPECT_NEAR(glm::length(glm::vec3(d.model[0])), 2.f, 1e-5f);  // 32 px / 16 px per unit
    // Column 3 of the model matrix is its translation, so the sprite sits at its object's
    // position.
    EXPECT_EQ(glm::vec3(d.model[3]), glm::vec3(1, 2, 3));
    EXPECT_EQ(d.color.a, 0.5f);
    EXPECT_EQ(list.batches()[0].texture, sr->sprite()->texture.get());

    auto* missing = World::Get().CreateObject("M")->AddComponent<SpriteRenderer>();
    errors = Read(*missing, R"({"atlas": "test/render/test-atlas.json", "sprite": "star"})");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].path, "sprite");
    DrawList none;
    // With its sprite unresolved the component adds no instance at all, rather than a blank quad.
    missing->Collect(none, CameraView{});
    EXPECT_TRUE(none.batches().empty());
}

TEST_F(RenderComponentsTest, SpriteRendererWithAVertexColorGridDrawsItUntexturedAtTheSameSize) {
    const char* json = R"({"atlas": "test/render/test-atlas.json", "sprite": "diamond",
                           "pixelsPerUnit": 16, "vertexColorGrid": 8})";
    auto* a = World::Get().CreateObject("A")->AddComponent<SpriteRenderer>();
    EXPECT_TRUE(Read(*a, json).empty());
    EXPECT_EQ(a->vertexColorGrid(), 8);
    ASSERT_NE(a->gridMesh(), nullptr);
    EXPECT_TRUE(a->gridMesh()->hasColors());
    auto* b = World::Get().CreateObject("B")->AddComponent<SpriteRenderer>();
    Read(*b, json);
    auto* quad = World::Get().CreateObject("Q")->AddComponent<SpriteRenderer>();
    Read(*quad, R"({"atlas": "test/render/test-atlas.json", "sprite": "diamond",
                    "pixelsPerUnit": 16})");
    EXPECT_EQ(quad->vertexColorGrid(), 0);
    EXPECT_EQ(quad->gridMesh(), nullptr);

    // Both grid sprites share one draw of the grid, with no texture and the quad's size.
    DrawList list;
    // The order matters: batches appear in the order of their first instance, so the grid is batch
    // 0 and the plain quad batch 1.
    for (SpriteRenderer* r : {a, b, quad}) r->Collect(list, CameraView{});
    ASSERT_EQ(list.batches().size(), 2u);
    const DrawList::Batch& grid = list.batches()[0];
    EXPECT_EQ(grid.mesh, a->gridMesh());
    EXPECT_EQ(grid.texture, nullptr);
    EXPECT_EQ(grid.flags, list.batches()[1].flags);
    ASSERT_EQ(grid.instances.size(), 2u);
    // All objects here keep their default transform, so equal matrices mean that the grid covers
    // the same size as the quad.
    EXPECT_EQ(grid.instances[0].model, list.batches()[1].instances[0].model);

    // Turned off again, it is the textured quad.
    a->SetVertexColorGrid(0);
    EXPECT_EQ(a->gridMesh(), nullptr);
    DrawList one;
    a->Collect(one, CameraView{});
    ASSERT_EQ(one.batches().size(), 1u);
    EXPECT_EQ(one.batches()[0].texture, a->sprite()->texture.get());

    Json out;
    Archive w = Archive::Writer(out);
    out = w.WriteRecord(*b);
    EXPECT_EQ(out["vertexColorGrid"], 8);
    auto* c = World::Get().CreateObject("C")->AddComponent<SpriteRenderer>();
    // The string made by dump() lives until the end of this full expression, so the pointer stays
    // valid while Read parses it.
    EXPECT_TRUE(Read(*c, out.dump().c_str()).empty());
    // Compared with b, since a had its grid turned off above. The same sprite and grid value lead
    // to one shared mesh.
    EXPECT_EQ(c->gridMesh(), b->gridMesh());

    auto* bad = World::Get().CreateObject("Bad")->AddComponent<SpriteRenderer>();
    auto errors = Read(*bad, R"({"atlas": "test/render/test-atlas.json", "sprite": "diamond",
                                 "vertexColorGrid": -2})");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].path, "vertexColorGrid");
    EXPECT_EQ(bad->gridMesh(), nullptr);
}

TEST_F(RenderComponentsTest, TextLabelRastersItsTextAndKeepsOneLineHigh) {
    auto* label = World::Get().CreateObject("L")->AddComponent<TextLabel>();
    label->SetText("7");
    ASSERT_TRUE(label->Rasterize());
    glm::ivec2 one = label->textureSize();
    label->SetText("Recover 77");
    ASSERT_TRUE(label->Rasterize());
    glm::ivec2 many = label->textureSize();
    // Texture height doesn't depend on the text, so labels given the same world height show
    // letters at the same scale.
    EXPECT_EQ(one.y, many.y);
    EXPECT_GT(many.x, 4 * one.x);
    label->SetHeight(0.5f);
    DrawList list;
    CameraView view;
    label->Collect(list, view);
    ASSERT_EQ(list.batches().size(), 1u);
    const InstanceData& d = list.batches()[0].instances[0];
    EXPECT_NEAR(glm::length(glm::vec3(d.model[1])), 0.5f, 1e-5f);
    // SetHeight fixes the height and the width follows the texture's aspect: a 200 x 40 texture at
    // height 0.5 would be 2.5 wide.
    EXPECT_NEAR(glm::length(glm::vec3(d.model[0])), 0.5f * float(many.x) / float(many.y), 1e-4f);
    EXPECT_TRUE(list.batches()[0].flags & kDrawTransparent);
    label->SetText("");
    DrawList empty;
    label->Collect(empty, view);
    EXPECT_TRUE(empty.batches().empty());
}

TEST(DrawListTest, GroupsByMeshTextureAndFlagsOnly) {
    DrawList list;
    Mesh* box = Mesh::GetPrimitive(PrimitiveType::Box).get();
    Mesh* sphere = Mesh::GetPrimitive(PrimitiveType::Sphere).get();
    Texture* white = Texture::White().get();
    InstanceData d;
    for (int i = 0; i < 300; ++i) {
        // Each instance gets a different colour to show that colour does not split a batch.
        d.color = {float(i) / 300.f, 0, 0, 1};
        list.Add(i % 2 ? box : sphere, white, kDrawLit, d);
    }
    list.Add(box, white, kDrawLit | kDrawTransparent, d);
    list.Add(box, nullptr, kDrawLit, d);
    // Sphere and box share 300 lit instances, 150 each. The transparent flag and the null texture
    // each open one more batch, giving 4 batches and 302 instances.
    ASSERT_EQ(list.batches().size(), 4u);
    EXPECT_EQ(list.batches()[0].instances.size(), 150u);
    EXPECT_EQ(list.batches()[1].instances.size(), 150u);
    EXPECT_EQ(list.instanceCount(), 302u);
    // Many distinct keys still land in their own batches.
    DrawList many;
    // Keeps the textures alive while the list holds their raw pointers. If one were freed, the
    // next could get the same address and fall into its batch.
    std::vector<std::shared_ptr<Texture>> textures;
    for (int i = 0; i < 200; ++i) {
        textures.push_back(std::make_shared<Texture>(1, 1, std::vector<uint8_t>{0, 0, 0, 255}));
        many.Add(box, textures.back().get(), 0, d);
        many.Add(box, textures.back().get(), 0, d);
    }
    ASSERT_EQ(many.batches().size(), 200u);
    for (auto& b : many.batches()) EXPECT_EQ(b.instances.size(), 2u);
    many.Clear();
    EXPECT_TRUE(many.batches().empty());
    many.Add(box, white, 0, d);
    // After Clear, old keys must be forgotten along with the batches, so this add starts a new
    // batch at the front.
    EXPECT_EQ(many.batches().size(), 1u);
}

}  // namespace
}  // namespace tw
