/*
 * Loads materials from files, shares them through a cache keyed by path and fetches their textures
 * on first use. Load fills a material through Serialize, which records only the texture's
 * reference; mainTexture() later turns that into a texture.
 */
#include "engine/render/Material.h"

#include "engine/base/Log.h"
#include "engine/core/Assets.h"

#include <unordered_map>

namespace tw {

namespace {
std::unordered_map<std::string, std::shared_ptr<Material>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<Material>> cache;
    return cache;
}
}  // namespace

void ColorField(Archive& ar, const char* key, Color& color) {
    if (ar.writing()) {
        glm::vec4 v{color.r, color.g, color.b, color.a};
        ar.Field(key, v);
        return;
    }
    const Json* in = ar.inNode();
    if (!in || !in->is_object()) return;
    auto it = in->find(key);
    if (it == in->end()) {
        ar.Field(key, color.r);  // marks the key as known; it is absent so nothing changes
        return;
    }
    // Three numbers mean an opaque colour. Anything else goes through the four-number read below,
    // and the colour changes only if that read adds no error.
    if (it->is_array() && it->size() == 3) {
        glm::vec3 v{color.r, color.g, color.b};
        ar.Field(key, v);
        color = Color{v.r, v.g, v.b, 1.f};
    } else {
        glm::vec4 v{color.r, color.g, color.b, color.a};
        size_t before = ar.errors().size();
        ar.Field(key, v);
        if (ar.errors().size() == before) color = Color{v.r, v.g, v.b, v.a};
    }
}

std::shared_ptr<Material> Material::Load(const AssetRef& ref, std::vector<SerialError>* errors) {
    auto it = Cache().find(ref.path);
    if (it != Cache().end()) return it->second;
    auto mat = std::make_shared<Material>();
    std::vector<SerialError> local;
    if (!Assets::LoadRecord(ref, *mat, local)) {
        if (errors) errors->insert(errors->end(), local.begin(), local.end());
        for (auto& e : local) LogError("Material {0}", e.ToString());
        return nullptr;
    }
    // Only successes are cached, so a material that failed is read again on the next Load.
    Cache()[ref.path] = mat;
    return mat;
}

void Material::ReleaseAll() {
    Cache().clear();
}

std::shared_ptr<Texture> Material::mainTexture() const {
    if (!mainTexture_ && !textureTried_ && !mainTextureRef_.empty()) {
        // Set before loading, so a texture that fails is tried and logged once, not on each call.
        // White is returned then but never stored.
        textureTried_ = true;
        std::string err;
        mainTexture_ = Texture::Load(mainTextureRef_, &err);
        if (!mainTexture_)
            LogError("Material texture: {0}", err);
        else
            mainTexture_->SetWrap(TextureWrap::Repeat);
    }
    return mainTexture_ ? mainTexture_ : Texture::White();
}

void Material::SetMainTexture(std::shared_ptr<Texture> texture) {
    mainTexture_ = std::move(texture);
    mainTextureRef_ = AssetRef();
    // Marks the lookup as done, so a null texture simply means white.
    textureTried_ = true;
}

void Material::Serialize(Archive& ar) {
    ColorField(ar, "color", color_);
    AssetRef before = mainTextureRef_;
    ar.Field("mainTexture", mainTextureRef_);
    // Reading the same reference again keeps the loaded texture; only a changed one drops it and
    // allows a new attempt.
    if (ar.reading() && !(before == mainTextureRef_)) {
        mainTexture_.reset();
        textureTried_ = false;
    }
    ar.Field("mainTextureOffset", mainTextureOffset_);
    ar.Field("mainTextureScale", mainTextureScale_);
    ar.Field("transparent", transparent_);
    ar.Field("lit", lit_);
}

}  // namespace tw
