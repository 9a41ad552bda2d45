// Field-by-field serialisation between objects and JSON.
//
// A record or component lists its fields once, in declaration order:
//     void Serialize(tw::Archive& ar) {
//         ar.Field("_energy", _energy);
//         ar.Field("_level", _level, 0, 3);      // checked range when reading
//     }
// The same declaration reads (Archive::Reader) and writes (Archive::Writer); written
// objects keep the keys in declaration order. Reading never throws on bad data: it
// records an error with the file, the JSON path and what was expected, keeps the
// field's default and goes on, so one pass reports every problem.
//
// Supported field types: bool, integers (32 and 64 bit), float, double, std::string,
// enumerations (as numbers; checked when EnumInfo is defined), std::vector<T>,
// std::map<K,V> (string keys), glm vectors and quaternions (arrays), Color, AssetRef,
// records with Serialize(Archive&), and inside scene or template files references to
// objects of the same file: GameObject* or a pointer to a component type.
// Records may define OnAfterDeserialize() and OnBeforeSerialize().
#pragma once

#include "engine/base/EnumInfo.h"
#include "engine/core/AssetRef.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace tw {

using Json = nlohmann::ordered_json;

class GameObject;
class Component;

struct SerialError {
    std::string file;
    std::string path;     // e.g. "teams[3]._energy"; "" for the root
    std::string message;  // what was expected
    std::string ToString() const;
};

// Resolves references between objects of one scene or template file.
class RefContext {
public:
    virtual ~RefContext() = default;
    // Reading: the object with that id, or null.
    virtual GameObject* FindObject(const std::string& id) = 0;
    // Writing: the id under which the object is written ("" when it is outside the file).
    virtual std::string IdOf(const GameObject* object) = 0;
    // Reading: a reference is resolved once every object of the file exists.
    // assign returns false when the object lacks what the field needs.
    struct Fixup {
        std::string file, path, id, expected;
        std::function<bool(GameObject*)> assign;
    };
    void Defer(Fixup fixup) { fixups_.push_back(std::move(fixup)); }
    // Resolves every deferred reference; unresolved ones become errors.
    void RunFixups(std::vector<SerialError>& errors);

private:
    std::vector<Fixup> fixups_;
};

class Archive;

template <typename T, typename Enable = void>
struct Serializer;

template <typename T>
concept SerializableRecord = requires(T& t, Archive& a) {
    t.Serialize(a);
};

class Archive {
public:
    static Archive Reader(const Json& root, std::string file, RefContext* refs = nullptr);
    static Archive Writer(Json& root, RefContext* refs = nullptr);

    bool reading() const { return reading_; }
    bool writing() const { return !reading_; }
    const std::string& file() const { return file_; }
    RefContext* refs() const { return refs_; }

    template <typename T>
    void Field(const char* key, T& value);
    // Reading checks min <= value <= max; an out-of-range value is an error and kept at default.
    template <typename T>
    void Field(const char* key, T& value, T min, T max);

    // Records an error at the current path (or the current path plus a key).
    void Error(std::string message);
    void ErrorAt(const std::string& key, std::string message);
    const std::vector<SerialError>& errors() const { return *errors_; }
    bool ok() const { return errors_->empty(); }
    // Shares one error list between archives (nested files).
    void ShareErrors(std::vector<SerialError>* list) { errors_ = list; }

    // Reads or writes a whole value at the current node (used for roots and elements).
    template <typename T>
    void Value(T& value);

    // Low-level access for custom serialisers.
    const Json* inNode() const { return in_; }
    Json* outNode() const { return out_; }
    std::string PathString() const;
    void PushPath(std::string part) { path_.push_back(std::move(part)); }
    void PopPath() { path_.pop_back(); }

    // Runs a record's fields against an object node, checking for unknown keys.
    // ignoredKey is a key the caller handles itself (e.g. a component's "type").
    template <typename T>
    void ReadRecord(const Json& node, T& value, const char* ignoredKey = nullptr);
    template <typename T>
    Json WriteRecord(T& value);

    template <typename T>
    bool ReadValue(const Json& node, T& value) {
        return Serializer<T>::Read(*this, node, value);
    }
    template <typename T>
    Json WriteValue(const T& value) {
        return Serializer<T>::Write(*this, value);
    }

private:
    Archive() = default;

    bool reading_ = true;
    std::string file_;
    RefContext* refs_ = nullptr;
    const Json* in_ = nullptr;
    Json* out_ = nullptr;
    std::vector<std::string> path_;
    std::vector<SerialError> ownErrors_;
    std::vector<SerialError>* errors_ = &ownErrors_;
    // Keys seen in each record being read, to report unknown ones.
    std::vector<std::unordered_set<std::string>*> seen_;

public:
    Archive(Archive&& other) noexcept;
    Archive& operator=(Archive&&) = delete;
    Archive(const Archive&) = delete;
};

// Name of a JSON value's type, for error messages.
const char* JsonTypeName(const Json& j);
// A float written with the fewest digits that read back as the same float.
Json FloatToJson(float f);

