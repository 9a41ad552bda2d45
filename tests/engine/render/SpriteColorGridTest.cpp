#include "engine/render/SpriteColorGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace tw {
namespace {

using PixelFn = std::function<glm::u8vec4(int x, int y)>;

// A w x h sprite drawn by fn, placed at (2, 3) in a bigger picture whose other pixels are
// opaque green: a grid that samples outside its rectangle shows green.
std::shared_ptr<SpriteAtlas> MakeAtlas(int w, int h, const PixelFn& fn) {
    const int pw = w + 4, ph = h + 5;
    std::vector<uint8_t> px;
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            bool inside = x >= 2 && x < 2 + w && y >= 3 && y < 3 + h;
            glm::u8vec4 c = inside ? fn(x - 2, y - 3) : glm::u8vec4(0, 255, 0, 255);
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    auto texture = std::make_shared<Texture>(pw, ph, std::move(px));
    return SpriteAtlas::Create("test", texture, {{"s", {2, 3, w, h}}});
}

// The colour of the vertex at a point of the grid's xy plane.
std::optional<glm::vec4> ColorAt(const Mesh& mesh, glm::vec2 p) {
    for (size_t k = 0; k < mesh.vertices().size(); ++k)
        if (glm::distance(glm::vec2(mesh.vertices()[k].position), p) < 1e-5f)
            return mesh.colors()[k];
    return std::nullopt;
}

void ExpectNear(glm::vec4 got, glm::vec4 want, const std::string& what) {
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], 1e-4f) << what << " channel " << k;
}

TEST(SpriteColorGrid, VerticesCarryThePictureFilteredAtTheirPoint) {
    // Red grows along x and green down the rows, so a linear filter is exact inside the
    // picture and holds the edge texel's value past the outer texel centres.
    const int w = 8, h = 4;
    auto atlas = MakeAtlas(
        w, h, [](int x, int y) { return glm::u8vec4(uint8_t(30 * x), uint8_t(60 * y), 0, 255); });
    auto mesh = BuildSpriteColorGrid(*atlas->TryGetSprite("s"), 4);
    ASSERT_TRUE(mesh);
    ASSERT_TRUE(mesh->hasColors());
    EXPECT_EQ(mesh->vertices().size(), 15u);  // 4 x 2 cells of two pixels
    EXPECT_EQ(mesh->triangleCount(), 16u);
    for (const Vertex& v : mesh->vertices()) {
        // The picture's top row is at +y, as on the textured quad.
        float px = (v.position.x + 0.5f) * float(w), py = (0.5f - v.position.y) * float(h);
        float tx = std::clamp(px - 0.5f, 0.f, float(w - 1));
        float ty = std::clamp(py - 0.5f, 0.f, float(h - 1));
        glm::vec4 want(30.f * tx / 255.f, 60.f * ty / 255.f, 0.f, 1.f);
        ExpectNear(*ColorAt(*mesh, glm::vec2(v.position)), want,
                   "pixel " + std::to_string(px) + "," + std::to_string(py));
        EXPECT_NEAR(v.uv.x, px / float(w), 1e-5f);
        EXPECT_NEAR(v.uv.y, py / float(h), 1e-5f);
    }
}

TEST(SpriteColorGrid, ClearTexelsFadeTheColourOutInsteadOfDarkeningIt) {
    // An opaque white texel beside a clear black one: between them the picture is half
    // transparent white, and the clear edge keeps white at no alpha.
    auto atlas = MakeAtlas(2, 1, [](int x, int) {
        return x == 0 ? glm::u8vec4(255, 255, 255, 255) : glm::u8vec4(0, 0, 0, 0);
    });
    auto mesh = BuildSpriteColorGrid(*atlas->TryGetSprite("s"), 2);
    ASSERT_TRUE(mesh);
    ExpectNear(*ColorAt(*mesh, {-0.5f, 0.5f}), {1, 1, 1, 1}, "opaque corner");
    ExpectNear(*ColorAt(*mesh, {0.f, 0.5f}), {1, 1, 1, 0.5f}, "between the texels");
    ExpectNear(*ColorAt(*mesh, {0.5f, -0.5f}), {1, 1, 1, 0.f}, "clear corner");
}

