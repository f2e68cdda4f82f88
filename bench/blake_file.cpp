// The tiny program that programs.py times beside b3sum, b2sum and openssl
// dgst: the file entry point of one BLAKE unit on each file named, one after
// the other, the digests printed in lower case as those programs print them.
//
//   blake_file blake3|blake2b|blake2s <threads> <file>...
#include <cstdio>
#include <cstdlib>
#include <string>

#include "digest/blake2.h"
#include "digest/blake3.h"
#include "digest/errors.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: blake_file blake3|blake2b|blake2s <threads> <file>...\n");
        return 2;
    }
    const std::string algorithm = argv[1];
    const auto threads = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    if (algorithm != "blake3" && algorithm != "blake2b" && algorithm != "blake2s") {
        std::fprintf(stderr, "blake_file: unknown algorithm %s\n", argv[1]);
        return 2;
    }
    const auto size = algorithm == "blake2b" ? digest::TBLAKE2HashSize::BLAKE2b : digest::TBLAKE2HashSize::BLAKE2s;
    int status = 0;
    for (int i = 3; i < argc; ++i) {
        try {
            std::string text =
                algorithm == "blake3"
                    ? digest::BLAKE3ToStr(digest::FileBLAKE3(digest::TBLAKE3Mode::Hash, argv[i], 0, {}, threads))
                    : digest::BLAKE2ToStr(digest::FileBLAKE2(size, argv[i], 0));
            for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
            std::printf("%s  %s\n", text.c_str(), argv[i]);
        } catch (const digest::Exception& error) {
            std::fprintf(stderr, "blake_file: %s\n", error.what());
            status = 1;
        }
    }
    return status;
}