// ---- implementation ----

template <typename T>
void Archive::Field(const char* key, T& value) {
    if (reading_) {
        if (!seen_.empty()) seen_.back()->insert(key);
        if (!in_ || !in_->is_object()) return;
        auto it = in_->find(key);
        if (it == in_->end()) return;  // missing fields keep their defaults
        path_.emplace_back(key);
        // Serialisers assign only what they could read, so the default stays otherwise.
        Serializer<T>::Read(*this, *it, value);
        path_.pop_back();
    } else {
        path_.emplace_back(key);
        (*out_)[key] = Serializer<T>::Write(*this, value);
        path_.pop_back();
    }
}

template <typename T>
void Archive::Field(const char* key, T& value, T min, T max) {
    if (!reading_) {
        Field(key, value);
        return;
    }
    T before = value;
    size_t errorsBefore = errors_->size();
    Field(key, value);
    if (errors_->size() == errorsBefore && (value < min || value > max)) {
        path_.emplace_back(key);
        Error(fmt::format("expected a value from {} to {}, found {}", min, max, value));
        path_.pop_back();
        value = before;
    }
}

template <typename T>
void Archive::Value(T& value) {
    if (reading_) {
        if (!in_) return;
        Serializer<T>::Read(*this, *in_, value);
    } else {
        *out_ = Serializer<T>::Write(*this, value);
    }
}

template <typename T>
void Archive::ReadRecord(const Json& node, T& value, const char* ignoredKey) {
    if (!node.is_object()) {
        Error(std::string("expected an object, found ") + JsonTypeName(node));
        return;
    }
    const Json* savedIn = in_;
    std::unordered_set<std::string> seen;
    if (ignoredKey) seen.insert(ignoredKey);
    in_ = &node;
    seen_.push_back(&seen);
    value.Serialize(*this);
    seen_.pop_back();
    in_ = savedIn;
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!seen.count(it.key())) ErrorAt(it.key(), "unknown field");
    if constexpr (requires { value.OnAfterDeserialize(); }) value.OnAfterDeserialize();
}

template <typename T>
Json Archive::WriteRecord(T& value) {
    if constexpr (requires { value.OnBeforeSerialize(); }) value.OnBeforeSerialize();
    Json node = Json::object();
    Json* savedOut = out_;
    out_ = &node;
    value.Serialize(*this);
    out_ = savedOut;
    return node;
}

// bool
template <>
struct Serializer<bool> {
    static bool Read(Archive& a, const Json& j, bool& v) {
        if (!j.is_boolean()) {
            a.Error(std::string("expected true or false, found ") + JsonTypeName(j));
            return false;
        }
        v = j.get<bool>();
        return true;
    }
    static Json Write(Archive&, bool v) { return v; }
};

// integers
template <typename T>
struct Serializer<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(Archive& a, const Json& j, T& v) {
        if (j.is_number_integer()) {
            if (j.is_number_unsigned()) {
                auto u = j.get<uint64_t>();
                if (u > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                    return OutOfRange(a, j);
                v = static_cast<T>(u);
                return true;
            }
            auto s = j.get<int64_t>();
            if constexpr (std::is_signed_v<T>) {
                if (s < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                    s > static_cast<int64_t>(std::numeric_limits<T>::max()))
                    return OutOfRange(a, j);
            } else {
                if (s < 0 ||
                    static_cast<uint64_t>(s) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                    return OutOfRange(a, j);
            }
            v = static_cast<T>(s);
            return true;
        }
        a.Error(std::string("expected an integer, found ") + JsonTypeName(j));
        return false;
    }
    static bool OutOfRange(Archive& a, const Json& j) {
        a.Error(fmt::format("integer {} does not fit in {} bits", j.dump(), sizeof(T) * 8));
        return false;
    }
    static Json Write(Archive&, T v) { return v; }
};

// float and double
template <typename T>
struct Serializer<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Read(Archive& a, const Json& j, T& v) {
        if (!j.is_number()) {
            a.Error(std::string("expected a number, found ") + JsonTypeName(j));
            return false;
        }
        v = static_cast<T>(j.get<double>());
        return true;
    }
    static Json Write(Archive&, T v) {
        if constexpr (std::is_same_v<T, float>)
            return FloatToJson(v);
        else
            return v;
    }
};

template <>
struct Serializer<std::string> {
    static bool Read(Archive& a, const Json& j, std::string& v) {
        if (!j.is_string()) {
            a.Error(std::string("expected a string, found ") + JsonTypeName(j));
            return false;
        }
        v = j.get<std::string>();
        return true;
    }
    static Json Write(Archive&, const std::string& v) { return v; }
};

