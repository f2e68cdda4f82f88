// Many messages at once (digest/lanes.h) against the same messages digested
// one after another by our best single-message engine and by OpenSSL, for
// one digest per lanes family, on three workloads in memory:
//   1000x64KiB   1,000 messages of 64 KiB
//   4000x4KiB    4,000 messages of 4 KiB
//   mixed        1,000 messages of 1 byte to 1 MiB, lengths log-uniform
// The messages are consecutive windows of one 16 MiB buffer.
//
// Names: many/<digest>/<workload>/<engine> (MemoryLanes, one thread, the
// lanes engine forced; "auto" for the automatic choice), into/<digest>/
// <workload>/auto (MemoryLanes into the same results call after call),
// single/<digest>/<workload>/<engine> (the unit's memory entry point per
// message, the single-message engine forced), openssl/<digest>/<workload>
// (none for BLAKE3). BLAKE3's single engines are those of its chunks side by
// side.
// The engines alone, without the scheduler, are in lanes_bench.cpp.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench_data.h"
#include "digest/blake2.h"
#include "digest/blake3.h"
#include "digest/catalogue.h"
#include "digest/engines/registry.h"
#include "digest/lanes.h"
#include "support/units.h"

namespace {

namespace units = testing_support::units;
namespace engines = digest::engines;

struct Workload {
    const char* name;
    std::vector<digest::TLanesMessage> messages;
    std::int64_t bytes = 0;
};

// Windows of the 16 MiB buffer of the given lengths, one after the other,
// starting again from the beginning where one would run past the end.
Workload Windows(const char* name, const std::vector<std::size_t>& lengths) {
    const std::string& data = BenchData(16u << 20);
    Workload workload{name, {}, 0};
    std::size_t offset = 0;
    for (std::size_t length : lengths) {
        if (offset + length > data.size()) offset = 0;
        workload.messages.push_back({data.data() + offset, length});
        workload.bytes += static_cast<std::int64_t>(length);
        offset += length;
    }
    return workload;
}

const std::vector<Workload>& Workloads() {
    static const std::vector<Workload> workloads = [] {
        std::vector<Workload> all;
        all.push_back(Windows("1000x64KiB", std::vector<std::size_t>(1000, 64 << 10)));
        all.push_back(Windows("4000x4KiB", std::vector<std::size_t>(4000, 4 << 10)));
        std::mt19937_64 generator(11);
        std::uniform_real_distribution<double> exponent(0.0, 20.0);
        std::vector<std::size_t> mixed;
        for (int i = 0; i < 1000; ++i) mixed.push_back(static_cast<std::size_t>(std::exp2(exponent(generator))));
        all.push_back(Windows("mixed", mixed));
        return all;
    }();
    return workloads;
}

// The BLAKE units, one message at a time, as the descriptors of units.h
// give the others: the family of their single-message engines (BLAKE3's
// chunks side by side, what a message of a few chunks spends its time in)
// and OpenSSL's name.
template <digest::TBLAKE2HashSize Size>
struct BLAKE2 {
    static constexpr const char* kOpenSsl = Size == digest::TBLAKE2HashSize::BLAKE2b ? "BLAKE2B-512" : "BLAKE2S-256";
    static engines::FamilyControl& Family() {
        if (Size == digest::TBLAKE2HashSize::BLAKE2b) return engines::blake2b;
        return engines::blake2s;
    }
    static digest::TBLAKE2Hash Memory(const void* p, std::size_t n) { return digest::MemoryBLAKE2(Size, p, n, 0); }
};
struct BLAKE3 {
    static constexpr const char* kOpenSsl = nullptr;
    static engines::FamilyControl& Family() { return engines::blake3Chunks; }
    static digest::TBLAKE3Hash Memory(const void* p, std::size_t n) {
        return digest::MemoryBLAKE3(digest::TBLAKE3Mode::Hash, p, n, 0);
    }
};

// A digest that stands for its lanes family.
struct Row {
    const char* name;
    digest::TMultiSet set;
    engines::FamilyControl* lanes;
};

template <class U>
void RegisterDigest(const Row& row) {
    for (const Workload& workload : Workloads()) {
        const std::string suffix = std::string(row.name) + "/" + workload.name;
        std::vector<std::string_view> lanesEngines = row.lanes->UsableEngines();
        lanesEngines.insert(lanesEngines.begin(), "auto");
        for (std::string_view engine : lanesEngines) {
            benchmark::RegisterBenchmark(
                ("many/" + suffix + "/" + std::string(engine)).c_str(),
                [&row, &workload, engine](benchmark::State& state) {
                    row.lanes->Force(engine == "auto" ? "" : engine);
                    for (auto _ : state) benchmark::DoNotOptimize(digest::MemoryLanes(row.set, workload.messages));
                    state.SetBytesProcessed(state.iterations() * workload.bytes);
                    row.lanes->Force("");
                })
                ->Unit(benchmark::kMillisecond);
        }
        // Batch after batch into the same results, which keep their storage.
        benchmark::RegisterBenchmark(("into/" + suffix + "/auto").c_str(), [&row, &workload](benchmark::State& state) {
            std::vector<digest::TMultiHash> values(workload.messages.size());
            for (auto _ : state) {
                digest::MemoryLanes(row.set, workload.messages, values);
                benchmark::DoNotOptimize(values.data());
            }
            state.SetBytesProcessed(state.iterations() * workload.bytes);
        })->Unit(benchmark::kMillisecond);
        for (std::string_view engine : U::Family().UsableEngines()) {
            benchmark::RegisterBenchmark(
                ("single/" + suffix + "/" + std::string(engine)).c_str(),
                [&workload, engine](benchmark::State& state) {
                    U::Family().Force(engine);
                    for (auto _ : state) {
                        for (const digest::TLanesMessage& m : workload.messages) {
                            benchmark::DoNotOptimize(U::Memory(m.Buffer, m.Size));
                        }
                    }
                    state.SetBytesProcessed(state.iterations() * workload.bytes);
                    U::Family().Force("");
                })
                ->Unit(benchmark::kMillisecond);
        }
        if (U::kOpenSsl == nullptr) continue;
        benchmark::RegisterBenchmark(("openssl/" + suffix).c_str(), [&workload](benchmark::State& state) {
            const EVP_MD* md = EVP_get_digestbyname(U::kOpenSsl);
            EVP_MD_CTX* context = EVP_MD_CTX_new();
            unsigned char out[EVP_MAX_MD_SIZE];
            for (auto _ : state) {
                for (const digest::TLanesMessage& m : workload.messages) {
                    EVP_DigestInit_ex(context, md, nullptr);
                    EVP_DigestUpdate(context, m.Buffer, m.Size);
                    EVP_DigestFinal_ex(context, out, nullptr);
                    benchmark::DoNotOptimize(out);
                }
            }
            EVP_MD_CTX_free(context);
            state.SetBytesProcessed(state.iterations() * workload.bytes);
        })->Unit(benchmark::kMillisecond);
    }
}

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = [] {
        std::vector<Row> all;
        all.push_back({"MD5", digest::TMultiSet().AddMD5(), &engines::md5Lanes});
        all.push_back({"SHA1", digest::TMultiSet().AddSHA1(), &engines::sha1Lanes});
        all.push_back({"SHA256", digest::TMultiSet().AddSHA2(digest::TSHA2HashSize::sha256), &engines::sha256Lanes});
        all.push_back({"SHA512", digest::TMultiSet().AddSHA2(digest::TSHA2HashSize::sha512), &engines::sha512Lanes});
        all.push_back({"SHA3_256", digest::TMultiSet().AddSHA3(digest::TKeccakHashSize::SHA3_256, 0),
                       &engines::keccakSponges});
        all.push_back({"BLAKE2b", digest::TMultiSet().Add(*digest::FindDigest("blake2b"), 0), &engines::blake2bLanes});
        all.push_back({"BLAKE2s", digest::TMultiSet().Add(*digest::FindDigest("blake2s"), 0), &engines::blake2sLanes});
        all.push_back({"BLAKE3", digest::TMultiSet().Add(*digest::FindDigest("blake3"), 0), &engines::blake3Lanes});
        return all;
    }();
    return rows;
}

const bool kRegistered = [] {
    RegisterDigest<units::MD5>(Rows()[0]);
    RegisterDigest<units::SHA1>(Rows()[1]);
    RegisterDigest<units::SHA2<units::S2::sha256>>(Rows()[2]);
    RegisterDigest<units::SHA2<units::S2::sha512>>(Rows()[3]);
    RegisterDigest<units::SHA3<units::S3::SHA3_256>>(Rows()[4]);
    RegisterDigest<BLAKE2<digest::TBLAKE2HashSize::BLAKE2b>>(Rows()[5]);
    RegisterDigest<BLAKE2<digest::TBLAKE2HashSize::BLAKE2s>>(Rows()[6]);
    RegisterDigest<BLAKE3>(Rows()[7]);
    return true;
}();

}  // namespace
