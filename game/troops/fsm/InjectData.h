// Data handed to a state with its entry (a target, a house, a path). The brain compares
// it by identity only: the same object again means "the same order".
#pragma once

#include <memory>
#include <utility>

namespace Battle::TroopFSM {

class InjectData {
public:
    virtual ~InjectData() = default;
};

using InjectPtr = std::shared_ptr<InjectData>;

template <typename T>
class InjectValue : public InjectData {
public:
    explicit InjectValue(T v) : value(std::move(v)) {}
    T value;
};

template <typename T>
InjectPtr MakeInject(T value) {
    return std::make_shared<InjectValue<T>>(std::move(value));
}

// The value carried by data made with MakeInject<T>, or null for other data.
template <typename T>
T* InjectedAs(const InjectPtr& data) {
    auto* v = dynamic_cast<InjectValue<T>*>(data.get());
    return v ? &v->value : nullptr;
}

}  // namespace Battle::TroopFSM