// enumerations: stored as numbers
template <typename E>
struct Serializer<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static bool Read(Archive& a, const Json& j, E& v) {
        U raw{};
        if (!Serializer<U>::Read(a, j, raw)) return false;
        if constexpr (EnumInfo<E>::defined) {
            if (!EnumInfo<E>::IsValid(static_cast<int>(raw))) {
                a.Error(fmt::format("{} is not a value of {}", static_cast<long long>(raw),
                                    EnumInfo<E>::TypeName()));
                return false;
            }
        }
        v = static_cast<E>(raw);
        return true;
    }
    static Json Write(Archive&, E v) { return static_cast<U>(v); }
};

template <typename T>
struct Serializer<std::vector<T>> {
    static bool Read(Archive& a, const Json& j, std::vector<T>& v) {
        if (!j.is_array()) {
            a.Error(std::string("expected an array, found ") + JsonTypeName(j));
            return false;
        }
        // Elements are read in place: a reference inside one is resolved only once the
        // whole file is read, through the element's address, which must stay valid
        // (moving the vector keeps its buffer).
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            a.PushPath(fmt::format("[{}]", i));
            Serializer<T>::Read(a, j[i], out[i]);
            a.PopPath();
        }
        v = std::move(out);
        return true;
    }
    static Json Write(Archive& a, const std::vector<T>& v) {
        Json arr = Json::array();
        for (size_t i = 0; i < v.size(); ++i) {
            a.PushPath(fmt::format("[{}]", i));
            arr.push_back(Serializer<T>::Write(a, v[i]));
            a.PopPath();
        }
        return arr;
    }
};

template <typename V>
struct Serializer<std::map<std::string, V>> {
    static bool Read(Archive& a, const Json& j, std::map<std::string, V>& v) {
        if (!j.is_object()) {
            a.Error(std::string("expected an object, found ") + JsonTypeName(j));
            return false;
        }
        std::map<std::string, V> out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            a.PushPath(it.key());
            V item{};
            Serializer<V>::Read(a, it.value(), item);
            out.emplace(it.key(), std::move(item));
            a.PopPath();
        }
        v = std::move(out);
        return true;
    }
    static Json Write(Archive& a, const std::map<std::string, V>& v) {
        Json obj = Json::object();
        for (auto& [k, item] : v) obj[k] = Serializer<V>::Write(a, item);
        return obj;
    }
};

// glm vectors and quaternions as arrays of numbers: [x, y, z], quaternions [x, y, z, w].
template <int N>
bool ReadFloatArray(Archive& a, const Json& j, float* out);

template <glm::length_t L>
struct Serializer<glm::vec<L, float, glm::defaultp>> {
    using V = glm::vec<L, float, glm::defaultp>;
    static bool Read(Archive& a, const Json& j, V& v) {
        float tmp[4];
        if (!ReadFloatArray<L>(a, j, tmp)) return false;
        for (int i = 0; i < L; ++i) v[i] = tmp[i];
        return true;
    }
    static Json Write(Archive&, const V& v) {
        Json arr = Json::array();
        for (int i = 0; i < L; ++i) arr.push_back(FloatToJson(v[i]));
        return arr;
    }
};

template <>
struct Serializer<glm::quat> {
    static bool Read(Archive& a, const Json& j, glm::quat& q);
    static Json Write(Archive& a, const glm::quat& q);
};

template <>
struct Serializer<AssetRef> {
    static bool Read(Archive& a, const Json& j, AssetRef& v);
    static Json Write(Archive& a, const AssetRef& v);
};

// records
template <typename T>
struct Serializer<T, std::enable_if_t<SerializableRecord<T> && !std::is_pointer_v<T>>> {
    static bool Read(Archive& a, const Json& j, T& v) {
        size_t before = a.errors().size();
        a.ReadRecord(j, v);
        return a.errors().size() == before || j.is_object();
    }
    static Json Write(Archive& a, const T& v) { return a.WriteRecord(const_cast<T&>(v)); }
};

// references to objects and components of the same file
namespace detail {
template <typename T>
T* GetComponentOf(GameObject* go);  // defined in GameObject.h
bool ReadObjectRef(Archive& a, const Json& j, std::function<bool(GameObject*)> assign,
                   const char* expected);
Json WriteObjectRef(Archive& a, const GameObject* object);
GameObject* OwnerOf(const Component* c);
}  // namespace detail

template <>
struct Serializer<GameObject*> {
    static bool Read(Archive& a, const Json& j, GameObject*& v) {
        GameObject** slot = &v;
        return detail::ReadObjectRef(
            a, j, [slot](GameObject* go) { return (*slot = go) != nullptr; }, "object");
    }
    static Json Write(Archive& a, GameObject* v) { return detail::WriteObjectRef(a, v); }
};

template <typename T>
struct Serializer<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool Read(Archive& a, const Json& j, T*& v) {
        T** slot = &v;
        return detail::ReadObjectRef(
            a, j,
            [slot](GameObject* go) {
                *slot = go ? detail::GetComponentOf<T>(go) : nullptr;
                return *slot != nullptr;
            },
            "component of the field's type");
    }
    static Json Write(Archive& a, T* v) {
        return detail::WriteObjectRef(a, v ? detail::OwnerOf(v) : nullptr);
    }
};

}  // namespace tw
