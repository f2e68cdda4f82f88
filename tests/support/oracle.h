// OpenSSL as an outside oracle, and reproducible random test data.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace testing_support {

// Lower-case hex digest of `data` by OpenSSL's EVP digest `name` ("MD5", ...).
std::string OpenSslHex(const std::string& name, const std::string& data);

// Lower-case hex of the first `outputBytes` bytes of OpenSSL's extendable-
// output function `name` ("SHAKE128", "SHAKE256") over `data`.
std::string OpenSslXofHex(const std::string& name, const std::string& data, std::size_t outputBytes);

// Lower-case hex of OpenSSL's message authentication code `name` (such as
// "BLAKE2BMAC", "BLAKE2SMAC") of `data` under `key`, `outputBytes` long.
std::string OpenSslMacHex(const std::string& name, const std::string& key, const std::string& data,
                          std::size_t outputBytes);

// Random generator with a fixed start value, so that failures reproduce.
std::mt19937_64& Random();
std::string RandomBytes(std::size_t size);
std::size_t RandomBelow(std::size_t bound);

// Bytes generated from their index, for boundary tables.
std::string PatternBytes(std::size_t size);

}  // namespace testing_support
