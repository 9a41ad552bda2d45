/*
 * Loads sprite atlases from JSON descriptions and from memory, then checks the sprites, the
 * texture they share and the errors reported. Failures come in two grades: a bad sprite entry
 * costs only that entry, while an unusable file gives a null atlas. In both grades the reasons
 * land in the caller's error list, where a dotted path points at the offending JSON field.
 */
#include "engine/core/Assets.h"
#include "engine/render/Sprite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tw {
namespace {

const std::filesystem::path kData = TW_TEST_DATA_DIR;

TEST(SpriteAtlas, LoadsSpritesByNameWithTextureCoordinates) {
    std::vector<SerialError> errors;
    auto atlas = SpriteAtlas::Load(AssetRef("test/render/test-atlas.json"), &errors);
    ASSERT_TRUE(atlas) << (errors.empty() ? "" : errors[0].ToString());
    EXPECT_TRUE(errors.empty());
    ASSERT_TRUE(atlas->texture());
    EXPECT_EQ(atlas->texture()->width(), 64);
    EXPECT_EQ(atlas->texture()->height(), 32);
    EXPECT_EQ(atlas->spriteNames(), (std::vector<std::string>{"cloud", "diamond"}));
    const Sprite* d = atlas->TryGetSprite("diamond");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->x, 32);
    EXPECT_EQ(d->w, 32);
    // The sprite starts at x 32 in a picture 64 wide, so u begins at 32 / 64 = 0.5 and ends at (32
    // + 32) / 64 = 1.
    EXPECT_EQ(d->uvMin, glm::vec2(0.5f, 0.f));
    EXPECT_EQ(d->uvMax, glm::vec2(1.f, 1.f));
    EXPECT_EQ(d->border, glm::vec4(4.f));
    EXPECT_EQ(d->texture, atlas->texture());
    EXPECT_EQ(d->atlas, atlas.get());
    // The picture's rows are stored from the top: the diamond's centre is opaque yellow,
    // the cloud's corner transparent.
    const auto& px = atlas->texture()->pixels();
    // Row 16, column 48 at four bytes per pixel is byte (16 * 64 + 48) * 4 = 4288, the middle of
    // the rectangle that starts at x 32.
    size_t centre = (size_t(16) * 64 + 48) * 4;
    EXPECT_EQ(px[centre + 0], 255);
    EXPECT_EQ(px[centre + 2], 40);
    EXPECT_EQ(px[3], 0);
    EXPECT_EQ(atlas->TryGetSprite("Diamond"), nullptr);
    EXPECT_EQ(SpriteAtlas::Load(AssetRef("test/render/test-atlas.json")), atlas);  // cached
}

TEST(SpriteAtlas, ReportsEachBadSpriteAndKeepsTheGoodOnes) {
    std::vector<SerialError> errors;
    auto atlas = SpriteAtlas::LoadFromFile(kData / "bad-sprites.json", &errors);
    ASSERT_TRUE(atlas);
    EXPECT_NE(atlas->TryGetSprite("good"), nullptr);
    EXPECT_EQ(atlas->TryGetSprite("outside"), nullptr);
    EXPECT_EQ(atlas->TryGetSprite("noWidth"), nullptr);
    std::map<std::string, std::string> byPath;
    // Two errors on one path would collapse into a single entry here, so the count below is of
    // distinct paths.
    for (auto& e : errors) byPath[e.path] = e.message;
    ASSERT_EQ(byPath.size(), 3u);
    EXPECT_NE(byPath["sprites.outside"].find("inside the 64x32 picture"), std::string::npos);
    EXPECT_NE(byPath["sprites.noWidth.w"].find("missing"), std::string::npos);
    // An unknown field is reported, yet the sprite that carries it is still kept.
    EXPECT_NE(byPath["sprites.good.pivot"].find("unknown field"), std::string::npos);
}

TEST(SpriteAtlas, UnusableFilesGiveNullAndSayWhy) {
    struct Case {
        const char* file;
        const char* path;
        const char* expect;
    };
    const Case cases[] = {
        {"missing.json", "", "cannot open"},
        {"not-json.json", "", "not valid JSON"},
        {"no-image.json", "image", "picture's file name"},
        {"image-escapes.json", "image", "relative path"},
        {"image-missing.json", "image", "cannot read the picture"},
    };
    for (const Case& c : cases) {
        std::vector<SerialError> errors;
        EXPECT_FALSE(SpriteAtlas::LoadFromFile(kData / c.file, &errors)) << c.file;
        // Stops the test before errors[0] is read from an empty list.
        ASSERT_EQ(errors.size(), 1u) << c.file;
        EXPECT_EQ(errors[0].path, c.path) << c.file;
        EXPECT_NE(errors[0].message.find(c.expect), std::string::npos) << errors[0].message;
    }
    std::vector<SerialError> errors;
    EXPECT_FALSE(SpriteAtlas::Load(AssetRef("no/such/atlas.json"), &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, "no/such/atlas.json");
}

TEST(SpriteAtlas, CreateBuildsAnAtlasInMemory) {
    auto tex = std::make_shared<Texture>(10, 20, std::vector<uint8_t>(10 * 20 * 4, 255));
    // The rectangle is x, y, w, h: y 10 of 20 gives v 0.5, and 10 + 10 reaches v 1.
    auto atlas = SpriteAtlas::Create("mem", tex, {{"half", {0, 10, 5, 10}}});
    const Sprite* s = atlas->TryGetSprite("half");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->uvMin, glm::vec2(0.f, 0.5f));
    EXPECT_EQ(s->uvMax, glm::vec2(0.5f, 1.f));
    EXPECT_EQ(s->size(), glm::vec2(5, 10));
}

}  // namespace
}  // namespace tw
