// A program outside the project that uses an installed digest library: a
// one-shot MD5 and SHA3-256 of "abc", an incremental SHA-256 of it in two
// pieces, and the SHA-1 of the file named on the command line.
#include <iostream>

#include "digest/md5.h"
#include "digest/sha1.h"
#include "digest/sha2.h"
#include "digest/sha3.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: consumer file\n";
        return 2;
    }
    std::cout << "MD5 " << digest::MD5ToStr(digest::StringMD5("abc")) << '\n';

    auto context = digest::InitSHA2(digest::TSHA2HashSize::sha256);
    digest::UpdateSHA2(context, "a", 1);
    digest::UpdateSHA2(context, "bc", 2);
    std::cout << "SHA256 " << digest::SHA2ToStr(digest::FinalSHA2(context)) << '\n';

    std::cout << "SHA3_256 " << digest::SHA3ToStr(digest::StringSHA3(digest::TKeccakHashSize::SHA3_256, "abc", 256))
              << '\n';
    try {
        std::cout << "SHA1 " << digest::SHA1ToStr(digest::FileSHA1(argv[1])) << '\n';
    } catch (const digest::Exception& error) {
        std::cerr << error.ClassName() << ": " << error.Message() << '\n';
        return 1;
    }
}
