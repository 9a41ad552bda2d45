// A dictionary that configuration and save files can hold. In memory it is a map that
// enumerates in insertion order; in JSON it is two parallel arrays,
//     {"m_keys": [2000, 1000], "m_values": [5, 7]}
// Reading replaces the content only when both arrays are there and of equal length; a
// repeated key keeps its last value (and is reported, like unequal lengths, with the
// file and path).
#pragma once

#include "engine/core/Archive.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Orvel::Util {

// Enum keys are hashed through their underlying integer; other key types need a std::hash
// specialisation of their own.
template <typename TKey>
struct DictKeyHash {
    size_t operator()(const TKey& k) const noexcept {
        if constexpr (std::is_enum_v<TKey>)
            return std::hash<std::underlying_type_t<TKey>>{}(
                static_cast<std::underlying_type_t<TKey>>(k));
        else
            return std::hash<TKey>{}(k);
    }
};

// The pairs sit in a vector, which gives the order, and a hash map takes each key to its position
// there. Every change must keep the two in step.
template <typename TKey, typename TValue>
class SerializableDictionary {
public:
    using Pair = std::pair<TKey, TValue>;

    SerializableDictionary() = default;
    // Goes through Set, so a repeated key keeps its first place and its last value: {1, 5}, {2,
    // 6}, {1, 7} enumerates as {1, 7}, {2, 6}.
    SerializableDictionary(std::initializer_list<Pair> pairs) {
        for (auto& p : pairs) Set(p.first, p.second);
    }

    int Count() const { return static_cast<int>(pairs_.size()); }
    bool ContainsKey(const TKey& key) const { return index_.count(key) != 0; }

    // Reading a missing key is an error (std::out_of_range), as with any dictionary.
    const TValue& operator[](const TKey& key) const { return Get(key); }
    const TValue& Get(const TKey& key) const { return pairs_[IndexOrThrow(key)].second; }
    TValue& At(const TKey& key) { return pairs_[IndexOrThrow(key)].second; }
    // Null for a missing key.
    const TValue* TryGet(const TKey& key) const {
        // The pointer leads into the vector, so it holds only until an insertion or removal moves
        // the pairs.
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &pairs_[it->second].second;
    }
    TValue* TryGet(const TKey& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &pairs_[it->second].second;
    }
    // Leaves out untouched when the key is missing.
    bool TryGetValue(const TKey& key, TValue& out) const {
        const TValue* v = TryGet(key);
        if (v) out = *v;
        return v != nullptr;
    }

    // Inserts or replaces (the indexer's set); a replaced key keeps its position.
    void Set(const TKey& key, TValue value) {
        auto it = index_.find(key);
        if (it != index_.end()) {
            pairs_[it->second].second = std::move(value);
            return;
        }
        // Recorded before the append, while the size still equals the position the new pair will
        // take.
        index_.emplace(key, pairs_.size());
        pairs_.emplace_back(key, std::move(value));
    }
    // Adding a key that is already there is an error (std::invalid_argument).
    void Add(const TKey& key, TValue value) {
        if (ContainsKey(key))
            throw std::invalid_argument("An item with the same key has already been added: " +
                                        KeyText(key));
        Set(key, std::move(value));
    }
    // Erasing shifts each later pair down by one, so the whole index is rebuilt: after removing
    // the first of three, positions 1 and 2 become 0 and 1. The cost grows with the size of the
    // table.
    bool Remove(const TKey& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(it->second));
        Reindex();
        return true;
    }
    void Clear() {
        pairs_.clear();
        index_.clear();
    }
    void CopyFrom(const SerializableDictionary& other) {
        // Clearing first would empty the source as well if it were this same table.
        if (&other == this) return;
        Clear();
        for (auto& [k, v] : other.pairs_) Set(k, v);
    }

    std::vector<TKey> Keys() const {
        std::vector<TKey> keys;
        keys.reserve(pairs_.size());
        for (auto& p : pairs_) keys.push_back(p.first);
        return keys;
    }
    std::vector<TValue> Values() const {
        std::vector<TValue> values;
        values.reserve(pairs_.size());
        for (auto& p : pairs_) values.push_back(p.second);
        return values;
    }
    std::vector<Pair> CopyTo() const { return pairs_; }

    auto begin() const { return pairs_.begin(); }
    auto end() const { return pairs_.end(); }
    // For changing values in place. A key must not be changed this way, since the index would
    // still hold the old one.
    auto begin() { return pairs_.begin(); }
    auto end() { return pairs_.end(); }

    // Writing splits the pairs into the two arrays. Reading fills two temporaries and touches the
    // table only once both checks have passed.
    void Serialize(tw::Archive& ar) {
        if (ar.writing()) {
            std::vector<TKey> keys = Keys();
            std::vector<TValue> values = Values();
            ar.Field("m_keys", keys);
            ar.Field("m_values", values);
            return;
        }
        const tw::Json* node = ar.inNode();
        // Remembered so that the message about a missing array is added only when reading the two
        // fields reported nothing itself.
        size_t errorsBefore = ar.errors().size();
        std::vector<TKey> keys;
        std::vector<TValue> values;
        ar.Field("m_keys", keys);
        ar.Field("m_values", values);
        // The node is examined directly because an empty vector does not tell an absent array from
        // an empty one. Two empty arrays pass and clear the table.
        bool haveBoth = node && node->is_object() && node->contains("m_keys") &&
                        node->contains("m_values") && (*node)["m_keys"].is_array() &&
                        (*node)["m_values"].is_array();
        if (!haveBoth) {
            if (ar.errors().size() == errorsBefore)
                ar.Error("expected both \"m_keys\" and \"m_values\"; the table keeps its content");
            return;
        }
        if (keys.size() != values.size()) {
            ar.Error(
                fmt::format("\"m_keys\" has {} entries but \"m_values\" has {}; the table "
                            "keeps its content",
                            keys.size(), values.size()));
            return;
        }
        Clear();
        for (size_t i = 0; i < keys.size(); ++i) {
            // Asked before Set, which would make the key present. With keys [1, 2, 1] the report
            // comes at i = 2, and key 1 stays first with the third value.
            if (ContainsKey(keys[i]))
                ar.ErrorAt("m_keys", fmt::format("key {} appears more than once; its last value "
                                                 "(at [{}]) is kept",
                                                 KeyText(keys[i]), i));
            Set(keys[i], std::move(values[i]));
        }
    }

private:
    // The shared lookup behind Get, At and the read-only indexer, so a missing key gives the same
    // exception from each.
    size_t IndexOrThrow(const TKey& key) const {
        auto it = index_.find(key);
        if (it == index_.end())
            throw std::out_of_range("The given key '" + KeyText(key) +
                                    "' was not present in the dictionary.");
        return it->second;
    }
    void Reindex() {
        index_.clear();
        for (size_t i = 0; i < pairs_.size(); ++i) index_.emplace(pairs_[i].first, i);
    }
    // Key text for messages: the name of a named enum, the number of another enum, and otherwise
    // what fmt prints, so other key types must be formattable.
    static std::string KeyText(const TKey& key) {
        if constexpr (tw::NamedEnum<TKey>)
            return tw::EnumName(key);
        else if constexpr (std::is_enum_v<TKey>)
            return std::to_string(static_cast<long long>(key));
        else
            return fmt::format("{}", key);
    }

    std::vector<Pair> pairs_;
    std::unordered_map<TKey, size_t, DictKeyHash<TKey>> index_;
};

}  // namespace Orvel::Util
