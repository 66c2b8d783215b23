// The RMI serialize stream against msgpack-c on the same 1 MiB record of mixed values,
// and our MD5 against OpenSSL's over 64 MiB.
#define MSGPACK_NO_BOOST
#include <msgpack.hpp>

#include "nxf/serialize/CSerializeStream.h"
#include "nxf/util/MD5.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Encodes and decodes the same list of Items with two serializers and hashes one shared buffer
// with two MD5 implementations, each as its own benchmark. record() and digestInput() build their
// input once and hand out const references, so both sides of a comparison see identical data. The
// encode functions also prepare the bytes for the decode benchmarks, outside the timed loops. Both
// formats here carry values by position without field names, so a change to Item's fields must be
// made in both encoders and both decoders.
struct Item {
    int32_t id = 0;
    std::string name;
    double score = 0;
    std::vector<int32_t> values; // written as a nested size and its elements
};

// About 1 MiB in either encoding: ids (some zero), short texts, doubles, small nested lists.
const std::vector<Item>& record() {
    // Built on the first call, which the benchmarks make before their timed loops. The fixed seed
    // and plain remainders of mt19937 give the same items in each run; adding or reordering a draw
    // changes all that follow.
    static const std::vector<Item> items = [] {
        std::mt19937 rng(7);
        std::vector<Item> out;
        size_t bytes = 0;
        // The limit is 1258291 estimated bytes. An average item counts 14 + 19.5 + 16 = 49.5 bytes
        // (fixed part, name, four values), so the list ends near 25,400 items.
        while (bytes < (1u << 20) * 6 / 5) { // the estimate runs high: this gives about 1 MiB
            Item item;
            item.id = (rng() % 4 == 0) ? 0 : int32_t(rng() % 100000);
            // Names are 8 to 31 characters long, which keeps msgpack's string header at one byte.
            item.name.assign(8 + rng() % 24, 'a');
            for (char& c : item.name)
                c = char('a' + rng() % 26);
            item.score = (rng() % 5 == 0) ? 0.0 : double(rng() % 1000000) / 7.0;
            const size_t n = rng() % 9;
            for (size_t k = 0; k < n; ++k)
                item.values.push_back(int32_t(rng() % 3 == 0 ? 0 : rng() % 70000));
            bytes += 4 + 1 + item.name.size() + 8 + 1 + 4 * n;
            out.push_back(std::move(item));
        }
        return out;
    }();
    return items;
}

// [mask length][mask][data], as the packet writer builds it.
void encodeStream(nxf::CSerializeStream& s, nxf::CSerializeStream& packet, const std::vector<Item>& items) {
    s.setUseBitMark(true);
    s.writeSize(uint32_t(items.size()));
    for (const Item& item : items) {
        s.write(item.id);
        s.write(item.name);
        s.write(item.score);
        s.writeSize(uint32_t(item.values.size()));
        for (int32_t v : item.values)
            s.write(v);
    }
    // The flush comes after the last write to s and before the mask's size and bytes are read for
    // the packet.
    s.flushMarkBits();
    // The 5 leaves room for the size prefix in front of the mask and the data.
    packet.reserve(5 + s.maskSize() + s.size()); // the writer knows the packet's size
    packet.writeSize(uint32_t(s.maskSize()));
    packet.append(s.maskData(), s.maskSize());
    packet.append(s.data(), s.size());
}

// Reads in exactly the order encodeStream writes. The sizes come first because the vectors must
// have their elements before the loops fill them by reference. A vector reused from an earlier
// pass already has the right sizes, so these resizes then allocate nothing.
void decodeStream(nxf::CSerializeStream& s, std::vector<Item>& items) {
    s.parpareToRead();
    s.setUseBitMark(true);
    items.resize(s.readSize());
    for (Item& item : items) {
        s.read(item.id);
        s.read(item.name);
        s.read(item.score);
        item.values.resize(s.readSize());
        for (int32_t& v : item.values)
            s.read(v);
    }
}

// Walks the unpacked tree by position and reads the union members without testing their types, so
// the bytes must come from encodeMsgpack.
void decodeMsgpack(const char* data, size_t size, std::vector<Item>& items) {
    // The handle owns the unpacked tree, so it has to outlive the loop; names and values are
    // copied out before it goes.
    msgpack::object_handle handle = msgpack::unpack(data, size);
    const msgpack::object& root = handle.get();
    items.resize(root.via.array.size);
    for (uint32_t i = 0; i < root.via.array.size; ++i) {
        const msgpack::object& fields = root.via.array.ptr[i];
        const msgpack::object* f = fields.via.array.ptr;
        Item& item = items[i];
        item.id = f[0].as<int32_t>();
        item.name.assign(f[1].via.str.ptr, f[1].via.str.size);
        item.score = f[2].as<double>();
        item.values.resize(f[3].via.array.size);
        for (uint32_t k = 0; k < f[3].via.array.size; ++k)
            item.values[k] = f[3].via.array.ptr[k].as<int32_t>();
    }
}

