// A drop-down list reduced to what the cheat panel needs: a list of names, the selected
// position, a label showing it and two arrows stepping through the list (wrapping).
#pragma once

#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace tw {
class Button;
class Text;
}  // namespace tw

class CheatDropDown : public tw::Component {
public:
    void Setup();
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& names);
    const std::vector<std::string>& options() const { return _options; }
    // The selected position; 0 for an empty list.
    int value() const { return _value; }
    // Clamped into the list.
    void SetValue(int position);
    void NextBtnPressed();
    void PrevBtnPressed();

    void Serialize(tw::Archive& ar) override;

private:
    void Refresh();

    tw::Text* _label = nullptr;
    tw::Button* _prevBtn = nullptr;
    tw::Button* _nextBtn = nullptr;
    std::vector<std::string> _options;
    int _value = 0;
};
