#include "sigprint/sigprint.h"

#include <cerrno>
#include <cstring>
#include <new>


#include "listers/data_file.h"
#include "listers/output.h"
#include "listers/stream_digest.h"
#include "sigprint/platform.h"

namespace sigprint {

namespace {

constexpr const char* kUsageLine = "usage: sigprint filenames\n";
constexpr const char* kCantOpen = "can't open `%s': %s\n";
constexpr const char* kErrorReading = "error reading `%s': %s\n";
constexpr const char* kErrorWriting = "error writing `%s': %s\n";
constexpr const char* kStandardOutputName = "standard output";
constexpr const char* kProgramName = "sigprint";

// FIPS 180-4 digest bytes: H0 to H4, each most significant byte first.
using Sha1Digest = listers::DigestBytes<listers::Sha1>;

int write_failed(std::FILE* err, int error) {
    std::fprintf(err, kErrorWriting, kStandardOutputName, std::strerror(error != 0 ? error : EIO));
    return kExitFailure;
}

}  // namespace

int run_sigprint(int argc, char* const argv[], std::FILE* out, std::FILE* err) {
    if (argc < 2) {
        std::fputs(kRevisionLine, err);
        std::fputs(kUsageLine, err);
        return kExitFailure;
    }
    for (int i = 1; i < argc; ++i) {
        const char* name = argv[i];
        errno = 0;
        const listers::DataFile file(name, "rb");
        if (!file) {
            std::fprintf(err, kCantOpen, name, std::strerror(errno));
            continue;
        }
        Sha1Digest digest;
        int error = 0;
        try {
            error = listers::digest_stream<listers::Sha1>(file.get(), digest, kReadRequestSize);
        } catch (const std::bad_alloc&) {
            listers::report_memory_exhausted(err, kProgramName);
            return kExitFailure;
        }
        if (error != 0) {
            // The run stops here; the lines printed so far stay valid.
            std::fprintf(err, kErrorReading, name, std::strerror(error));
            return kExitFailure;
        }
        // Like a read error, a line that could not be written stops the run:
        // the list on standard output is broken from here on.
        errno = 0;
        listers::print_entry(out, digest, "  ", name);
        if (std::ferror(out)) return write_failed(err, errno);
    }
    // A digest line that never arrived must not pass for success.
    errno = 0;
    if (std::fflush(out) != 0 || std::ferror(out)) return write_failed(err, errno);
    return kExitOk;
}

}  // namespace sigprint
