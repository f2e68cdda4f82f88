// The lanes families' engines that run everywhere, one lane after the other:
// "portable" on the portable kernels (what every lanes engine is tested
// against), "separate" on the engine each single family has chosen (what the
// scheduler uses where no vector engine runs).
#include "digest/engines/kernels.h"
#include "digest/engines/registry.h"

namespace digest::engines {

namespace {

// Feeds each lane on its own, one after the other, with the same arguments as the vector engines'
// Compress in lanes_driver.h: lane i's state gets `count` consecutive blocks from messages[i].
// There is no vector width here, so `lanes` has no upper bound, and zero lanes does nothing.
template <class W, class Compress>
void EachLane(W* const* states, const std::uint8_t* const* messages, std::size_t lanes, std::size_t count,
              Compress compress) noexcept {
    // Each lane is finished with all its blocks before the next lane begins.
    for (std::size_t i = 0; i < lanes; ++i) compress(states[i], messages[i], count);
}

}  // namespace

// The function name decays to a pointer, so Compress is a function pointer type.
void MD5LanesPortable(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                      std::size_t count) noexcept {
    // The portable kernel for every lane gives the reference result that each vector lanes engine
    // is compared with.
    EachLane(states, messages, lanes, count, MD5Portable);
}

void MD5LanesSeparate(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                      std::size_t count) noexcept {
    // md5.Run() is evaluated once per call, before any lane runs, and its result is copied into
    // `compress` and called for every lane as compress(state, message, count).
    EachLane(states, messages, lanes, count, md5.Run());
}

void SHA1LanesPortable(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                       std::size_t count) noexcept {
    EachLane(states, messages, lanes, count, SHA1Portable);
}

void SHA1LanesSeparate(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                       std::size_t count) noexcept {
    EachLane(states, messages, lanes, count, sha1.Run());
}

void SHA256LanesPortable(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                         std::size_t count) noexcept {
    EachLane(states, messages, lanes, count, SHA256Portable);
}

void SHA256LanesSeparate(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                         std::size_t count) noexcept {
    EachLane(states, messages, lanes, count, sha256.Run());
}

// W is deduced as std::uint64_t from `states`, so this instantiation differs from the 32-bit
// families.
void SHA512LanesPortable(std::uint64_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                         std::size_t count) noexcept {
    EachLane(states, messages, lanes, count, SHA512Portable);
}

void SHA512LanesSeparate(std::uint64_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                         std::size_t count) noexcept {
    EachLane(states, messages, lanes, count, sha512.Run());
}

}  // namespace digest::engines

// SM3's.
namespace digest::engines {

void SM3LanesPortable(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                      std::size_t count) noexcept {
    EachLane(states, messages, lanes, count, SM3Portable);
}

void SM3LanesSeparate(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                      std::size_t count) noexcept {
    // Like the other Separate functions, this one follows whatever sm3.Run() returns at the moment
    // of the call.
    EachLane(states, messages, lanes, count, sm3.Run());
}

}  // namespace digest::engines
