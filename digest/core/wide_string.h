// The byte image of a wide string as the digest units hash it.
#pragma once

#include <bit>
#include <cstddef>
#include <string>

namespace digest::core {

// Passes the UTF-16 code units of `text` to `digest` as bytes, low byte first.
template <class Digest>
auto WithUtf16LeBytes(const std::u16string& text, Digest&& digest) {
    if constexpr (std::endian::native == std::endian::little) {
        return digest(text.data(), text.size() * 2);
    } else {
        std::string bytes;
        bytes.reserve(text.size() * 2);
        for (char16_t unit : text) {
            bytes.push_back(static_cast<char>(unit & 0xFF));
            bytes.push_back(static_cast<char>(unit >> 8));
        }
        return digest(bytes.data(), bytes.size());
    }
}

}  // namespace digest::core
