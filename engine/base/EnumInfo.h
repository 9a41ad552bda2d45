// Names and valid values of enumerations, for printing and for checking data.
// Specialise EnumInfo<E> next to an enumeration:
//   template <> struct tw::EnumInfo<MyEnum> {
//       static constexpr bool defined = true;
//       static const char* Name(MyEnum v);   // null for a value with no name
//       static bool IsValid(int v);          // what data files may hold
//       static const char* TypeName();
//   };
// fmt then prints such an enumeration by its name (its number when it has none).
#pragma once

#include <fmt/format.h>

#include <string>
#include <type_traits>

namespace tw {

template <typename E>
struct EnumInfo {
    static constexpr bool defined = false;
};

template <typename E>
concept NamedEnum = std::is_enum_v<E> && EnumInfo<E>::defined;

// The enumerator's name, or its number as text when it has none.
template <NamedEnum E>
std::string EnumName(E value) {
    if (const char* n = EnumInfo<E>::Name(value)) return n;
    return std::to_string(static_cast<long long>(value));
}

}  // namespace tw

template <tw::NamedEnum E>
struct fmt::formatter<E> : fmt::formatter<std::string> {
    template <typename Ctx>
    auto format(E value, Ctx& ctx) const {
        return fmt::formatter<std::string>::format(tw::EnumName(value), ctx);
    }
};
