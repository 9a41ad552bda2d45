// The message box that tells the player a start-up or a scene change went wrong: a
// one-sentence headline, the first line of the error, and an OK button. It draws over
// every other canvas and survives scene changes, so it can stand up before the home
// scene (and the UI manager) exist. The notification screen takes it over once it
// exists.
#pragma once

#include "engine/core/Component.h"

#include <functional>
#include <string>

namespace tw {
class Button;
class Text;
}  // namespace tw

class ErrorBox : public tw::Component {
public:
    static constexpr const char* kLayout = "ui/error_box.template.json";

    // Shows the box (replacing one already up); onOk runs once, when OK is pressed, after
    // the box has gone. Null when the layout cannot be built (logged).
    static ErrorBox* Show(const std::string& headline, const std::string& detail,
                          std::function<void()> onOk);
    // The box on screen, or null.
    static ErrorBox* Current() { return current_; }

    void OnDestroy() override;

    // What the box shows, read from its texts.
    std::string headline() const;
    std::string detail() const;
    std::string okLabel() const;
    tw::Button* okButton() const { return _okButton; }

private:
    void OnOk();

    tw::Text* _headline = nullptr;
    tw::Text* _detail = nullptr;
    tw::Text* _okLabel = nullptr;
    tw::Button* _okButton = nullptr;
    std::function<void()> _onOk;

    static inline ErrorBox* current_ = nullptr;
};
