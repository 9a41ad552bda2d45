/*
 * Holds the non-template half of the JSON archive: building readers and writers, tracking the path
 * for error messages, and converting floats, rotations, asset paths and object references. A
 * reader walks the document while the path grows and shrinks with it, so an error raised deep
 * inside names the exact spot. References take two steps: ReadObjectRef queues the id with a
 * callback, and RunFixups later finds the object and fills the field. Until then the fields being
 * read must stay at the same address.
 */
#include "engine/core/Archive.h"

#include "engine/core/GameObject.h"

#include <charconv>
#include <cstdlib>

namespace tw {

std::string SerialError::ToString() const {
    std::string s = file.empty() ? "<memory>" : file;
    if (!path.empty()) s += ": " + path;
    return s + ": " + message;
}

void RefContext::RunFixups(std::vector<SerialError>& errors) {
    for (auto& f : fixups_) {
        GameObject* go = FindObject(f.id);
        if (!go) {
            errors.push_back({f.file, f.path, "no object with id \"" + f.id + "\" in this file"});
            continue;
        }
        // assign writes the field and returns false when the object lacks the wanted component,
        // which then becomes an error.
        if (!f.assign(go))
            errors.push_back({f.file, f.path, "object \"" + f.id + "\" has no " + f.expected});
    }
    // Emptied so that a second run neither repeats errors nor writes through addresses from an
    // earlier read.
    fixups_.clear();
}

// Only the address of root is kept, so the document must outlive the archive; the same holds for
// refs.
Archive Archive::Reader(const Json& root, std::string file, RefContext* refs) {
    Archive a;
    a.reading_ = true;
    a.in_ = &root;
    a.file_ = std::move(file);
    a.refs_ = refs;
    return a;
}

Archive Archive::Writer(Json& root, RefContext* refs) {
    Archive a;
    a.reading_ = false;
    a.out_ = &root;
    a.refs_ = refs;
    return a;
}

// By default errors_ points at the archive's own list, so a plain copy of the pointer would still
// lead into the moved-from object. It is redirected to the new list in that case, while a list set
// by ShareErrors stays shared.
Archive::Archive(Archive&& o) noexcept
    : reading_(o.reading_),
      file_(std::move(o.file_)),
      refs_(o.refs_),
      in_(o.in_),
      out_(o.out_),
      path_(std::move(o.path_)),
      ownErrors_(std::move(o.ownErrors_)),
      errors_(o.errors_ == &o.ownErrors_ ? &ownErrors_ : o.errors_),
      seen_(std::move(o.seen_)) {}

std::string Archive::PathString() const {
    std::string s;
    for (const auto& p : path_) {
        // Index parts attach without a dot: "teams", "[3]", "_energy" gives "teams[3]._energy".
        if (!s.empty() && p[0] != '[') s += '.';
        s += p;
    }
    return s;
}

void Archive::Error(std::string message) {
    errors_->push_back({file_, PathString(), std::move(message)});
}

void Archive::ErrorAt(const std::string& key, std::string message) {
    path_.push_back(key);
    Error(std::move(message));
    path_.pop_back();
}

const char* JsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number with a fraction";
        default:
            return "something else";
    }
}

Json FloatToJson(float f) {
    if (!std::isfinite(f)) return 0.0;  // JSON has no NaN or infinity
    char buf[32];
    // to_chars writes no terminator, but strtod needs one; the buffer leaves room for it.
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    // The shortest text that reads back as this float, held as the double it denotes,
    // so the writer prints it without float-to-double noise (0.1f -> 0.1).
    return std::strtod(buf, nullptr);
}

