// Names for the UI's enumerations whose values run 0, 1, 2 …, so data files are
// checked and fmt prints the names:  TW_UI_ENUM(tw::FillMethod, "FillMethod", "Horizontal", …)
#pragma once

#include "engine/base/EnumInfo.h"

#include <array>

#define TW_UI_ENUM(Type, TypeNameText, ...)                                     \
    template <>                                                                 \
    struct tw::EnumInfo<Type> {                                                 \
        static constexpr bool defined = true;                                   \
        static constexpr std::array kNames{__VA_ARGS__};                        \
        static const char* Name(Type v) {                                       \
            int i = static_cast<int>(v);                                        \
            return IsValid(i) ? kNames[static_cast<size_t>(i)] : nullptr;       \
        }                                                                       \
        static bool IsValid(int v) { return v >= 0 && v < int(kNames.size()); } \
        static const char* TypeName() { return TypeNameText; }                  \
    };
