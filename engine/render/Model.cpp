/*
 * Reads a model description, checks it and turns it into a tree of game objects. Load goes through
 * the cache and FromJson, which runs Validate only after a clean read; Build then relies on the
 * names and order Validate has accepted. Bones are created first, then children, then parts,
 * because each group may hang from an earlier one. Materials are kept per model in materials_, so
 * repeated builds reuse them.
 */
#include "engine/render/Model.h"

#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

#include <set>
#include <unordered_map>

namespace tw {

namespace {
// Constructed on first use, so it is ready even if called while other static objects are being set
// up.
std::unordered_map<std::string, std::shared_ptr<Model>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<Model>> cache;
    return cache;
}
}  // namespace

void ModelBone::Serialize(Archive& ar) {
    ar.Field("name", name);
    ar.Field("parent", parent);
    ar.Field("position", position);
    ar.Field("rotation", rotation);
}

void ModelChild::Serialize(Archive& ar) {
    ar.Field("name", name);
    ar.Field("bone", bone);
    ar.Field("position", position);
    ar.Field("rotation", rotation);
    ar.Field("scale", scale);
    ar.Field("active", active);
}

void ModelPart::Serialize(Archive& ar) {
    ar.Field("name", name);
    ar.Field("primitive", primitive);
    ar.Field("mesh", mesh);
    ar.Field("material", material);
    ar.Field("position", position);
    ar.Field("rotation", rotation);
    ar.Field("scale", scale);
    ColorField(ar, "color", color);
    ar.Field("lit", lit);
    ar.Field("castShadows", castShadows);
    ar.Field("bone", bone);
    ar.Field("child", child);
}

void Model::Serialize(Archive& ar) {
    ar.Field("name", name);
    ar.Field("bones", bones);
    ar.Field("children", children);
    ar.Field("parts", parts);
}

// Appends each problem it finds instead of stopping at the first, so one run reports them
// together. Bones go first, as the checks on children and parts need the full set of bone names.
void Model::Validate(const std::string& file, std::vector<SerialError>& errors) {
    auto err = [&](std::string path, std::string msg) {
        errors.push_back({file, std::move(path), std::move(msg)});
    };
    std::set<std::string> boneNames;
    for (size_t i = 0; i < bones.size(); ++i) {
        std::string path = "bones[" + std::to_string(i) + "]";
        const ModelBone& b = bones[i];
        if (b.name.empty())
            err(path + ".name", "expected a bone name");
        else if (boneNames.count(b.name))
            err(path + ".name", "bone \"" + b.name + "\" defined twice");
        // boneNames holds only the bones before this one, so an unknown parent, a later parent and
        // a bone naming itself are all rejected. Build depends on this order, since it needs the
        // parent's transform when it creates the bone.
        if (!b.parent.empty() && !boneNames.count(b.parent))
            err(path + ".parent",
                "bone \"" + b.parent + "\" referred to, but not defined before this bone");
        boneNames.insert(b.name);
    }
    std::set<std::string> childNames;
    for (size_t i = 0; i < children.size(); ++i) {
        std::string path = "children[" + std::to_string(i) + "]";
        const ModelChild& c = children[i];
        if (c.name.empty())
            err(path + ".name", "expected a child name");
        else if (childNames.count(c.name))
            err(path + ".name", "child \"" + c.name + "\" defined twice");
        if (!c.bone.empty() && !boneNames.count(c.bone))
            err(path + ".bone", "bone \"" + c.bone + "\" referred to, but never defined");
        childNames.insert(c.name);
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string path = "parts[" + std::to_string(i) + "]";
        const ModelPart& p = parts[i];
        bool hasPrim = !p.primitive.empty(), hasMesh = !p.mesh.empty();
        // Equal flags mean that both or neither were given; exactly one is required.
        if (hasPrim == hasMesh) {
            err(path, "expected either \"primitive\" or \"mesh\"");
        } else if (hasPrim) {
            PrimitiveType t;
            if (!ParsePrimitiveType(p.primitive, t))
                err(path + ".primitive",
                    "expected box, plane, quad, cylinder, cone, sphere, capsule or ramp, found \"" +
                        p.primitive + "\"");
        } else if (!Assets::Exists(p.mesh)) {
            err(path + ".mesh", "mesh file \"" + p.mesh.path + "\" not found");
        }
        if (!p.material.empty() && !Assets::Exists(p.material))
            err(path + ".material", "material file \"" + p.material.path + "\" not found");
        if (!p.bone.empty() && !boneNames.count(p.bone))
            err(path + ".bone", "bone \"" + p.bone + "\" referred to, but never defined");
        if (!p.child.empty() && !childNames.count(p.child))
            err(path + ".child", "child \"" + p.child + "\" referred to, but never defined");
        if (!p.bone.empty() && !p.child.empty())
            err(path,
                "a part hangs from a bone or from a child, not both (give the child the bone)");
    }
}

