// An owner's guard token. A troop or a team's statistics mints one and hands it to the
// parts it owns; those accept a mutating request only when the caller shows an equal
// key. It is an ownership check inside the program, not a security measure.
#pragma once

#include <cstdint>
#include <stdexcept>

class Key {
public:
    // Draws the code from a freshly seeded generator, in [0, 2147483647).
    Key();
    // For tests and for restoring a known key.
    explicit Key(int32_t code) : _serectCode(code) {}

    int32_t code() const { return _serectCode; }

    bool operator==(const Key& other) const { return _serectCode == other._serectCode; }
    bool operator!=(const Key& other) const { return !(*this == other); }

    // Comparing with a missing key is a programming error, not a plain inequality.
    static bool Same(const Key* a, const Key* b) {
        if (!a || !b) throw std::invalid_argument("Key compared with a missing key");
        return *a == *b;
    }
    // False for a missing key; true for an equal code.
    bool Equals(const Key* other) const { return other && *other == *this; }

    int32_t GetHashCode() const {
        return static_cast<int32_t>(static_cast<uint32_t>(_serectCode) + 249886028u);
    }

private:
    int32_t _serectCode;
};
