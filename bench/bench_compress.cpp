// Throughput of the list cipher and the inflate helper on one 16 MiB buffer, beside a
// plain memcpy of the same buffer. XXTEA and memcpy count input bytes; inflate counts
// output bytes.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "io/CompressedDataUtils.h"
#include "io/XXTEA.h"

namespace {

constexpr size_t kBufferSize = 16u << 20;
const unsigned char kKey[16] = {'b', 'e', 'n', 'c', 'h', '-', 'k', 'e',
                                'y', '-', '1', '6', 'b', 'y', 't', 'e'};

// Text-like bytes (a few words in pseudo-random order) that deflate the way lists and
// scripts do, rather than incompressible noise.
const std::vector<unsigned char>& plain() {
    // Built on first use and then shared, so every benchmark here works on the same bytes.
    static const std::vector<unsigned char> bytes = [] {
        static const char* words[] = {"sprite ", "texture/", "atlas,", "64,32\n",
                                      "node",    "0f3a9c",   " label "};
        std::vector<unsigned char> b;
        b.reserve(kBufferSize);
        uint32_t state = 0x12345678u;
        while (b.size() < kBufferSize) {
            state = state * 1664525u + 1013904223u;
            // The index comes from the top byte because the low bits of a generator that wraps at
            // a power of two repeat after short cycles.
            const char* word = words[(state >> 24) % 7];
            b.insert(b.end(), word, word + std::strlen(word));
        }
        // The last word may run past the target size, and this cuts the buffer to exactly 16 MiB.
        b.resize(kBufferSize);
        return b;
    }();
    return bytes;
}

// XXTEA enciphering with the length word appended, as the list tool writes it.
std::vector<unsigned char> encipher(const std::vector<unsigned char>& data) {
    // The data is rounded up to whole 32-bit words, plus one word for the length: 10 bytes take 3
    // + 1 = 4 words. The zero fill pads the last data word.
    const size_t n = (data.size() + 3) / 4 + 1;
    std::vector<uint32_t> v(n, 0);
    std::memcpy(v.data(), data.data(), data.size());
    v[n - 1] = static_cast<uint32_t>(data.size());
    uint32_t k[4];
    std::memcpy(k, kKey, 16);
    // Short inputs get more rounds: 4 words give 6 + 13 = 19, while anything above 52 words, such
    // as this buffer, gets 6.
    uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
    uint32_t sum = 0;
    // z is the word before the current one. The words form a ring, so the one before word 0 is the
    // last.
    uint32_t z = v[n - 1];
    while (rounds-- > 0) {
        sum += 0x9e3779b9;
        const uint32_t e = (sum >> 2) & 3;
        for (size_t p = 0; p < n; ++p) {
            const uint32_t y = v[(p + 1) % n];
            // Each word is changed using its right neighbour and the left one just updated, so the
            // order of this loop is part of the cipher. At the last word, y wraps round to word 0,
            // which this round has already changed.
            z = v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
        }
    }
    std::vector<unsigned char> out(n * 4);
    std::memcpy(out.data(), v.data(), out.size());
    return out;
}

std::vector<unsigned char> deflated(const std::vector<unsigned char>& data) {
    // compressBound gives the worst-case size. compress2 takes size as the room available and
    // overwrites it with the length written, which the resize below then uses.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<unsigned char> out(size);
    compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
}

void BM_Memcpy(benchmark::State& state) {
    const auto& source = plain();
    std::vector<unsigned char> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}

void BM_XXTEADecrypt(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count. Being
    // static, the enciphered buffer is made only once.
    static const std::vector<unsigned char> cipher = encipher(plain());
    for (auto _ : state) {
        uint32_t length = 0;
        unsigned char* out = gx::xxtea_decrypt(cipher.data(), static_cast<uint32_t>(cipher.size()), kKey,
                                               sizeof(kKey), &length);
        if (out == nullptr || length != kBufferSize) {
            state.SkipWithError("decryption failed");
            // SkipWithError only marks the run as failed, so the loop has to be left by hand.
            break;
        }
        benchmark::DoNotOptimize(out);
        // Each pass gets a new buffer from the call and frees it here, so allocation is part of
        // the measured time.
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(cipher.size()));
}

// Arg 0: the default 256 KiB first buffer (grows by doubling); otherwise the exact size.
void BM_InflateMemory(benchmark::State& state) {
    static const std::vector<unsigned char> packed = deflated(plain());
    // Starting from 256 KiB, six doublings reach 16 MiB. The exact size needs none, so the gap
    // between the two runs shows what growing costs.
    const ssize_t hint = state.range(0) == 0 ? gx::CompressedDataUtils::kDefaultInflateHint
                                             : static_cast<ssize_t>(kBufferSize);
    for (auto _ : state) {
        unsigned char* out = nullptr;
        const ssize_t length = gx::CompressedDataUtils::inflateMemoryWithHint(
            packed.data(), static_cast<ssize_t>(packed.size()), &out, hint);
        if (out == nullptr || length != static_cast<ssize_t>(kBufferSize)) {
            state.SkipWithError("inflate failed");
            break;
        }
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBufferSize));
    // Original size over packed size: 4 would mean the data shrank to a quarter.
    state.counters["ratio"] = static_cast<double>(kBufferSize) / static_cast<double>(packed.size());
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XXTEADecrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
