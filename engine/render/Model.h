// Low-poly models as text: parts that are primitives or tool-made meshes, each with a
// transform and a colour, optionally attached to a named bone or grouped under a named
// child object (a banner "Flag", a house's intact and ruined bodies). A JSON file:
//   {"name": "troop",
//    "bones": [{"name": "hips", "parent": "", "position": [0, 0.9, 0]}, ...],
//    "children": [{"name": "Flag", "bone": "chest", "position": [..], "active": true}],
//    "parts": [{"name": "Body", "primitive": "capsule", "position": [0, 0.2, 0],
//               "rotation": [0, 0, 0], "scale": [0.5, 0.4, 0.35], "color": [r, g, b, a],
//               "bone": "hips", "child": "", "lit": true, "castShadows": true}, ...]}
// Rotations are Euler angles in degrees. A part names "primitive" (box, plane, quad,
// cylinder, cone, sphere, capsule, ramp) or "mesh" (a mesh file reference), or a
// "material" file instead of "color". Bones become child transforms named after them,
// in the order listed (a bone's parent must come before it), so an animator that moves
// transforms by bone name drives the attached parts.
#pragma once

#include "engine/base/Color.h"
#include "engine/core/Archive.h"
#include "engine/core/AssetRef.h"

#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace tw {

class GameObject;
class Transform;
class Material;
class Mesh;

struct ModelBone {
    std::string name;
    std::string parent;
    glm::vec3 position{0.f};
    glm::vec3 rotation{0.f};
    void Serialize(Archive& ar);
};

struct ModelChild {
    std::string name;
    std::string bone;
    glm::vec3 position{0.f};
    glm::vec3 rotation{0.f};
    glm::vec3 scale{1.f};
    bool active = true;
    void Serialize(Archive& ar);
};

struct ModelPart {
    std::string name;
    std::string primitive;
    AssetRef mesh;
    AssetRef material;
    glm::vec3 position{0.f};
    glm::vec3 rotation{0.f};
    glm::vec3 scale{1.f};
    Color color = Color::White();
    bool lit = true;
    bool castShadows = true;
    std::string bone;
    std::string child;
    void Serialize(Archive& ar);
};

class Model {
public:
    std::string name;
    std::vector<ModelBone> bones;
    std::vector<ModelChild> children;
    std::vector<ModelPart> parts;

    void Serialize(Archive& ar);

    // Cached by reference until ReleaseAll. Null when the file cannot be used; every
    // problem (file, path inside it, what was expected) is appended to errors.
    static std::shared_ptr<Model> Load(const AssetRef& ref,
                                       std::vector<SerialError>* errors = nullptr);
    static std::shared_ptr<Model> FromJson(const Json& json, const std::string& file,
                                           std::vector<SerialError>* errors = nullptr);
    static void ReleaseAll();

    // Builds the model under parent: one container object named after the model holding
    // bones, children and parts (each part an object with a MeshRenderer). Parts of one
    // colour share a material.
    GameObject* Build(Transform& parent) const;

private:
    // Checks names and references once everything is read.
    void Validate(const std::string& file, std::vector<SerialError>& errors);
    std::shared_ptr<Material> MaterialFor(const ModelPart& part) const;
    std::shared_ptr<Mesh> MeshFor(const ModelPart& part) const;

    mutable std::map<std::tuple<float, float, float, float, bool, std::string>,
                     std::shared_ptr<Material>>
        materials_;
};

}  // namespace tw