template <int N>
bool ReadFloatArray(Archive& a, const Json& j, float* out) {
    if (!j.is_array() || j.size() != static_cast<size_t>(N)) {
        a.Error(fmt::format("expected an array of {} numbers, found {}", N, JsonTypeName(j)));
        return false;
    }
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) {
            a.Error(fmt::format("expected an array of {} numbers, element {} is {}", N, i,
                                JsonTypeName(j[i])));
            return false;
        }
        // For [1, 2, "x"] the first two slots are already written when the read fails, so callers
        // pass a temporary array and copy it to the field only on success.
        out[i] = static_cast<float>(j[i].get<double>());
    }
    return true;
}
// The header only declares the template, so the sizes used by vectors and quaternions must be
// instantiated here or they would not link.
template bool ReadFloatArray<1>(Archive&, const Json&, float*);
template bool ReadFloatArray<2>(Archive&, const Json&, float*);
template bool ReadFloatArray<3>(Archive&, const Json&, float*);
template bool ReadFloatArray<4>(Archive&, const Json&, float*);

bool Serializer<glm::quat>::Read(Archive& a, const Json& j, glm::quat& q) {
    // Either [x, y, z, w] or Euler angles in degrees [x, y, z].
    if (j.is_array() && j.size() == 3) {
        float e[3];
        if (!ReadFloatArray<3>(a, j, e)) return false;
        glm::vec3 r = glm::radians(glm::vec3(e[0], e[1], e[2]));
        // The rightmost factor acts first: the turn about z, then x, then y. [0, 90, 0] is a
        // quarter turn about y.
        q = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
            glm::angleAxis(r.z, glm::vec3(0, 0, 1));
        return true;
    }
    float v[4];
    if (!ReadFloatArray<4>(a, j, v)) return false;
    // The quaternion constructor takes w first, while the array stores it last, hence v[3] in
    // front: [0, 0, 0, 1] is no rotation.
    q = glm::normalize(glm::quat(v[3], v[0], v[1], v[2]));
    return true;
}

Json Serializer<glm::quat>::Write(Archive&, const glm::quat& q) {
    return Json::array({FloatToJson(q.x), FloatToJson(q.y), FloatToJson(q.z), FloatToJson(q.w)});
}

bool Serializer<AssetRef>::Read(Archive& a, const Json& j, AssetRef& v) {
    if (j.is_null()) {
        v = AssetRef();
        return true;
    }
    if (!j.is_string()) {
        a.Error(std::string("expected an asset path string, found ") + JsonTypeName(j));
        return false;
    }
    std::string p = j.get<std::string>();
    // An empty string is let through here as "no asset", although IsSafeAssetPath refuses it.
    if (!p.empty() && !IsSafeAssetPath(p)) {
        a.Error("asset path \"" + p + "\" must be relative to content/ and may not leave it");
        return false;
    }
    v = AssetRef(std::move(p));
    return true;
}

Json Serializer<AssetRef>::Write(Archive&, const AssetRef& v) {
    return v.path;
}

namespace detail {

GameObject* OwnerOf(const Component* c) {
    return &c->gameObject();
}

bool ReadObjectRef(Archive& a, const Json& j, std::function<bool(GameObject*)> assign,
                   const char* expected) {
    if (j.is_null()) {
        // The result is ignored because null is a legal value for the field, even though the
        // callbacks return false for it.
        assign(nullptr);
        return true;
    }
    if (!j.is_string()) {
        a.Error(std::string("expected the id of an object in this file, found ") + JsonTypeName(j));
        return false;
    }
    if (!a.refs()) {
        a.Error("object references are only possible in scene and template files");
        return false;
    }
    // The target may come later in the file, so only its id is kept. File and path are copied now,
    // because the archive will have moved on when RunFixups reports.
    a.refs()->Defer({a.file(), a.PathString(), j.get<std::string>(), expected, std::move(assign)});
    return true;
}

// An object without an id in this file is written as null, as is every reference when there is no
// context.
Json WriteObjectRef(Archive& a, const GameObject* object) {
    if (!object || !a.refs()) return nullptr;
    std::string id = a.refs()->IdOf(object);
    if (id.empty()) return nullptr;
    return id;
}

}  // namespace detail

// Judges the text alone, part by part, without touching the disk: "ui/a.png" passes, while "/ui",
// "ui/../a" and "ui//a" fail.
bool IsSafeAssetPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find(':') != std::string_view::npos || path.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The test is <= because after a trailing slash start equals the size: "ui/" then yields an
    // empty last part and is refused.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace tw
