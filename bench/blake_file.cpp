// The tiny program that programs.py times beside b3sum, b2sum and openssl
// dgst: the file entry point of one BLAKE unit on each file named, one after
// the other, the digests printed in lower case as those programs print them.
//
//   blake_file blake3|blake2b|blake2s|blake3-mapped <threads> <file>...
//
// blake3-mapped is not a library form: the memory form over the file mapped
// into memory, as b3sum reads files, to show what reading through a mapping
// instead of read() would give (and cost: a file that shrinks while mapped
// ends the process with SIGBUS, which is why the library reads).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "digest/blake2.h"
#include "digest/blake3.h"
#include "digest/errors.h"

namespace {

void Print(std::string text, const char* name) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
    std::printf("%s  %s\n", text.c_str(), name);
}

int Mapped(int argc, char** argv, unsigned threads) {
    for (int i = 3; i < argc; ++i) {
        const int fd = ::open(argv[i], O_RDONLY);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            std::perror(argv[i]);
            return 1;
        }
        const auto size = static_cast<std::size_t>(info.st_size);
        void* map = size == 0 ? nullptr : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map == MAP_FAILED) {
            std::perror(argv[i]);
            return 1;
        }
        Print(digest::BLAKE3ToStr(digest::MemoryBLAKE3(digest::TBLAKE3Mode::Hash, map, size, 0, {}, threads)), argv[i]);
        if (map != nullptr) ::munmap(map, size);
        ::close(fd);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: blake_file blake3|blake2b|blake2s <threads> <file>...\n");
        return 2;
    }
    const std::string algorithm = argv[1];
    const auto threads = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    if (algorithm == "blake3-mapped") return Mapped(argc, argv, threads);
    if (algorithm != "blake3" && algorithm != "blake2b" && algorithm != "blake2s") {
        std::fprintf(stderr, "blake_file: unknown algorithm %s\n", argv[1]);
        return 2;
    }
    const auto size = algorithm == "blake2b" ? digest::TBLAKE2HashSize::BLAKE2b : digest::TBLAKE2HashSize::BLAKE2s;
    int status = 0;
    for (int i = 3; i < argc; ++i) {
        try {
            Print(algorithm == "blake3"
                      ? digest::BLAKE3ToStr(digest::FileBLAKE3(digest::TBLAKE3Mode::Hash, argv[i], 0, {}, threads))
                      : digest::BLAKE2ToStr(digest::FileBLAKE2(size, argv[i], 0)),
                  argv[i]);
        } catch (const digest::Exception& error) {
            std::fprintf(stderr, "blake_file: %s\n", error.what());
            status = 1;
        }
    }
    return status;
}