TEST(SpriteColorGrid, CellsWhoseCornersAreAllClearAreLeftOut) {
    // Only the top-left 2x2 texels of 8x8 show: of the 4x4 cells, the four that touch
    // them stay.
    auto atlas = MakeAtlas(8, 8, [](int x, int y) {
        return x < 2 && y < 2 ? glm::u8vec4(255, 0, 0, 255) : glm::u8vec4(0, 0, 0, 0);
    });
    auto mesh = BuildSpriteColorGrid(*atlas->TryGetSprite("s"), 4);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->triangleCount(), 8u);
    EXPECT_EQ(mesh->vertices().size(), 9u);
    EXPECT_EQ(mesh->boundsMin(), glm::vec3(-0.5f, 0.f, 0.f));
    EXPECT_EQ(mesh->boundsMax(), glm::vec3(0.f, 0.5f, 0.f));
    for (const glm::vec4& c : mesh->colors()) EXPECT_EQ(glm::vec3(c), glm::vec3(1, 0, 0));
    EXPECT_EQ(ColorAt(*mesh, {0.f, 0.f})->a, 0.f);

    auto clear = MakeAtlas(8, 8, [](int, int) { return glm::u8vec4(255, 255, 255, 0); });
    auto none = BuildSpriteColorGrid(*clear->TryGetSprite("s"), 4);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->triangleCount(), 0u);
}

struct GridCase {
    int w, h, cells;
    int columns, rows;
};

class SpriteColorGridShape : public ::testing::TestWithParam<GridCase> {};

TEST_P(SpriteColorGridShape, CellsAreAboutSquareAndFaceLikeTheQuad) {
    const GridCase& c = GetParam();
    auto atlas = MakeAtlas(c.w, c.h, [](int, int) { return glm::u8vec4(9, 9, 9, 255); });
    auto mesh = BuildSpriteColorGrid(*atlas->TryGetSprite("s"), c.cells);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertices().size(), size_t((c.columns + 1) * (c.rows + 1)));
    EXPECT_EQ(mesh->triangleCount(), size_t(2 * c.columns * c.rows));
    EXPECT_EQ(mesh->boundsMin(), glm::vec3(-0.5f, -0.5f, 0.f));
    EXPECT_EQ(mesh->boundsMax(), glm::vec3(0.5f, 0.5f, 0.f));
    const auto& v = mesh->vertices();
    const auto& idx = mesh->indices();
    for (size_t t = 0; t < idx.size(); t += 3) {
        glm::vec3 cross = glm::cross(v[idx[t + 1]].position - v[idx[t]].position,
                                     v[idx[t + 2]].position - v[idx[t]].position);
        EXPECT_LT(glm::dot(cross, v[idx[t]].normal), 0.f) << "triangle " << t / 3;
        EXPECT_EQ(v[idx[t]].normal, glm::vec3(0, 0, -1));
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SpriteColorGridShape,
                         ::testing::Values(GridCase{16, 4, 8, 8, 2}, GridCase{4, 16, 8, 2, 8},
                                           GridCase{10, 10, 1, 1, 1}, GridCase{3, 100, 10, 1, 10},
                                           GridCase{5, 5, 0, 1, 1}));

TEST(SpriteColorGrid, ARectangleReachingPastItsPictureGivesNoGrid) {
    auto texture = std::make_shared<Texture>(4, 4, std::vector<uint8_t>(4 * 4 * 4, 255));
    const struct {
        const char* what;
        int x, y, w, h;
        bool grid;
    } cases[] = {{"past the right edge", 2, 0, 3, 2, false},
                 {"past the bottom", 0, 3, 2, 2, false},
                 {"left of the picture", -1, 0, 2, 2, false},
                 {"the whole picture", 0, 0, 4, 4, true}};
    for (const auto& c : cases) {
        Sprite sprite;
        sprite.texture = texture;
        sprite.x = c.x, sprite.y = c.y, sprite.w = c.w, sprite.h = c.h;
        EXPECT_EQ(BuildSpriteColorGrid(sprite, 4) != nullptr, c.grid) << c.what;
    }
}

TEST(SpriteColorGrid, IsSharedPerPictureAndCellCountWhileInUse) {
    auto atlas = MakeAtlas(4, 4, [](int, int) { return glm::u8vec4(1, 2, 3, 255); });
    const Sprite& s = *atlas->TryGetSprite("s");
    auto a = SharedSpriteColorGrid(s, 4);
    EXPECT_EQ(SharedSpriteColorGrid(s, 4), a);
    EXPECT_NE(SharedSpriteColorGrid(s, 2), a);
    // Once nobody holds it, the next user gets a grid built afresh.
    std::weak_ptr<Mesh> old = a;
    a.reset();
    EXPECT_TRUE(old.expired());
    auto b = SharedSpriteColorGrid(s, 4);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->triangleCount(), 32u);

    Sprite blank;
    EXPECT_FALSE(BuildSpriteColorGrid(blank, 4));
}

}  // namespace
}  // namespace tw
