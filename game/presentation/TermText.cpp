/*
 * Shows the stored term's text on the object's Text, each time the component is enabled or given
 * another term.
 */
#include "presentation/TermText.h"

#include "presentation/TermHelper.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

void TermText::Serialize(tw::Archive& ar) {
    ar.Field("term", _term);
}

void TermText::SetTerm(std::string term) {
    _term = std::move(term);
    Apply();
}

void TermText::OnEnable() {
    Apply();
}

void TermText::Apply() {
    // An empty term leaves the Text's present content alone, also after SetTerm.
    if (_term.empty()) return;
    if (tw::Text* text = gameObject().GetComponent<tw::Text>())
        text->SetText(TermHelper::Translate(_term).value_or(_term));
}

TW_COMPONENT(TermText)
