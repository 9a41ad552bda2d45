// Small components the core tests build scenes from.
#pragma once

#include "engine/core/Archive.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <string>
#include <vector>

namespace coretest {

// Every hook appends "<name>.<Hook>" to one shared journal.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public tw::Component {
public:
    std::string label = "r";
    void Awake() override { Journal().push_back(label + ".Awake"); }
    void OnEnable() override { Journal().push_back(label + ".OnEnable"); }
    void OnDisable() override { Journal().push_back(label + ".OnDisable"); }
    void Start() override { Journal().push_back(label + ".Start"); }
    void Update() override { Journal().push_back(label + ".Update"); }
    void LateUpdate() override { Journal().push_back(label + ".LateUpdate"); }
    void OnDestroy() override { Journal().push_back(label + ".OnDestroy"); }
    void Serialize(tw::Archive& ar) override { ar.Field("label", label); }
};

class Counter : public tw::Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

// Holds references to other objects of its file, and a few plain fields.
class Linker : public tw::Component {
public:
    tw::GameObject* target = nullptr;
    Recorder* recorder = nullptr;
    int count = 3;
    float speed = 1.5f;
    std::vector<int> values;
    tw::AssetRef asset;
    std::vector<tw::GameObject*> targets;
    // What Awake saw, to prove references are set before hooks run.
    bool sawRecorderInAwake = false;
    void Awake() override { sawRecorderInAwake = recorder != nullptr; }
    void Serialize(tw::Archive& ar) override {
        ar.Field("target", target);
        ar.Field("recorder", recorder);
        ar.Field("count", count, 0, 10);
        ar.Field("speed", speed);
        ar.Field("values", values);
        ar.Field("asset", asset);
        ar.Field("targets", targets);
    }
};

}  // namespace coretest
