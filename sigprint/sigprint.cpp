#include "sigprint/sigprint.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "sigprint/platform.h"

namespace sigprint {

namespace {

constexpr const char* kUsageLine = "usage: sigprint filenames\n";
constexpr const char* kCantOpen = "can't open `%s': %s\n";
constexpr const char* kErrorReading = "error reading `%s': %s\n";
constexpr const char* kErrorWriting = "error writing `%s': %s\n";
constexpr const char* kStandardOutputName = "standard output";

// Size of the stdio buffer given to every file opened for its digest. The
// kReadRequestSize requests stay as they are; with stdio's default buffer
// (often 4096 bytes) each of them would cost a system call of its own.
constexpr std::size_t kFileBufferSize = 128 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens `name` for reading with `buffer` (kFileBufferSize bytes, to outlive
// the stream) as its stdio buffer; on failure errno tells why.
File open_data_file(const char* name, char* buffer) {
    File file(std::fopen(name, "rb"));
    // Before any read, as setvbuf requires; on failure the default buffer stays.
    if (file) std::setvbuf(file.get(), buffer, _IOFBF, kFileBufferSize);
    return file;
}

void print_line(std::FILE* out, const Sha1Digest& digest, const char* name) {
    for (const unsigned char byte : digest) std::fprintf(out, "%02x", byte);
    std::fprintf(out, "  %s\n", name);
}

// Digest of everything left in `file`. Returns 0, or the error number of a
// failed read.
int digest_file(std::FILE* file, Sha1Digest& digest) {
    Sha1Context context;
    sha1_begin(context);
    unsigned char buffer[kReadRequestSize];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        if (got == 0) break;
        sha1_add(context, buffer, got);
    }
    if (std::ferror(file)) return errno != 0 ? errno : EIO;
    sha1_end(context, digest);
    return 0;
}

int write_failed(std::FILE* err, int error) {
    std::fprintf(err, kErrorWriting, kStandardOutputName, std::strerror(error != 0 ? error : EIO));
    return kExitFailure;
}

}  // namespace

void sha1_begin(Sha1Context& context) { context.state = digest::InitSHA1(); }

void sha1_add(Sha1Context& context, const void* bytes, std::size_t length) {
    digest::UpdateSHA1(context.state, bytes, length);
}

void sha1_end(Sha1Context& context, Sha1Digest& digest) {
    const digest::TSHA1Hash hash = digest::FinalSHA1(context.state);
    for (std::size_t word = 0; word < hash.Words.size(); ++word) {
        for (std::size_t byte = 0; byte < 4; ++byte) {
            digest[word * 4 + byte] = static_cast<unsigned char>(hash.Words[word] >> (8 * (3 - byte)));
        }
    }
}

int run_sigprint(int argc, char* const argv[], std::FILE* out, std::FILE* err) {
    if (argc < 2) {
        std::fputs(kRevisionLine, err);
        std::fputs(kUsageLine, err);
        return kExitFailure;
    }
    // Declared before the streams that use it, so that it outlives them.
    const std::unique_ptr<char[]> stream_buffer = std::make_unique<char[]>(kFileBufferSize);
    for (int i = 1; i < argc; ++i) {
        const char* name = argv[i];
        errno = 0;
        const File file = open_data_file(name, stream_buffer.get());
        if (!file) {
            std::fprintf(err, kCantOpen, name, std::strerror(errno));
            continue;
        }
        Sha1Digest digest;
        if (const int error = digest_file(file.get(), digest); error != 0) {
            // The run stops here; the lines printed so far stay valid.
            std::fprintf(err, kErrorReading, name, std::strerror(error));
            return kExitFailure;
        }
        // Like a read error, a line that could not be written stops the run:
        // the list on standard output is broken from here on.
        errno = 0;
        print_line(out, digest, name);
        if (std::ferror(out)) return write_failed(err, errno);
    }
    // A digest line that never arrived must not pass for success.
    errno = 0;
    if (std::fflush(out) != 0 || std::ferror(out)) return write_failed(err, errno);
    return kExitOk;
}

}  // namespace sigprint
