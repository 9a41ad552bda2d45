// The notification window's one-button message box. A new message replaces the text of
// one on screen; messages do not queue.
#pragma once

#include "engine/core/Component.h"

#include <string>

namespace tw {
class Button;
class Text;
}  // namespace tw

class NotiWindow;

class NotiMessage : public tw::Component {
public:
    void Setup(NotiWindow* owner);
    void SetVisible(bool isVisible);
    void ShowMessage(const std::string& message);
    void OKBtnPressed();

    bool isVisible() const;
    std::string message() const;

    void Serialize(tw::Archive& ar) override;

private:
    tw::Text* _messageTxt = nullptr;
    tw::Button* _okBtn = nullptr;
    NotiWindow* _notiWindow = nullptr;
};
