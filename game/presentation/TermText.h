// Puts a localised text on the Text of its object when enabled: layouts name a term key
// instead of carrying English words. A term the terms file lacks shows its key.
#pragma once

#include "engine/core/Component.h"

#include <string>

class TermText : public tw::Component {
public:
    const std::string& term() const { return _term; }
    void SetTerm(std::string term);

    void OnEnable() override;
    void Serialize(tw::Archive& ar) override;

private:
    void Apply();

    std::string _term;
};
