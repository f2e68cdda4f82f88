// The buffers that the memory benchmarks digest: 64 KiB or 16 MiB of
// pseudo-random bytes, made once.
#pragma once

#include <cstddef>
#include <random>
#include <string>

inline const std::string& BenchData(std::size_t size) {
    static const std::string bytes = [] {
        std::string random(16u << 20, '\0');
        std::mt19937_64 generator(3);
        for (char& c : random) c = static_cast<char>(generator());
        return random;
    }();
    static const std::string small = bytes.substr(0, 64u << 10);
    return size == small.size() ? small : bytes;
}