std::shared_ptr<Model> Model::FromJson(const Json& json, const std::string& file,
                                       std::vector<SerialError>* errors) {
    std::vector<SerialError> local;
    auto model = std::make_shared<Model>();
    Archive ar = Archive::Reader(json, file);
    ar.ShareErrors(&local);
    ar.Value(*model);
    // Skipped after read errors, because values that were not read properly could set off further,
    // misleading messages.
    if (local.empty()) model->Validate(file, local);
    // A model without a name takes the file name up to its first dot: "models/troop.model.json"
    // has the stem "troop.model" and becomes "troop". ModelRenderer later uses this name to
    // recognise a model that is already built.
    if (model->name.empty()) {
        std::string stem = std::filesystem::path(file).stem().string();
        auto dot = stem.find('.');
        model->name = dot == std::string::npos ? stem : stem.substr(0, dot);
    }
    if (!local.empty()) {
        if (errors) errors->insert(errors->end(), local.begin(), local.end());
        return nullptr;
    }
    return model;
}

std::shared_ptr<Model> Model::Load(const AssetRef& ref, std::vector<SerialError>* errors) {
    return Assets::LoadCachedJson(Cache(), ref, errors, &Model::FromJson);
}

// Drops only the cache's references; a model still held elsewhere lives on until its last holder
// lets go.
void Model::ReleaseAll() {
    Cache().clear();
}

// The key compares the colour components exactly, together with lit and the material path. Parts
// that match in all of these get the same material object, so a change to it shows on all of them.
std::shared_ptr<Material> Model::MaterialFor(const ModelPart& p) const {
    auto key = std::make_tuple(p.color.r, p.color.g, p.color.b, p.color.a, p.lit, p.material.path);
    // operator[] adds a null entry for a new key, and m refers into the map, so the assignments
    // below fill the cache itself.
    auto& m = materials_[key];
    if (!m) {
        if (!p.material.empty()) {
            m = Material::Load(p.material);
        }
        // Reached for parts without a material file and also when loading the file gave null, so
        // the result is never null.
        if (!m) {
            m = std::make_shared<Material>(p.color, p.lit);
            // An alpha below 1 makes the material transparent, and DrawFlagsOf then leaves the
            // part out of the shadow casters even if castShadows is set.
            if (p.color.a < 1.f) m->SetTransparent(true);
        }
    }
    return m;
}

std::shared_ptr<Mesh> Model::MeshFor(const ModelPart& p) const {
    PrimitiveType t;
    if (!p.primitive.empty() && ParsePrimitiveType(p.primitive, t)) return Mesh::GetPrimitive(t);
    if (!p.mesh.empty()) {
        std::vector<SerialError> errors;
        auto mesh = Mesh::Load(p.mesh, &errors);
        for (auto& e : errors) LogError("Model {0}: {1}", name, e.ToString());
        // May be null after a failed load; the part's MeshRenderer then draws nothing, while its
        // object still exists.
        return mesh;
    }
    return nullptr;
}

// The name lookups use at(), which throws on an unknown name, so a Model filled in by code must
// keep to the rules of Validate, including parents listed before their bones. Each object takes
// its layer from parent by way of root.
GameObject* Model::Build(Transform& parent) const {
    World& w = World::Get();
    GameObject* root = w.CreateObject(name, &parent);
    root->SetLayer(parent.gameObject().layer());
    std::map<std::string, Transform*> boneT, childT;
    auto place = [](GameObject* go, glm::vec3 pos, glm::vec3 euler, glm::vec3 scale) {
        go->transform().SetLocalPosition(pos);
        go->transform().SetLocalRotation(EulerDegrees(euler));
        go->transform().SetLocalScale(scale);
    };
    for (const ModelBone& b : bones) {
        Transform* p = b.parent.empty() ? &root->transform() : boneT.at(b.parent);
        GameObject* go = w.CreateObject(b.name, p);
        go->SetLayer(root->layer());
        place(go, b.position, b.rotation, glm::vec3(1.f));
        boneT[b.name] = &go->transform();
    }
    for (const ModelChild& c : children) {
        Transform* p = c.bone.empty() ? &root->transform() : boneT.at(c.bone);
        GameObject* go = w.CreateObject(c.name, p);
        go->SetLayer(root->layer());
        place(go, c.position, c.rotation, c.scale);
        childT[c.name] = &go->transform();
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const ModelPart& p = parts[i];
        Transform* at = &root->transform();
        if (!p.bone.empty())
            at = boneT.at(p.bone);
        else if (!p.child.empty())
            at = childT.at(p.child);
        // An unnamed part is named after its index in the list: the third one, i = 2, becomes
        // "Part2".
        GameObject* go = w.CreateObject(p.name.empty() ? "Part" + std::to_string(i) : p.name, at);
        go->SetLayer(root->layer());
        place(go, p.position, p.rotation, p.scale);
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->SetMesh(MeshFor(p));
        mr->SetSharedMaterial(MaterialFor(p));
        mr->SetCastShadows(p.castShadows);
    }
    // Children switched off only after their parts exist, so the parts stay registered
    // correctly once the child is switched on again.
    for (const ModelChild& c : children)
        if (!c.active) childT[c.name]->gameObject().SetActive(false);
    return root;
}

}  // namespace tw
