// Builds object trees from their JSON descriptions and writes live trees back out.
// Used by scene loading, template instantiation and object cloning.
//
// An object description:
//   { "id": "gm",                       optional, for references from this file
//     "name": "Root", "layer": 0, "active": true, "persistent": false,
//     "position": [0,0,0], "rotation": [x,y,z] (Euler degrees) or [x,y,z,w],
//     "scale": [1,1,1],
//     "template": "templates/house.template.json",   optional: build that template here
//     "components": [ { "type": "MeshRenderer", ...fields } ],
//     "children": [ ...object descriptions ] }
// With "template", the keys given here override the template root's own values and
// "components"/"children" are added to it.
#pragma once

#include "engine/core/Archive.h"

#include <string>
#include <vector>

namespace tw {

class GameObject;
class Scene;
class Transform;

class ObjectBuilder {
public:
    // Builds one tree (activation is left to the caller via World::ResumeActivation).
    // Either parent or scene places the root. Errors are appended; the build goes on.
    static GameObject* Build(const Json& desc, const std::string& file, Transform* parent,
                             Scene* scene, std::vector<SerialError>& errors);
    // Builds every object of a list into one scene with one id space (a scene file).
    static void BuildAll(const Json& list, const std::string& file, Scene* scene,
                         std::vector<GameObject*>& roots, std::vector<SerialError>& errors);
    // Describes a live tree so that Build makes a copy of it; references to objects
    // outside the tree are kept pointing at them.
    static Json Describe(GameObject& root, std::vector<GameObject*>& externals);
    static GameObject* BuildCopy(const Json& desc, const std::vector<GameObject*>& externals,
                                 Transform* parent, std::vector<SerialError>& errors);
};

}  // namespace tw
