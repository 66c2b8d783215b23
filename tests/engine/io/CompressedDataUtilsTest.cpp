/*
 * Checks the decompression helpers against zlib and gzip streams built in memory and against files
 * written by the compress tool. deflateText packs generated text, and inflated or unwrapped passes
 * the result to the code under test and turns the answer into a string, with "<fail>" for a
 * refusal. Both wrappers also check what happens to the output pointer and free the buffer, so the
 * tests can compare plain strings. The inflate limit is shared by the whole process, so tests
 * change it through a scoped guard.
 */
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/io/ZipTestSupport.h"
#include "io/CompressedDataUtils.h"

using gx::CompressedDataUtils;

namespace {

// Borrows the string's storage, so the pointer is good only while the string lives. A temporary
// argument lasts until the end of the full expression, which covers the calls below.
const unsigned char* bytesOf(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// windowBits 15: zlib header; 31: gzip header.
std::string deflateText(const std::string& text, int windowBits) {
    // Zeroed fields include the allocator hooks, and zlib uses its own allocator when those are
    // null.
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the worst-case size for these settings, header included, so one deflate
    // call with Z_FINISH can reach Z_STREAM_END.
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = const_cast<Bytef*>(bytesOf(text));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Cuts the unused part of the worst-case buffer; otherwise zero bytes would follow the stream.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Semi-random text that compresses, so big outputs come from small inputs.
std::string sampleText(size_t size) {
    // A fixed seed gives the same text on every run, so a failure can be repeated.
    std::mt19937 rng(99);
    static const char words[][8] = {"sprite ", "texture", " atlas ", "label\n", "node 42"};
    std::string text;
    while (text.size() < size) {
        text += words[rng() % 5];
    }
    // Words are six or seven characters long, so the loop can overshoot by up to six; the cut
    // makes the size exact.
    text.resize(size);
    return text;
}

// Result of an inflate call as a string; "<fail>" when nothing came back.
std::string inflated(const std::string& in, ssize_t hint = CompressedDataUtils::kDefaultInflateHint) {
    // Starts as a non-null junk address, so a null afterwards proves that the call itself cleared
    // the pointer.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    const ssize_t length =
        CompressedDataUtils::inflateMemoryWithHint(bytesOf(in), static_cast<ssize_t>(in.size()), &out, hint);
    // Failure is told by the null pointer, not the length: an empty text also has length 0 but
    // comes back with a buffer, and so gives "" instead of "<fail>".
    if (out == nullptr) {
        EXPECT_EQ(length, 0);
        return "<fail>";
    }
    std::string result(reinterpret_cast<const char*>(out), static_cast<size_t>(length));
    // The caller owns the returned buffer and releases it with free, not delete.
    std::free(out);
    return result;
}

using Unwrap = ssize_t (*)(const unsigned char*, ssize_t, unsigned char**);

// Does the same for the GXZ and NZ readers, which share one signature. These report failure with a
// negative length, unlike the plain inflate call, which reports 0.
std::string unwrapped(Unwrap unwrap, const std::string& in) {
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    const ssize_t length = unwrap(bytesOf(in), static_cast<ssize_t>(in.size()), &out);
    if (length < 0) {
        EXPECT_EQ(out, nullptr);
        return "<fail>";
    }
    std::string result(reinterpret_cast<const char*>(out), static_cast<size_t>(length));
    std::free(out);
    return result;
}

// Sets the inflate limit for one scope. The destructor puts back the default rather than the
// previous value, so nested guards would lose the outer limit.
class InflateLimit {
public:
    explicit InflateLimit(size_t limit) { CompressedDataUtils::setInflateLimit(limit); }
    ~InflateLimit() { CompressedDataUtils::setInflateLimit(CompressedDataUtils::kDefaultInflateLimit); }
};

} // namespace

TEST(CompressedDataUtilsTest, InflatesZlibAndGzipAlikeAndGrowsPastTheHint) {
    const std::string text = sampleText(600 * 1024);
    const std::string viaZlib = inflated(deflateText(text, 15));
    const std::string viaGzip = inflated(deflateText(text, 31));
    EXPECT_EQ(viaZlib.size(), 600u * 1024u);
    EXPECT_TRUE(viaZlib == text);
    EXPECT_TRUE(viaGzip == text);
    EXPECT_EQ(inflated(deflateText("x", 15), 1), "x") << "a one-byte hint still grows";
    // Even an empty text deflates to a stream with a header and checksum, so this is a success of
    // length 0.
    EXPECT_EQ(inflated(deflateText("", 15)), "");

    unsigned char* out = nullptr;
    const std::string packed = deflateText(text, 15);
    EXPECT_EQ(CompressedDataUtils::inflateMemory(bytesOf(packed), static_cast<ssize_t>(packed.size()), &out),
              600 * 1024);
    std::free(out);
}

TEST(CompressedDataUtilsTest, DamagedTruncatedOrOversizedStreamsFailWithoutABuffer) {
    const std::string text = sampleText(300 * 1024);
    const std::string packed = deflateText(text, 15);
    EXPECT_EQ(inflated("not compressed at all"), "<fail>");
    // A cut stream leaves output space unused: it must fail, not grow until memory runs out.
    EXPECT_EQ(inflated(packed.substr(0, packed.size() / 2)), "<fail>");
    // The last four bytes of a zlib stream are its Adler-32 checksum. With one gone all the text
    // can still be decoded, but the stream never reaches its end.
    EXPECT_EQ(inflated(packed.substr(0, packed.size() - 1)), "<fail>") << "checksum missing";
    std::string flipped = packed;
    // The length stays the same and four bits change in the middle, so the damage must show in the
    // deflate codes or in the checksum.
    flipped[packed.size() / 2] = static_cast<char>(flipped[packed.size() / 2] ^ 0x55);
    EXPECT_EQ(inflated(flipped), "<fail>");
    EXPECT_EQ(inflated(std::string()), "<fail>");

    {
        InflateLimit limit(256 * 1024);
        EXPECT_EQ(inflated(packed), "<fail>") << "300 KiB is over a 256 KiB limit";
        // The hint of 1048576 bytes would hold the whole text, yet the limit of 262144 still
        // decides.
        EXPECT_EQ(inflated(packed, 1 << 20), "<fail>") << "a larger hint does not lift the limit";
    }
    {
        InflateLimit limit(300 * 1024);
        // The text is 307200 bytes. Plain doubling from 1024 would step from 262144 to 524288,
        // past the limit, so this case needs the last growth step to stop at the limit.
        EXPECT_TRUE(inflated(packed, 1024) == text) << "exactly the limit is allowed";
    }
}

TEST(CompressedDataUtilsTest, RecognisesTheWrappersByTheirHeaders) {
    // Four tag bytes and twelve zeros make the 16-byte header. The explicit count is needed
    // because a C string would end at the first zero.
    const std::string gxz = std::string("GXZ!") + std::string(12, '\0');
    EXPECT_TRUE(CompressedDataUtils::isGXZBuffer(bytesOf(gxz), 16));
    // Same bytes, but the stated length is one short of a full header.
    EXPECT_FALSE(CompressedDataUtils::isGXZBuffer(bytesOf(gxz), 15));
    EXPECT_TRUE(CompressedDataUtils::isGXZBuffer(bytesOf("GXZp" + std::string(12, '\0')), 16));
    EXPECT_FALSE(CompressedDataUtils::isGXZBuffer(bytesOf("GXZx" + std::string(12, '\0')), 16));
    EXPECT_FALSE(CompressedDataUtils::isGXZBuffer(nullptr, 16));

    EXPECT_TRUE(CompressedDataUtils::isZlibWrappedBuffer(bytesOf("NZ!\0\0\0\0\0"), 8));
    EXPECT_FALSE(CompressedDataUtils::isZlibWrappedBuffer(bytesOf("NZ!\0\0\0\0\0"), 7));
    EXPECT_FALSE(CompressedDataUtils::isZlibWrappedBuffer(nullptr, 8));

    EXPECT_TRUE(CompressedDataUtils::isGZipBuffer(bytesOf("\x1f\x8b"), 2));
    EXPECT_FALSE(CompressedDataUtils::isGZipBuffer(bytesOf("\x1f\x8b"), 1));
    EXPECT_FALSE(CompressedDataUtils::isGZipBuffer(bytesOf("\x1f\x8c"), 2));
}

// Every kind the compress tool makes reads back to the input.
TEST(CompressedDataUtilsTest, ReadsWhatTheCompressToolWrites) {
    testsupport::TempFolder dir;
    const std::string text = sampleText(70000) + "tail";
    ziptest::writeFile(dir.slashed() + "input", text);
    for (const char* kind : {"gxz", "gxzp", "nz", "gzip"}) {
        // Stops at the first failed kind, since the reads below need all four files.
        ASSERT_TRUE(ziptest::runTool("compress", {kind, dir.slashed() + "input", dir.slashed() + kind}))
            << kind;
    }
    const std::string gxz = ziptest::readFile(dir.slashed() + "gxz");
    const std::string gxzp = ziptest::readFile(dir.slashed() + "gxzp");
    const std::string nz = ziptest::readFile(dir.slashed() + "nz");
    const std::string gzip = ziptest::readFile(dir.slashed() + "gzip");

    EXPECT_TRUE(unwrapped(CompressedDataUtils::inflateGXZBuffer, gxz) == text);
    const std::string gxzpBefore = gxzp;
    EXPECT_TRUE(unwrapped(CompressedDataUtils::inflateGXZBuffer, gxzp) == text);
    EXPECT_TRUE(gxzp == gxzpBefore) << "the caller's buffer is left as it was";
    // Unscrambling in place would make this second read fail, because the words would be scrambled
    // again.
    EXPECT_TRUE(unwrapped(CompressedDataUtils::inflateGXZBuffer, gxzp) == text) << "readable twice";
    EXPECT_TRUE(unwrapped(CompressedDataUtils::inflateZlibWrappedBuffer, nz) == text);
    EXPECT_TRUE(CompressedDataUtils::isGZipBuffer(bytesOf(gzip), static_cast<ssize_t>(gzip.size())));
    EXPECT_TRUE(inflated(gzip) == text);

    // The scrambled stream is not plain zlib: read as "GXZ!" it must fail.
    std::string relabelled = gxzp;
    relabelled[3] = '!';
    EXPECT_EQ(unwrapped(CompressedDataUtils::inflateGXZBuffer, relabelled), "<fail>");
}

TEST(CompressedDataUtilsTest, RefusesBadHeadersAndSizesThatDoNotMatch) {
    const std::string text = "hello hello hello";
    const std::string stream = deflateText(text, 15);
    // Builds a 16-byte big-endian header before the stream: tag, two bytes of type, two of
    // version, four zeros and four of size. A size of 17 ends in 00 00 00 11 hex.
    auto gxz = [&](char tag, int type, int version, uint32_t size) {
        std::string h = std::string("GXZ") + tag;
        h += {static_cast<char>(type >> 8),
              static_cast<char>(type),
              static_cast<char>(version >> 8),
              static_cast<char>(version),
              0,
              0,
              0,
              0,
              static_cast<char>(size >> 24),
              static_cast<char>(size >> 16),
              static_cast<char>(size >> 8),
              static_cast<char>(size)};
        return h + stream;
    };
    const uint32_t size = static_cast<uint32_t>(text.size());
    EXPECT_EQ(unwrapped(CompressedDataUtils::inflateGXZBuffer, gxz('!', 0, 2, size)), text);
    EXPECT_EQ(unwrapped(CompressedDataUtils::inflateGXZBuffer, gxz('!', 0, 3, size)), "<fail>")
        << "version 3";
    EXPECT_EQ(unwrapped(CompressedDataUtils::inflateGXZBuffer, gxz('!', 1, 0, size)), "<fail>") << "type 1";
    EXPECT_EQ(unwrapped(CompressedDataUtils::inflateGXZBuffer, gxz('p', 0, 1, size)), "<fail>") << "GXZp v1";
    // A header that claims more than the stream holds would hand out unwritten bytes.
    EXPECT_EQ(unwrapped(CompressedDataUtils::inflateGXZBuffer, gxz('!', 0, 0, size + 10)), "<fail>");
    // Claims 16 bytes where the stream makes 17, so the output would not fit.
    EXPECT_EQ(unwrapped(CompressedDataUtils::inflateGXZBuffer, gxz('!', 0, 0, size - 1)), "<fail>");

    // Sizes the input cannot produce are refused before anything is allocated: past the
    // inflate limit, or more than deflate can make of the stream's length.
    EXPECT_EQ(unwrapped(CompressedDataUtils::inflateGXZBuffer, gxz('!', 0, 0, 0xFFFFFFFFu)), "<fail>");
    // With 1 GiB of input the ratio allows about 1 TiB, so this tests the limit by itself.
    EXPECT_FALSE(
        CompressedDataUtils::isPlausibleInflatedSize(CompressedDataUtils::kDefaultInflateLimit + 1, 1 << 30));
    // Deflate can make at most 1032 bytes from one input byte, and 64 are allowed on top: 9 bytes
    // may claim 9352, but not 9353.
    EXPECT_FALSE(CompressedDataUtils::isPlausibleInflatedSize(9 * 1032 + 65, 9));
    EXPECT_TRUE(CompressedDataUtils::isPlausibleInflatedSize(9 * 1032 + 64, 9));
    EXPECT_EQ(unwrapped(CompressedDataUtils::inflateZlibWrappedBuffer,
                        std::string("NZ!\x01\xff\xff\xff\xff", 8) + stream),
              "<fail>");

    // The NZ header is eight bytes: a tag of three, a version byte and a big-endian size. The
    // explicit lengths keep its zero bytes.
    const std::string nz = std::string("NZ!\x01", 4) + std::string{0, 0, 0, static_cast<char>(size)} + stream;
    EXPECT_EQ(unwrapped(CompressedDataUtils::inflateZlibWrappedBuffer, nz), text);
    EXPECT_EQ(unwrapped(CompressedDataUtils::inflateZlibWrappedBuffer, nz.substr(0, nz.size() - 3)),
              "<fail>");
    EXPECT_EQ(unwrapped(CompressedDataUtils::inflateZlibWrappedBuffer, "ZZ!" + nz.substr(3)), "<fail>");
}

TEST(CompressedDataUtilsTest, KeystreamCoversTheFirst512WordsThenEvery64th) {
    // Zero words take on the keystream itself, so any word that is still zero was probably left
    // alone.
    std::vector<uint32_t> words(2000, 0);
    CompressedDataUtils::decodeEncodedGXZ(words.data(), words.size());
    std::vector<uint32_t> keystream(words.begin(), words.begin() + 512);
    size_t changed = 0;
    for (size_t i = 0; i < 512; ++i) {
        changed += words[i] != 0;
    }
    // Leaves room for a few keystream words that happen to be zero.
    EXPECT_GT(changed, 500u);
    for (size_t i = 512; i < words.size(); ++i) {
        // Past word 512 only 512, 576, 640 and so on may change; word 577, for example, must stay
        // zero.
        if ((i - 512) % 64 != 0) {
            ASSERT_EQ(words[i], 0u) << "word " << i;
        }
    }
    EXPECT_NE(words[512] | words[576] | words[640], 0u);

    // Applying it again restores the words, from several threads at once.
    std::vector<std::thread> threads;
    // All four copies exist before a thread starts, so the references the threads hold stay valid
    // and no two threads write the same words.
    std::vector<std::vector<uint32_t>> copies(4, words);
    for (auto& copy : copies) {
        threads.emplace_back([&copy] { CompressedDataUtils::decodeEncodedGXZ(copy.data(), copy.size()); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& copy : copies) {
        EXPECT_EQ(copy, std::vector<uint32_t>(2000, 0));
    }
}
