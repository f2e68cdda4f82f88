/*
 * MD5 over the digest library's incremental entry points: md5_begin, md5_add and md5_end must be
 * called in that order on one context. digest_stream feeds a whole stream through them. DataFile
 * holds one open file with a reusable buffer of its own, and print_digest writes the bytes as hex.
 */
#include "veritag/md5_engine.h"

#include <vector>

namespace veritag {

void md5_begin(Md5Context& context) { context.state = digest::InitMD5(); }

void md5_add(Md5Context& context, const void* bytes, std::size_t length) {
    digest::UpdateMD5(context.state, bytes, length);
}

void md5_end(Md5Context& context, Md5Digest& digest) {
    const digest::TMD5Hash hash = digest::FinalMD5(context.state);
    // Each word gives its least significant byte first, so a word 0x67452301 becomes the bytes 01
    // 23 45 67.
    for (std::size_t word = 0; word < hash.Words.size(); ++word) {
        for (std::size_t byte = 0; byte < 4; ++byte) {
            digest[word * 4 + byte] = static_cast<unsigned char>(hash.Words[word] >> (8 * byte));
        }
    }
}

int digest_stream(std::FILE* stream, Md5Digest& digest, std::size_t request_size) {
    Md5Context context;
    md5_begin(context);
    std::vector<unsigned char> buffer(request_size);
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), stream);
        // A zero count ends the loop at end of file and on a read error alike; ferror tells them
        // apart afterwards.
        if (got == 0) break;
        md5_add(context, buffer.data(), got);
    }
    // Finished even after a read error, so the digest covers whatever was read.
    md5_end(context, digest);
    return std::ferror(stream) ? -1 : 0;
}

DataFile::~DataFile() {
    if (file_ != nullptr) std::fclose(file_);
}

void DataFile::open(const char* name, const char* mode) {
    std::FILE* file = std::fopen(name, mode);
    if (file == nullptr) return;
    // Allocated on the first successful open and kept for later ones.
    if (buffer_ == nullptr) buffer_ = std::make_unique<char[]>(kFileBufferSize);
    // Before any read, as setvbuf requires; on failure the default buffer stays.
    std::setvbuf(file, buffer_.get(), _IOFBF, kFileBufferSize);
    file_ = file;
}

void print_digest(std::FILE* out, const Md5Digest& digest) {
    // Two lowercase hex digits per byte, with no separator or newline.
    for (const unsigned char byte : digest) std::fprintf(out, "%02x", byte);
}

}  // namespace veritag