// Each item as msgpack nests it: [id, name, score, [values...]].
void encodeMsgpack(msgpack::sbuffer& buffer, const std::vector<Item>& items) {
    msgpack::packer<msgpack::sbuffer> pk(buffer);
    pk.pack_array(uint32_t(items.size()));
    for (const Item& item : items) {
        pk.pack_array(4);
        // msgpack picks the shortest integer form: an id of 0 takes one byte, an id of 99999 takes
        // five.
        pk.pack_int32(item.id);
        pk.pack_str(uint32_t(item.name.size()));
        pk.pack_str_body(item.name.data(), uint32_t(item.name.size()));
        pk.pack_double(item.score);
        pk.pack_array(uint32_t(item.values.size()));
        for (int32_t v : item.values)
            pk.pack_int32(v);
    }
}

void BM_StreamEncode(benchmark::State& state) {
    const std::vector<Item>& items = record();
    nxf::CSerializeStream s;
    nxf::CSerializeStream packet;
    for (auto _ : state) {
        // Both streams are emptied first, since encodeStream appends and a second pass would
        // otherwise grow the packet.
        s.clear();
        packet.clear();
        encodeStream(s, packet, items);
        benchmark::DoNotOptimize(packet.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * packet.size());
    state.counters["bytes"] = double(packet.size());
}
BENCHMARK(BM_StreamEncode)->Unit(benchmark::kMicrosecond);

void BM_MsgpackEncode(benchmark::State& state) {
    const std::vector<Item>& items = record();
    size_t size = 0;
    for (auto _ : state) {
        // A new buffer in each iteration puts its allocation and growth inside the measured time.
        msgpack::sbuffer buffer;
        encodeMsgpack(buffer, items);
        size = buffer.size();
        benchmark::DoNotOptimize(buffer.data());
    }
    // Throughput counts this format's own bytes, so compare the time per iteration for equal items
    // and the bytes counter for density.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_MsgpackEncode)->Unit(benchmark::kMicrosecond);

void BM_StreamDecode(benchmark::State& state) {
    const std::vector<Item>& items = record();
    nxf::CSerializeStream s;
    nxf::CSerializeStream packet;
    encodeStream(s, packet, items);
    nxf::CSerializeStream in;
    std::vector<Item> out;
    for (auto _ : state) {
        // Decoding works on a fresh copy of the packet, and the time of that copy is counted.
        in.clear();
        in.append(packet.data(), packet.size());
        decodeStream(in, out);
        benchmark::DoNotOptimize(out.data());
    }
    // A cheap check after timing: the item count and the last name. The count is compared first,
    // so back() is not reached on an empty result.
    if (out.size() != items.size() || out.back().name != items.back().name)
        state.SkipWithError("decoded record differs");
    state.SetBytesProcessed(int64_t(state.iterations()) * packet.size());
}
BENCHMARK(BM_StreamDecode)->Unit(benchmark::kMicrosecond);

void BM_MsgpackDecode(benchmark::State& state) {
    const std::vector<Item>& items = record();
    msgpack::sbuffer buffer;
    encodeMsgpack(buffer, items);
    std::vector<Item> out;
    for (auto _ : state) {
        decodeMsgpack(buffer.data(), buffer.size(), out);
        benchmark::DoNotOptimize(out.data());
    }
    if (out.size() != items.size() || out.back().name != items.back().name)
        state.SkipWithError("decoded record differs");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_MsgpackDecode)->Unit(benchmark::kMicrosecond);

const std::vector<unsigned char>& digestInput() {
    // One random byte from each of 67,108,864 draws, made once and shared by both MD5 benchmarks.
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> out(64u << 20);
        std::mt19937 rng(11);
        for (unsigned char& c : out)
            c = static_cast<unsigned char>(rng());
        return out;
    }();
    return bytes;
}

void BM_MD5(benchmark::State& state) {
    const std::vector<unsigned char>& bytes = digestInput();
    unsigned char digest[16];
    for (auto _ : state) {
        MD5Context context;
        md5Init(&context);
        // The length parameter gets an int; 67,108,864 is well below the int limit of
        // 2,147,483,647. The context is set up anew in each pass because md5Final ends the digest.
        md5Update(&context, bytes.data(), int(bytes.size()));
        md5Final(&context, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_MD5)->Unit(benchmark::kMillisecond);

void BM_OpenSslMD5(benchmark::State& state) {
    const std::vector<unsigned char>& bytes = digestInput();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        // One call covers the setup, update and final steps that BM_MD5 makes separately.
        EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_OpenSslMD5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
