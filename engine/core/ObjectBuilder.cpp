/*
 * Turns JSON descriptions into live object trees and live trees back into JSON. Building walks the
 * description depth-first: each object is created or taken from a template, then gets its
 * overrides, components and children, while problems are collected in one shared error list. A
 * FileRefs holds the ids of one file or copy, and its fixups run only after the tree is complete.
 * Describing takes two passes, first ids and poses, then components, so that references can name
 * objects found later in the walk.
 */
#include "engine/core/ObjectBuilder.h"

#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

#include <unordered_map>

namespace tw {

namespace {

// Ids of one file's objects.
class FileRefs : public RefContext {
public:
    // An "#ext:" id is an index into the externals list, used only when copying; an index past its
    // end gives null. Other ids are looked up among the objects built so far.
    GameObject* FindObject(const std::string& id) override {
        if (id.rfind("#ext:", 0) == 0 && externals) {
            size_t i = std::stoul(id.substr(5));
            return i < externals->size() ? (*externals)[i] : nullptr;
        }
        auto it = ids.find(id);
        return it == ids.end() ? nullptr : it->second;
    }
    // Objects of the described tree answer with their own id. An outside object gets a slot in
    // writeExternals, and the search reuses that slot: the first outsider is "#ext:0", the next
    // "#ext:1", and the first one met again is still "#ext:0".
    std::string IdOf(const GameObject* object) override {
        auto it = written.find(object);
        if (it != written.end()) return it->second;
        if (!writeExternals) return {};
        for (size_t i = 0; i < writeExternals->size(); ++i)
            if ((*writeExternals)[i] == object) return "#ext:" + std::to_string(i);
        writeExternals->push_back(const_cast<GameObject*>(object));
        return "#ext:" + std::to_string(writeExternals->size() - 1);
    }
    std::unordered_map<std::string, GameObject*> ids;
    const std::vector<GameObject*>* externals = nullptr;
    std::unordered_map<const GameObject*, std::string> written;
    std::vector<GameObject*>* writeExternals = nullptr;
};

const char* kObjectKeys[] = {"id",         "name",       "layer",    "active",
                             "persistent", "position",   "rotation", "scale",
                             "template",   "components", "children"};

struct Builder {
    std::vector<SerialError>& errors;
    std::string file;
    FileRefs& refs;
    // Pieces carry their own punctuation and are simply joined: "objects[0]" and ".children[2]"
    // give "objects[0].children[2]".
    std::vector<std::string> path;

    std::string PathString() const {
        std::string s;
        for (auto& p : path) s += p;
        return s;
    }
    void Err(const std::string& where, std::string msg) {
        std::string p = PathString() + where;
        // With an empty path a place such as ".layer" would start with a dot, so it is reported as
        // "layer".
        if (!p.empty() && p[0] == '.') p.erase(0, 1);
        errors.push_back({file, p, std::move(msg)});
    }

