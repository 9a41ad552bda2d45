#include "config/Key.h"

#include <random>

Key::Key() {
    // A fresh generator per key, as every owner mints its own; codes need not be unique.
    std::random_device device;
    std::mt19937 generator(device());
    std::uniform_int_distribution<int32_t> code(0, 2147483646);
    _serectCode = code(generator);
}
