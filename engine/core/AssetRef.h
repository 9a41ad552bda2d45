// A reference to a file under content/ (or to what the build generated from it),
// written as a relative path with forward slashes: "scenes/home.scene.json".
#pragma once

#include <string>
#include <string_view>

namespace tw {

struct AssetRef {
    std::string path;

    AssetRef() = default;
    explicit AssetRef(std::string p) : path(std::move(p)) {}
    bool empty() const { return path.empty(); }
    bool operator==(const AssetRef&) const = default;
    auto operator<=>(const AssetRef&) const = default;
};

// A path is acceptable when it is relative, uses forward slashes, and no part of it
// is empty, "." or ".."; so it can never leave the content folders.
bool IsSafeAssetPath(std::string_view path);

}  // namespace tw

template <>
struct std::hash<tw::AssetRef> {
    size_t operator()(const tw::AssetRef& r) const noexcept {
        return std::hash<std::string>{}(r.path);
    }
};
