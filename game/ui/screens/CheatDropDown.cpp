/*
 * Holds a list of names with one selected position and repaints the label whenever the list or the
 * position changes. The arrows stay idle while the list is empty.
 */
#include "ui/screens/CheatDropDown.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <algorithm>

void CheatDropDown::Serialize(tw::Archive& ar) {
    ar.Field("_label", _label);
    ar.Field("_prevBtn", _prevBtn);
    ar.Field("_nextBtn", _nextBtn);
}

void CheatDropDown::Setup() {
    if (_prevBtn) _prevBtn->onClick.AddListener([this] { PrevBtnPressed(); });
    if (_nextBtn) _nextBtn->onClick.AddListener([this] { NextBtnPressed(); });
    Refresh();
}

void CheatDropDown::ClearOptions() {
    _options.clear();
    _value = 0;
    Refresh();
}

void CheatDropDown::AddOptions(const std::vector<std::string>& names) {
    _options.insert(_options.end(), names.begin(), names.end());
    Refresh();
}

void CheatDropDown::SetValue(int position) {
    // An empty list gives -1 here, so the upper bound is raised to 0, because std::clamp needs its
    // bounds in order. With three names, 7 becomes 2.
    const int last = static_cast<int>(_options.size()) - 1;
    _value = std::clamp(position, 0, std::max(last, 0));
    Refresh();
}

void CheatDropDown::NextBtnPressed() {
    if (_options.empty()) return;
    _value = (_value + 1) % static_cast<int>(_options.size());
    Refresh();
}

void CheatDropDown::PrevBtnPressed() {
    if (_options.empty()) return;
    const int n = static_cast<int>(_options.size());
    // Adding n first keeps the left side of % from going negative: with three names, 0 steps back
    // to (0 + 3 - 1) % 3 = 2.
    _value = (_value + n - 1) % n;
    Refresh();
}

void CheatDropDown::Refresh() {
    if (_label)
        _label->SetText(_options.empty() ? std::string() : _options[static_cast<size_t>(_value)]);
}

TW_COMPONENT(CheatDropDown)
