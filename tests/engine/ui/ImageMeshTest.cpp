// Image geometry: simple, preserved aspect, linear and radial fills, nine-slice and
// sliced fill; and what the renderer collects from a tree (order, group alpha, masks).
#include "UiTestUtil.h"

#include "engine/render/Sprite.h"
#include "engine/ui/UIMesh.h"
#include "engine/ui/UIRenderer.h"

using namespace uitest;

namespace {

class ImageMeshTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // 100 x 50 pixels, 10-pixel borders, the whole texture.
        sprite.name = "test";
        sprite.w = 100;
        sprite.h = 50;
        sprite.border = glm::vec4(10.f);
        image = tw::World::Get().CreateObject("Image")->AddComponent<tw::Image>();
        image->SetSprite(&sprite, nullptr);
    }
    tw::UIMesh Build(const tw::Box2& rect, float alpha = 1.f) {
        tw::UIMesh m;
        image->BuildMeshForRect(rect, m, alpha);
        return m;
    }
    static tw::Box2 Bounds(const tw::UIMesh& m) {
        tw::Box2 b{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (auto& v : m.vertices) {
            b.min = glm::min(b.min, v.position);
            b.max = glm::max(b.max, v.position);
        }
        return b;
    }
    tw::Sprite sprite;
    tw::Image* image = nullptr;
    const tw::Box2 rect{{0, 0}, {400, 200}};
};

TEST_F(ImageMeshTest, SimpleAndPreservedAspect) {
    tw::UIMesh m = Build(rect);
    EXPECT_FLOAT_EQ(m.Area(), 400.f * 200.f);
    // Texture v runs from the top: the bottom-left corner samples (0, 1).
    EXPECT_EQ(m.vertices[0].position, glm::vec2(0, 0));
    EXPECT_EQ(m.vertices[0].uv, glm::vec2(0, 1));

    image->SetPreserveAspect(true);
    m = Build({{0, 0}, {200, 200}});
    ExpectBox(Bounds(m), {0, 50}, {200, 150});

    image->SetColor(tw::Color(1, 0, 0, 0.5f));
    m = Build(rect, 0.5f);
    EXPECT_FLOAT_EQ(m.vertices[0].color.a, 0.25f);
    EXPECT_TRUE(Build(rect, 0.f).empty());
}

TEST_F(ImageMeshTest, LinearFillsCutGeometryAndTexture) {
    image->SetType(tw::ImageType::Filled);
    struct Case {
        tw::FillMethod method;
        int origin;
        float amount;
        tw::Box2 bounds;
        float uMin, uMax;
    };
    const Case cases[] = {
        {tw::FillMethod::Horizontal, 0, 0.25f, {{0, 0}, {100, 200}}, 0.f, 0.25f},
        {tw::FillMethod::Horizontal, 1, 0.25f, {{300, 0}, {400, 200}}, 0.75f, 1.f},
        {tw::FillMethod::Vertical, 0, 0.5f, {{0, 0}, {400, 100}}, 0.f, 1.f},
        {tw::FillMethod::Vertical, 1, 0.5f, {{0, 100}, {400, 200}}, 0.f, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << tw::EnumName(c.method) << " origin " << c.origin);
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillAmount(c.amount);
        tw::UIMesh m = Build(rect);
        ExpectBox(Bounds(m), c.bounds.min, c.bounds.max);
        float u0 = 1e9f, u1 = -1e9f;
        for (auto& v : m.vertices) {
            u0 = std::min(u0, v.uv.x);
            u1 = std::max(u1, v.uv.x);
        }
        EXPECT_NEAR(u0, c.uMin, 1e-5f);
        EXPECT_NEAR(u1, c.uMax, 1e-5f);
    }
    image->SetFillAmount(0.f);
    EXPECT_TRUE(Build(rect).empty());
    image->SetFillAmount(1.5f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.f);
}

TEST_F(ImageMeshTest, RadialFillSweepsFromItsOrigin) {
    image->SetType(tw::ImageType::Filled);
    image->SetFillMethod(tw::FillMethod::Radial360);
    image->SetFillOrigin(0);  // bottom
    const tw::Box2 square{{0, 0}, {200, 200}};
    // From an edge's middle, every eighth of a turn sweeps an eighth of the square.
    for (float amount : {0.125f, 0.375f, 0.75f, 1.f}) {
        SCOPED_TRACE(amount);
        image->SetFillAmount(amount);
        EXPECT_NEAR(Build(square).Area(), amount * 40000.f, 0.5f);
    }
    // A quarter from the bottom, clockwise on screen, covers the lower-left quarter.
    image->SetFillAmount(0.25f);
    image->SetFillClockwise(true);
    ExpectBox(Bounds(Build(square)), {0, 0}, {100, 100});
    image->SetFillClockwise(false);
    ExpectBox(Bounds(Build(square)), {100, 0}, {200, 100});
    image->SetFillOrigin(2);  // top, counter-clockwise: the upper-left quarter
    ExpectBox(Bounds(Build(square)), {0, 100}, {100, 200});
}

