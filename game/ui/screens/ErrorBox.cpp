/*
 * Builds the error box from its layout template, fills in the texts and shows at most one box at a
 * time through the static current_ pointer. Show retires the old box, builds and checks the new
 * one, and registers it last. A press on OK unregisters the box, asks for its destruction and then
 * runs the caller's callback.
 */
#include "ui/screens/ErrorBox.h"

#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace {

// Gives null both when the path leads to no child and when the child lacks the component, so one
// test by the caller covers both cases.
template <typename T>
T* Part(tw::GameObject* root, const char* path) {
    tw::Transform* t = root->transform().Find(path);
    return t ? t->gameObject().GetComponent<T>() : nullptr;
}

}  // namespace

ErrorBox* ErrorBox::Show(const std::string& headline, const std::string& detail,
                         std::function<void()> onOk) {
    // The old box loses its callback and its registration before destruction is requested, so
    // being replaced never counts as a press on OK.
    if (current_) {
        tw::GameObject& old = current_->gameObject();
        current_->_onOk = nullptr;
        current_ = nullptr;
        tw::World::Get().RequestDestroy(&old);
    }
    std::vector<tw::SerialError> errors;
    std::shared_ptr<tw::ObjectTemplate> layout =
        tw::Assets::LoadTemplate(tw::AssetRef(kLayout), &errors);
    for (const tw::SerialError& e : errors) tw::LogError("{0}", e.ToString());
    if (!layout) {
        tw::LogError("The error box {0} could not be built", kLayout);
        return nullptr;
    }
    tw::GameObject* root = tw::Instantiate(*layout);
    auto* box = root->AddComponent<ErrorBox>();
    box->_headline = Part<tw::Text>(root, "Panel/Headline");
    box->_detail = Part<tw::Text>(root, "Panel/Detail");
    box->_okLabel = Part<tw::Text>(root, "Panel/OkButton/Label");
    box->_okButton = Part<tw::Button>(root, "Panel/OkButton");
    // The button's label is not required: without it the box still works and okLabel() returns an
    // empty string.
    if (!box->_headline || !box->_detail || !box->_okButton) {
        tw::LogError("The error box {0} lacks Panel/Headline, Panel/Detail or Panel/OkButton",
                     kLayout);
        tw::World::Get().RequestDestroy(root);
        return nullptr;
    }
    // The scene it was built in may be the one being replaced.
    root->MarkPersistent();
    box->_headline->SetText(headline);
    box->_detail->SetText(detail);
    box->_onOk = std::move(onOk);
    box->_okButton->onClick.AddListener([box] { box->OnOk(); });
    // Registered once everything is wired, so the failure paths above leave no half-built box as
    // the current one.
    current_ = box;
    return box;
}

void ErrorBox::OnDestroy() {
    // A replaced box may be destroyed after its successor has registered; the test keeps it from
    // clearing the successor's pointer.
    if (current_ == this) current_ = nullptr;
}

void ErrorBox::OnOk() {
    // Ignores a press on a box that was replaced or already closed, so a second press does
    // nothing.
    if (current_ != this) return;
    // The callback is moved to a local so that it no longer depends on the box, and it runs last
    // so that it may call Show again.
    std::function<void()> onOk = std::move(_onOk);
    _onOk = nullptr;
    current_ = nullptr;
    tw::World::Get().RequestDestroy(&gameObject());
    if (onOk) onOk();
}

std::string ErrorBox::headline() const {
    return _headline ? _headline->text() : std::string();
}

std::string ErrorBox::detail() const {
    return _detail ? _detail->text() : std::string();
}

std::string ErrorBox::okLabel() const {
    return _okLabel ? _okLabel->text() : std::string();
}

TW_COMPONENT(ErrorBox)
