// A tiny program for the whole-program timings of bench/programs.py: the File
// entry point of SM3 or of one checksum over each named file, printed as the
// unit's text and the name, until digestsum knows these digests.
//
//   checksum_file sm3|crc|crc32b|crc32c|sysv|bsd FILE...
#include <cstdio>
#include <cstring>
#include <string>

#include "digest/checksums.h"
#include "digest/errors.h"
#include "digest/sm3.h"

namespace {

struct Algorithm {
    const char* name;
    std::string (*text)(const std::string& file);
};

const Algorithm kAlgorithms[] = {
    {"sm3", [](const std::string& file) { return digest::SM3ToStr(digest::FileSM3(file)); }},
    {"crc", [](const std::string& file) { return digest::CRCToStr(digest::FileCRC(file)); }},
    {"crc32b", [](const std::string& file) { return digest::CRC32BToStr(digest::FileCRC32B(file)); }},
    {"crc32c", [](const std::string& file) { return digest::CRC32CToStr(digest::FileCRC32C(file)); }},
    {"sysv", [](const std::string& file) { return digest::SysVToStr(digest::FileSysV(file)); }},
    {"bsd", [](const std::string& file) { return digest::BSDToStr(digest::FileBSD(file)); }},
};

}  // namespace

int main(int argc, char** argv) {
    const Algorithm* algorithm = nullptr;
    for (const Algorithm& candidate : kAlgorithms) {
        if (argc > 1 && std::strcmp(argv[1], candidate.name) == 0) algorithm = &candidate;
    }
    if (algorithm == nullptr) {
        std::fprintf(stderr, "usage: checksum_file sm3|crc|crc32b|crc32c|sysv|bsd FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        try {
            std::printf("%s %s\n", algorithm->text(argv[i]).c_str(), argv[i]);
        } catch (const digest::Exception& error) {
            std::fprintf(stderr, "checksum_file: %s: %s\n", argv[i], error.Message().c_str());
            status = 1;
        }
    }
    return status;
}
