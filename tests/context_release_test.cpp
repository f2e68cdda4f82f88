// The running contexts of the digest units give their heap records back
// both ways: through their Final entry point, and when a handle is dropped
// without it. This program replaces the global allocation functions with
// ones that count the blocks still held, so that each test sees the release
// itself instead of leaving it to a leak checker; the replacement is why
// these tests have a program of their own. The blocks still come from
// malloc and go back to free, so a sanitizer build keeps watching them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "digest/blake2.h"
#include "digest/blake3.h"
#include "digest/md5.h"
#include "digest/sha1.h"
#include "digest/sha2.h"
#include "digest/sha3.h"
#include "support/replaced_new.h"

namespace {

std::atomic<long> g_liveBlocks{0};

}  // namespace

namespace replaced_new {

void* Allocate(std::size_t size) noexcept {
    void* block = std::malloc(size != 0 ? size : 1);
    if (block != nullptr) ++g_liveBlocks;
    return block;
}

void Release(void* block) noexcept {
    if (block == nullptr) return;
    --g_liveBlocks;
    std::free(block);
}

}  // namespace replaced_new

namespace {

using namespace digest;

// `init` makes a context, `update` feeds it, `final` finishes it and drops
// whatever digest it returns.
template <class Init, class Update, class Final>
void ExpectContextReleased(Init init, Update update, Final final) {
    const long before = g_liveBlocks.load();
    {
        auto context = init();
        EXPECT_GT(g_liveBlocks.load(), before) << "the record is counted while the context runs";
        update(context);
    }
    EXPECT_EQ(g_liveBlocks.load(), before) << "a dropped context frees its record";

    auto context = init();
    update(context);
    final(context);
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(g_liveBlocks.load(), before) << "Final frees the record before the handle goes";
}

}  // namespace

TEST(MD5, ContextRecordIsFreedByFinalOrWhenDropped) {
    ExpectContextReleased([] { return InitMD5(); },
                          [](TMD5Context& context) { UpdateMD5(context, "abc", 3); },
                          [](TMD5Context& context) { FinalMD5(context); });
}

TEST(SHA1, ContextRecordIsFreedByFinalOrWhenDropped) {
    ExpectContextReleased([] { return InitSHA1(); },
                          [](TSHA1Context& context) { UpdateSHA1(context, "abc", 3); },
                          [](TSHA1Context& context) { FinalSHA1(context); });
}

TEST(SHA2, ContextRecordIsFreedByFinalOrWhenDropped) {
    for (const TSHA2HashSize size : {TSHA2HashSize::sha256, TSHA2HashSize::sha512_224}) {
        SCOPED_TRACE(static_cast<int>(size));
        ExpectContextReleased([size] { return InitSHA2(size); },
                              [](TSHA2Context& context) { UpdateSHA2(context, "abc", 3); },
                              [](TSHA2Context& context) { FinalSHA2(context); });
    }
}

TEST(SHA3, ContextRecordIsFreedByFinalOrWhenDropped) {
    for (const TKeccakHashSize size : {TKeccakHashSize::SHA3_256, TKeccakHashSize::SHAKE128}) {
        SCOPED_TRACE(static_cast<int>(size));
        ExpectContextReleased([size] { return InitSHA3(size, 512); },
                              [](TSHA3Context& context) { UpdateSHA3(context, "abc", 3); },
                              [](TSHA3Context& context) { FinalSHA3(context); });
    }
}

TEST(BLAKE2, ContextRecordIsFreedByFinalOrWhenDropped) {
    for (const TBLAKE2HashSize size : {TBLAKE2HashSize::BLAKE2b, TBLAKE2HashSize::BLAKE2s}) {
        SCOPED_TRACE(static_cast<int>(size));
        ExpectContextReleased([size] { return InitBLAKE2(size, 0, "key"); },
                              [](TBLAKE2Context& context) { UpdateBLAKE2(context, "abc", 3); },
                              [](TBLAKE2Context& context) { FinalBLAKE2(context); });
    }
}

TEST(BLAKE3, ContextRecordIsFreedByFinalOrWhenDropped) {
    const std::string message(5000, 'm');
    ExpectContextReleased([] { return InitBLAKE3(TBLAKE3Mode::DeriveKey, 512, "context"); },
                          [&](TBLAKE3Context& context) { UpdateBLAKE3(context, message.data(), message.size()); },
                          [](TBLAKE3Context& context) { FinalBLAKE3(context); });
}
