// Shows a model file under its object: on Awake the model's objects (bones, named
// children, parts) are built as children, once. Data files:
//   {"type": "ModelRenderer", "model": "models/troop.model.json"}
#pragma once

#include "engine/core/AssetRef.h"
#include "engine/core/Component.h"
#include "engine/render/Model.h"

#include <memory>
#include <string_view>

namespace tw {

class ModelRenderer : public Component {
public:
    const AssetRef& modelRef() const { return modelRef_; }
    // Loads and builds at once (replacing a model built before); false on errors (logged).
    bool SetModel(const AssetRef& ref);
    const std::shared_ptr<Model>& model() const { return model_; }
    // The container object of the built model, null before it is built.
    GameObject* root() const { return root_; }
    // A bone or named child below the model root (null when none).
    Transform* FindBone(std::string_view name) const;
    Transform* FindChild(std::string_view name) const { return FindBone(name); }

    void Serialize(Archive& ar) override;
    void Awake() override;

private:
    bool Build();

    AssetRef modelRef_;
    std::shared_ptr<Model> model_;
    GameObject* root_ = nullptr;
};

}  // namespace tw
