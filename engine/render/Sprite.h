// Sprites: named rectangles of an atlas texture.
// An atlas is a JSON file next to its picture:
//   {"image": "x.png", "sprites": {"name": {"x": 0, "y": 0, "w": 16, "h": 16,
//                                           "border": [l, b, r, t]}}}
// x, y are pixels from the top-left corner of the picture; "border" (optional,
// pixels) is the nine-slice inset used by UI images. "image" is relative to the atlas.
#pragma once

#include "engine/core/Archive.h"
#include "engine/core/AssetRef.h"
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class SpriteAtlas;

struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    // Rectangle in pixels of the texture, from its top-left corner.
    int x = 0, y = 0, w = 0, h = 0;
    // Nine-slice insets in pixels: left, bottom, right, top.
    glm::vec4 border{0.f};
    // Texture coordinates of the rectangle: (u0, v0) top-left, (u1, v1) bottom-right.
    glm::vec2 uvMin{0.f}, uvMax{1.f};
    const SpriteAtlas* atlas = nullptr;

    glm::vec2 size() const { return {float(w), float(h)}; }
};

class SpriteAtlas {
public:
    // Reads the atlas and its picture. Null when it cannot be used; every problem
    // (file, JSON path, what was expected) is appended to errors.
    static std::shared_ptr<SpriteAtlas> LoadFromFile(const std::filesystem::path& file,
                                                     std::vector<SerialError>* errors = nullptr);
    // By asset reference ("sprites/classes.json"), cached until ReleaseAll.
    static std::shared_ptr<SpriteAtlas> Load(const AssetRef& ref,
                                             std::vector<SerialError>* errors = nullptr);
    static void ReleaseAll();
    // Builds an atlas in memory (tests, generated content).
    static std::shared_ptr<SpriteAtlas> Create(std::string name, std::shared_ptr<Texture> texture,
                                               const std::map<std::string, glm::ivec4>& rects);

    const std::string& name() const { return name_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // Null when the atlas has no sprite of that name.
    const Sprite* TryGetSprite(std::string_view spriteName) const;
    std::vector<std::string> spriteNames() const;
    size_t spriteCount() const { return sprites_.size(); }

private:
    void AddSprite(Sprite s);

    std::string name_;
    std::shared_ptr<Texture> texture_;
    std::map<std::string, Sprite, std::less<>> sprites_;
};

}  // namespace tw