    // Returns null only when no object could be made; other errors are recorded and the build
    // continues with what is usable. The parent, when given, places the object and the scene is
    // not used.
    GameObject* BuildObject(const Json& d, Transform* parent, Scene* scene, int depth) {
        if (!d.is_object()) {
            Err("", std::string("expected an object description, found ") + JsonTypeName(d));
            return nullptr;
        }
        // Depth grows through children and templates alike, so a template that names itself ends
        // here instead of recursing forever. The root is 0, and depth 65 is the first refused.
        if (depth > 64) {
            Err("", "objects nested more than 64 deep (a template that contains itself?)");
            return nullptr;
        }
        for (auto it = d.begin(); it != d.end(); ++it) {
            bool known = false;
            for (const char* k : kObjectKeys) known |= it.key() == k;
            if (!known) Err("." + it.key(), "unknown object key");
        }
        GameObject* go = nullptr;
        if (auto t = d.find("template"); t != d.end()) {
            if (!t->is_string() || !IsSafeAssetPath(t->get<std::string>())) {
                Err(".template", "expected an asset path inside content/");
                return nullptr;
            }
            std::vector<SerialError> nested;
            auto tmpl = Assets::LoadTemplate(AssetRef(t->get<std::string>()), &nested);
            // Load errors are passed on even when the template did load.
            errors.insert(errors.end(), nested.begin(), nested.end());
            if (!tmpl) return nullptr;
            // The template has its own id space.
            FileRefs inner;
            // The inner builder starts with an empty path and the template's own file name, so
            // errors point into the template. Its ids stay in inner and cannot clash with those of
            // the enclosing file.
            Builder b{errors, tmpl->ref().path, inner, {}};
            go = b.BuildObject(tmpl->description(), parent, scene, depth + 1);
            // Inner lives only in this block, so its fixups have to run here, before the overrides
            // below are applied.
            inner.RunFixups(errors);
            if (!go) return nullptr;
        } else {
            std::string name = "GameObject";
            if (auto n = d.find("name"); n != d.end()) {
                if (n->is_string())
                    name = n->get<std::string>();
                else
                    Err(".name", "expected a string");
            }
            go = parent ? World::Get().CreateObject(name, parent)
                        : World::Get().CreateObjectInScene(name, scene);
        }
        // A template root already has the template's name; this puts the name given beside
        // "template" over it.
        if (auto n = d.find("name"); n != d.end() && n->is_string())
            go->SetName(n->get<std::string>());
        // The first object to use an id keeps it, so after a duplicate is reported, references
        // still lead to the earlier object.
        if (auto id = d.find("id"); id != d.end()) {
            if (!id->is_string())
                Err(".id", "expected a string");
            else if (!refs.ids.emplace(id->get<std::string>(), go).second)
                Err(".id", "id \"" + id->get<std::string>() + "\" is used twice in this file");
        }
        // Transform and flags through an archive so the errors read alike.
        Archive ar = Archive::Reader(d, file, &refs);
        ar.ShareErrors(&errors);
        std::string here = PathString();
        if (!here.empty() && here[0] == '.') here.erase(0, 1);
        if (!here.empty()) ar.PushPath(here);
        // Starts from the object's present values, so a key that is absent leaves the template's
        // value alone. With a template on layer 5 and no "layer" key here, 5 is read, kept and set
        // again.
        struct Pose {
            glm::vec3 position{0.f};
            glm::quat rotation{1, 0, 0, 0};
            glm::vec3 scale{1.f};
            int layer = 0;
            bool active = true;
            bool persistent = false;
        } pose{go->transform().localPosition(),
               go->transform().localRotation(),
               go->transform().localScale(),
               go->layer(),
               go->activeSelf(),
               false};
        // Field names are bare keys; the path prefix is added by the pushes above.
        auto field = [&](const char* key, auto& v) {
            if (d.contains(key)) {
                ar.PushPath(key);
                ar.ReadValue(d[key], v);
                ar.PopPath();
            }
        };
        field("position", pose.position);
        field("rotation", pose.rotation);
        field("scale", pose.scale);
        field("layer", pose.layer);
        field("active", pose.active);
        field("persistent", pose.persistent);
        // SetLayer would refuse the value and keep the old one; replacing it first means that a
        // bad layer ends as 0, even over a template's layer.
        if (pose.layer < 0 || pose.layer > 31) {
            Err(".layer", "expected a layer from 0 to 31");
            pose.layer = 0;
        }
        go->transform().SetLocalPosition(pose.position);
        go->transform().SetLocalRotation(pose.rotation);
        go->transform().SetLocalScale(pose.scale);
        go->SetLayer(pose.layer);
        go->SetActive(pose.active);

        if (auto cs = d.find("components"); cs != d.end()) {
            if (!cs->is_array()) {
                Err(".components", "expected an array");
            } else {
                for (size_t i = 0; i < cs->size(); ++i) {
                    const Json& cd = (*cs)[i];
                    std::string idx = "components[" + std::to_string(i) + "]";
                    std::string where = "." + idx;
                    if (!cd.is_object() || !cd.contains("type") || !cd["type"].is_string()) {
                        Err(where, "expected an object with a \"type\" string");
                        continue;
                    }
                    std::string type = cd["type"].get<std::string>();
                    // The component joins the object before its fields are read. LoadScene
                    // suspends activation around the whole build so that Awake does not see the
                    // default values.
                    Component* c = go->AddComponentByName(type);
                    if (!c) {
                        Err(where + ".type", "unknown component type \"" + type + "\"");
                        continue;
                    }
                    // The archive keeps its own path, so the index is pushed there to make field
                    // errors name the component, as in "components[1]".
                    ar.PushPath(idx);
                    ar.ReadRecord(cd, *c, "type");
                    ar.PopPath();
                }
            }
        }
        if (auto ch = d.find("children"); ch != d.end()) {
            if (!ch->is_array()) {
                Err(".children", "expected an array");
            } else {
                for (size_t i = 0; i < ch->size(); ++i) {
                    path.push_back(".children[" + std::to_string(i) + "]");
                    // The result is not needed, because the parent transform places the child. A
                    // child that fails leaves its error behind and its siblings are still built.
                    BuildObject((*ch)[i], &go->transform(), nullptr, depth + 1);
                    path.pop_back();
                }
            }
        }
        // False does not undo anything: a template root that already marked itself persistent in
        // the inner build stays so.
        if (pose.persistent) {
            if (parent)
                Err(".persistent", "only root objects can be persistent");
            else
                go->MarkPersistent();
        }
        return go;
    }
};

// First pass. Ids are handed out parent first, then child by child: the root is o0, its first
// child o1, that child's first child o2. The components array is left empty for
// DescribeComponents.
Json DescribeObject(GameObject& go, FileRefs& refs, int& counter) {
    Json d = Json::object();
    std::string id = "o" + std::to_string(counter++);
    refs.written[&go] = id;
    d["id"] = id;
    d["name"] = go.name();
    d["layer"] = go.layer();
    d["active"] = go.activeSelf();
    Json tmp;
    Archive w = Archive::Writer(tmp, &refs);
    d["position"] = w.WriteValue(go.transform().localPosition());
    d["rotation"] = w.WriteValue(go.transform().localRotation());
    d["scale"] = w.WriteValue(go.transform().localScale());
    d["components"] = Json::array();
    d["children"] = Json::array();
    for (Transform* c : go.transform().children())
        d["children"].push_back(DescribeObject(c->gameObject(), refs, counter));
    return d;
}

// Second pass, run when refs.written holds the whole tree, so a reference to any object in it is
// written as its id rather than as an external. Children are matched to their nodes by position,
// so the tree must not change between the passes.
void DescribeComponents(GameObject& go, Json& d, FileRefs& refs) {
    Json& list = d["components"];
    for (auto& c : go.components()) {
        std::string_view type = ComponentRegistry::NameOf(*c);
        if (type.empty()) continue;  // only registered types can be rebuilt
        Json node;
        Archive w = Archive::Writer(node, &refs);
        Json fields = w.WriteRecord(*c);
        Json cd = Json::object();
        cd["type"] = std::string(type);
        for (auto it = fields.begin(); it != fields.end(); ++it) cd[it.key()] = it.value();
        list.push_back(std::move(cd));
    }
    size_t i = 0;
    for (Transform* c : go.transform().children())
        DescribeComponents(c->gameObject(), d["children"][i++], refs);
}

}  // namespace

GameObject* ObjectBuilder::Build(const Json& desc, const std::string& file, Transform* parent,
                                 Scene* scene, std::vector<SerialError>& errors) {
    FileRefs refs;
    Builder b{errors, file, refs, {}};
    GameObject* go = b.BuildObject(desc, parent, scene, 0);
    // References may point at objects further on in the description, so they wait until all of it
    // is built.
    refs.RunFixups(errors);
    return go;
}

// One FileRefs serves the whole list: ids must be unique across all roots, and one root's tree may
// refer to another's. Entries that fail are left out of roots, so positions there can differ from
// those in the file.
void ObjectBuilder::BuildAll(const Json& list, const std::string& file, Scene* scene,
                             std::vector<GameObject*>& roots, std::vector<SerialError>& errors) {
    FileRefs refs;
    Builder b{errors, file, refs, {}};
    for (size_t i = 0; i < list.size(); ++i) {
        b.path = {"objects[" + std::to_string(i) + "]"};
        if (GameObject* go = b.BuildObject(list[i], nullptr, scene, 0)) roots.push_back(go);
    }
    refs.RunFixups(errors);
}

// The "#ext:" ids in the result are positions in externals, so BuildCopy needs the same list in
// the same order.
Json ObjectBuilder::Describe(GameObject& root, std::vector<GameObject*>& externals) {
    FileRefs refs;
    refs.writeExternals = &externals;
    int counter = 0;
    // Ids first, so references anywhere in the tree find their targets.
    Json d = DescribeObject(root, refs, counter);
    DescribeComponents(root, d, refs);
    return d;
}

GameObject* ObjectBuilder::BuildCopy(const Json& desc, const std::vector<GameObject*>& externals,
                                     Transform* parent, std::vector<SerialError>& errors) {
    FileRefs refs;
    refs.externals = &externals;
    Builder b{errors, "<copy>", refs, {}};
    // A copy without a parent becomes a root of the active scene, which need not be the scene of
    // its source.
    GameObject* go = b.BuildObject(desc, parent, parent ? nullptr : World::Get().activeScene(), 0);
    refs.RunFixups(errors);
    return go;
}

}  // namespace tw
