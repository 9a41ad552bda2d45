#include "engine/render/ModelRenderer.h"

#include "engine/base/Log.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace tw {

namespace {
Transform* FindBelow(Transform& t, std::string_view name) {
    for (Transform* c : t.children()) {
        if (c->gameObject().name() == name) return c;
        if (Transform* f = FindBelow(*c, name)) return f;
    }
    return nullptr;
}
}  // namespace

void ModelRenderer::Serialize(Archive& ar) {
    ar.Field("model", modelRef_);
}

bool ModelRenderer::Build() {
    std::vector<SerialError> errors;
    model_ = Model::Load(modelRef_, &errors);
    if (!model_) {
        for (auto& e : errors) LogError("Model not loaded: {0}", e.ToString());
        return false;
    }
    // A copy of an object that already carries the built model (Instantiate of a live
    // object) keeps that copy instead of building a second one.
    for (Transform* c : transform().children())
        if (c->gameObject().name() == model_->name && !c->gameObject().isDestroying()) {
            root_ = &c->gameObject();
            return true;
        }
    root_ = model_->Build(transform());
    return true;
}

bool ModelRenderer::SetModel(const AssetRef& ref) {
    if (root_) {
        // Outside a frame this destroys at once: root_ must not be touched afterwards.
        GameObject* old = root_;
        root_ = nullptr;
        GameObject::Destroy(old);
    }
    modelRef_ = ref;
    return Build();
}

void ModelRenderer::Awake() {
    if (!root_ && !modelRef_.empty()) Build();
}

Transform* ModelRenderer::FindBone(std::string_view name) const {
    return root_ ? FindBelow(root_->transform(), name) : nullptr;
}

TW_COMPONENT(ModelRenderer)

}  // namespace tw
