/*
 * Computes reference digests through OpenSSL's EVP interface and produces reproducible test data.
 * Each OpenSSL helper looks the algorithm up by name and throws std::runtime_error when it is
 * unknown or any call fails, then returns the bytes as lower-case hex through BytesToLowerHex.
 * RandomBytes and RandomBelow all draw from the one process-wide generator that Random returns, so
 * a run's data depends on the order of those calls.
 */
#include "support/oracle.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "support/vector_file.h"

namespace testing_support {

std::string OpenSslHex(const std::string& name, const std::string& data) {
    const EVP_MD* md = EVP_get_digestbyname(name.c_str());
    if (md == nullptr) throw std::runtime_error("OpenSSL has no digest " + name);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out, &length, md, nullptr) != 1) {
        throw std::runtime_error("EVP_Digest failed");
    }
    return BytesToLowerHex(out, length);
}

// A request for zero bytes skips EVP_DigestFinalXOF and returns an empty string. The context is
// freed by unique_ptr on every path, including the throws.
std::string OpenSslXofHex(const std::string& name, const std::string& data, std::size_t outputBytes) {
    const EVP_MD* md = EVP_get_digestbyname(name.c_str());
    if (md == nullptr) throw std::runtime_error("OpenSSL has no digest " + name);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::vector<unsigned char> out(outputBytes);
    if (!context || EVP_DigestInit_ex(context.get(), md, nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), data.data(), data.size()) != 1 ||
        (outputBytes != 0 && EVP_DigestFinalXOF(context.get(), out.data(), outputBytes) != 1)) {
        throw std::runtime_error("EVP_DigestFinalXOF failed");
    }
    return BytesToLowerHex(out.data(), out.size());
}

std::string OpenSslMacHex(const std::string& name, const std::string& key, const std::string& data,
                          std::size_t outputBytes) {
    // The MAC is fetched from the default library context, and the fetched object and its context
    // are both released by their unique_ptr deleters.
    std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(EVP_MAC_fetch(nullptr, name.c_str(), nullptr),
                                                          EVP_MAC_free);
    if (!mac) throw std::runtime_error("OpenSSL has no MAC " + name);
    std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> context(EVP_MAC_CTX_new(mac.get()), EVP_MAC_CTX_free);
    std::size_t size = outputBytes;
    // The output size goes in as the MAC's size parameter, so for BLAKE2BMAC a request of 20 bytes
    // yields a 20-byte tag, not the default length.
    const OSSL_PARAM parameters[] = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size), OSSL_PARAM_construct_end()};
    std::vector<unsigned char> out(outputBytes);
    std::size_t length = 0;
    if (!context ||
        EVP_MAC_init(context.get(), reinterpret_cast<const unsigned char*>(key.data()), key.size(), parameters) != 1 ||
        EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1 ||
        EVP_MAC_final(context.get(), out.data(), &length, out.size()) != 1 || length != outputBytes) {
        throw std::runtime_error("EVP_MAC failed for " + name);
    }
    return BytesToLowerHex(out.data(), out.size());
}

std::mt19937_64& Random() {
    // The generator is seeded once with a fixed value on first use, so a failing sequence repeats
    // on the next run.
    static std::mt19937_64 generator(20261213);
    return generator;
}

std::string RandomBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(Random()() & 0xFF);
    return bytes;
}

std::size_t RandomBelow(std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(Random());
}

std::string PatternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    // Each byte depends on its index alone: index 1 gives 31, index 9 gives 279 & 0xFF = 23, and
    // index 256 gives (7936 + 1) & 0xFF = 1, so the high bits vary the pattern between blocks of
    // 256.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + (i >> 8)) & 0xFF);
    return bytes;
}

}  // namespace testing_support