TEST_F(ImageMeshTest, NineSliceKeepsTheBorders) {
    image->SetType(tw::ImageType::Sliced);
    tw::UIMesh m = Build(rect);
    EXPECT_EQ(m.indices.size(), 9u * 6u);
    EXPECT_FLOAT_EQ(m.Area(), 400.f * 200.f);
    // The bottom-left cell is the sprite's 10 x 10 corner: u 0..0.1, v 1..0.8.
    const tw::UIVertex* v = m.vertices.data();
    EXPECT_EQ(v[0].position, glm::vec2(0, 0));
    EXPECT_EQ(v[2].position, glm::vec2(10, 10));
    EXPECT_NEAR(v[2].uv.x, 0.1f, 1e-6f);
    EXPECT_NEAR(v[2].uv.y, 0.8f, 1e-6f);

    image->SetFillCenter(false);
    EXPECT_FLOAT_EQ(Build(rect).Area(), 400.f * 200.f - 380.f * 180.f);

    // Smaller than both borders: they shrink in proportion, nothing overlaps.
    image->SetFillCenter(true);
    tw::UIMesh small = Build({{0, 0}, {10, 10}});
    EXPECT_FLOAT_EQ(small.Area(), 100.f);
    EXPECT_EQ(small.vertices[2].position, glm::vec2(5, 5));
}

TEST_F(ImageMeshTest, SlicedFillCutsWithoutSquashingTheEnds) {
    image->SetType(tw::ImageType::SlicedFilled);
    struct Case {
        tw::FillDirection dir;
        tw::Box2 bounds;
    };
    const Case cases[] = {
        {tw::FillDirection::Right, {{0, 0}, {200, 200}}},
        {tw::FillDirection::Left, {{200, 0}, {400, 200}}},
        {tw::FillDirection::Up, {{0, 0}, {400, 100}}},
        {tw::FillDirection::Down, {{0, 100}, {400, 200}}},
    };
    image->SetFillAmount(0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(tw::EnumName(c.dir));
        image->SetFillDirection(c.dir);
        tw::UIMesh m = Build(rect);
        EXPECT_NEAR(m.Area(), 40000.f, 0.01f);
        ExpectBox(Bounds(m), c.bounds.min, c.bounds.max);
    }
    // Nearly empty: the whole 10-unit left end shows with its full texture, then 10 of the middle.
    image->SetFillDirection(tw::FillDirection::Right);
    image->SetFillAmount(0.05f);
    tw::UIMesh m = Build(rect);
    ExpectBox(Bounds(m), {0, 0}, {20, 200});
    float uMax = 0.f;
    for (auto& v : m.vertices) uMax = std::max(uMax, v.uv.x);
    // 10 of the middle's 380 units: that share of its texture span (0.1 to 0.9).
    EXPECT_NEAR(uMax, 0.1f + 0.8f * 10.f / 380.f, 1e-5f);
}

TEST_F(UiTest, RendererCollectsInDrawingOrderWithGroupAlphaAndMasks) {
    tw::Screen::SetCurrentSize(960, 540);  // half the reference: scale 0.5
    tw::GameObject* canvas = MakeCanvas("Canvas");
    tw::GameObject* a = MakeImage("A", canvas, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 200}});
    tw::GameObject* mask =
        MakeImage("Mask", canvas, {{0, 0}, {0, 0}, {0, 0}, {400, 0}, {200, 200}});
    mask->AddComponent<tw::RectMask>();
    mask->AddComponent<tw::CanvasGroup>()->SetAlpha(0.5f);
    MakeImage("Inside", mask, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 400}});
    tw::GameObject* hidden =
        MakeImage("Hidden", canvas, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 50}});
    hidden->SetActive(false);
    a->GetComponent<tw::Image>()->SetColor(tw::Color(1, 0, 0, 1));

    tw::UIDrawList list;
    tw::UIRenderer::Collect(list, 960, 540);
    ASSERT_EQ(list.batches.size(), 2u);  // A unclipped, then Mask and Inside under one clip
    EXPECT_FALSE(list.batches[0].clip.has_value());
    EXPECT_EQ(list.batches[0].mesh.vertices[0].color, glm::vec4(1, 0, 0, 1));
    // Canvas (0, 0) is the bottom-left: pixel (0, 540) at half scale.
    EXPECT_EQ(list.batches[0].mesh.vertices[0].position, glm::vec2(0, 540));
    ASSERT_TRUE(list.batches[1].clip.has_value());
    ExpectBox(*list.batches[1].clip, {200, 440}, {300, 540});
    EXPECT_EQ(list.batches[1].mesh.indices.size(), 12u);  // two quads; Hidden is not there
    for (auto& v : list.batches[1].mesh.vertices) EXPECT_FLOAT_EQ(v.color.a, 0.5f);
}

}  // namespace
