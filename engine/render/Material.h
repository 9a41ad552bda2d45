// Materials: how a surface looks. Shared by default; an object that changes its look
// takes its own copy (Clone, or MeshRenderer::material()).
// A material file (JSON) holds the serialised fields:
//   {"color": [r,g,b,a], "mainTexture": "textures/water.png", "mainTextureOffset": [u,v],
//    "mainTextureScale": [u,v], "transparent": false, "lit": true}
#pragma once

#include "engine/base/Color.h"
#include "engine/core/Archive.h"
#include "engine/core/AssetRef.h"
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace tw {

class Material {
public:
    Material() = default;
    explicit Material(Color c, bool lit = true) : color_(c), lit_(lit) {}

    // Cached by reference; treat loaded materials as read-only and Clone to change them.
    static std::shared_ptr<Material> Load(const AssetRef& ref,
                                          std::vector<SerialError>* errors = nullptr);
    static void ReleaseAll();
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    // The main texture (white when none); a texture named by reference loads on first use.
    std::shared_ptr<Texture> mainTexture() const;
    void SetMainTexture(std::shared_ptr<Texture> texture);
    const AssetRef& mainTextureRef() const { return mainTextureRef_; }
    // Scroll and tiling of the main texture, in texture widths (1 = one whole texture).
    glm::vec2 mainTextureOffset() const { return mainTextureOffset_; }
    void SetMainTextureOffset(glm::vec2 offset) { mainTextureOffset_ = offset; }
    glm::vec2 mainTextureScale() const { return mainTextureScale_; }
    void SetMainTextureScale(glm::vec2 scale) { mainTextureScale_ = scale; }
    // Transparent surfaces blend with alpha, draw after opaque ones and cast no shadow.
    bool transparent() const { return transparent_; }
    void SetTransparent(bool t) { transparent_ = t; }
    // Unlit surfaces show their colour as it is, without light or shadow.
    bool lit() const { return lit_; }
    void SetLit(bool lit) { lit_ = lit; }

    void Serialize(Archive& ar);

private:
    Color color_ = Color::White();
    AssetRef mainTextureRef_;
    mutable std::shared_ptr<Texture> mainTexture_;
    mutable bool textureTried_ = false;
    glm::vec2 mainTextureOffset_{0.f};
    glm::vec2 mainTextureScale_{1.f};
    bool transparent_ = false;
    bool lit_ = true;
};

// Colours in data files are [r, g, b, a] arrays (a may be left out: opaque).
void ColorField(Archive& ar, const char* key, Color& color);

}  // namespace tw
