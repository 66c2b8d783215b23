// MD5 throughput: the framework's digest against OpenSSL's over one 64 MiB buffer.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "nxf/util/MD5.h"

namespace {

// Hashes one shared buffer with both implementations. The buffer is filled on first use, ahead of
// the timed loops, and the digest comparison is registered first; each timing then runs a whole
// digest per iteration and reports bytes per second.
constexpr size_t kBufferSize = 64u << 20;

const std::vector<unsigned char>& buffer() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(kBufferSize);
        uint32_t state = 0x12345678u;
        for (auto& byte : b) {
            // A linear congruential step from a fixed seed, so each run hashes the same bytes. The
            // top byte is taken because the low bits of such a generator repeat quickly: the
            // lowest one just alternates.
            state = state * 1664525u + 1013904223u;
            byte = static_cast<unsigned char>(state >> 24);
        }
        return b;
    }();
    return bytes;
}

void BM_Md5Framework(benchmark::State& state) {
    const auto& bytes = buffer();
    unsigned char digest[16];
    for (auto _ : state) {
        MD5Context context;
        md5Init(&context);
        // The length goes in as an int: 64 MiB is 67,108,864 and fits, but a buffer of 2 GiB would
        // not.
        md5Update(&context, bytes.data(), static_cast<int>(bytes.size()));
        md5Final(&context, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_Md5OpenSSL(benchmark::State& state) {
    const auto& bytes = buffer();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        // One call does the init, update and final steps that the framework's side makes
        // separately.
        EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// Both must agree before their speeds mean anything.
void BM_Md5SameDigest(benchmark::State& state) {
    const auto& bytes = buffer();
    unsigned char ours[16];
    unsigned char theirs[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    MD5Context context;
    md5Init(&context);
    md5Update(&context, bytes.data(), static_cast<int>(bytes.size()));
    md5Final(&context, ours);
    EVP_Digest(bytes.data(), bytes.size(), theirs, &length, EVP_md5(), nullptr);
    if (length != 16 || std::memcmp(ours, theirs, 16) != 0) {
        state.SkipWithError("digests differ");
        return;
    }
    for (auto _ : state) {
    }
}

} // namespace

// Runs once and first. A mismatch marks only this benchmark as failed; the two timings still run.
BENCHMARK(BM_Md5SameDigest)->Iterations(1);
BENCHMARK(BM_Md5Framework)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Md5OpenSSL)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
