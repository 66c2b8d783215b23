/*
 * Checks the MD5 functions against published digests and against the md5sum command, then the
 * wrapper class with its buffer length rules. The same input is hashed whole and in pieces, since
 * the digest must not depend on how the data is split. The file comparison needs md5sum on the
 * path and a writable temporary folder.
 */
#include "nxf/util/CMd5Encrypt.h"
#include "nxf/util/MD5.h"
#include "nxf/util/StringUtil.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Feeds the bytes in pieces of the given size; 0 means all in one call. Empty input skips the
// loop, which leaves just init and final.
std::string md5Hex(const std::string& bytes, size_t chunk = 0) {
    MD5Context context;
    md5Init(&context);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (chunk == 0)
        chunk = bytes.size() + 1;
    for (size_t done = 0; done < bytes.size(); done += chunk)
        md5Update(&context, p + done, int(std::min(chunk, bytes.size() - done)));
    unsigned char digest[16];
    md5Final(&context, digest);
    // Room for 32 digits and a terminator. Each snprintf writes two digits and a null that the
    // next one overwrites.
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

// Returns what the command printed, or an empty string if it could not be started. The exit status
// is dropped, so the caller has to check the output.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe))
        out += line;
    pclose(pipe);
    return out;
}

} // namespace

TEST(MD5, Rfc1321Suite) {
    const std::pair<std::string, std::string> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : suite) {
        EXPECT_EQ(md5Hex(text), digest) << '"' << text << '"';
        EXPECT_EQ(md5Hex(text, 1), digest) << "byte by byte: \"" << text << '"';
        // Seven does not divide the 64-byte block: in the 80-byte text the tenth piece covers
        // bytes 63 to 69 and straddles the edge.
        EXPECT_EQ(md5Hex(text, 7), digest) << "7-byte chunks: \"" << text << '"';
    }
}

// The digest must remain that of empty input; a length of -3 taken as unsigned would read far past
// the text.
TEST(MD5, NonPositiveLengthsDoNothing) {
    MD5Context context;
    md5Init(&context);
    md5Update(&context, reinterpret_cast<const unsigned char*>("xyz"), 0);
    md5Update(&context, reinterpret_cast<const unsigned char*>("xyz"), -3);
    unsigned char digest[16];
    md5Final(&context, digest);
    EXPECT_EQ(nxf::bytesToHex(digest, 16), "D41D8CD98F00B204E9800998ECF8427E");
}

// Lengths around the 56- and 64-byte padding edges and across many blocks, against md5sum.
TEST(MD5, MatchesMd5sumOnFiles) {
    testsupport::TempFolder dir("vostel-md5");
    ASSERT_FALSE(dir.path().empty());
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(20240601);
    const size_t sizes[] = {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 65536, 300001};
    for (size_t size : sizes) {
        std::string bytes(size, '\0');
        for (char& c : bytes)
            c = static_cast<char>(rng());
        const std::string path = dir / ("f" + std::to_string(size));
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before md5sum reads it.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        // The digest is the first 32 characters of the output, before the file name. Output that
        // is too short is caught by the next check.
        const std::string expected = run("md5sum '" + path + "'").substr(0, 32);
        ASSERT_EQ(expected.size(), 32u) << "md5sum gave no digest for " << path;
        EXPECT_EQ(md5Hex(bytes), expected) << size << " bytes";
        // Pieces of 4099 bytes start 3 bytes further into a block each time, so the buffered
        // remainder keeps changing.
        EXPECT_EQ(md5Hex(bytes, 4096 + 3), expected) << size << " bytes in chunks";
    }
}

TEST(Md5Encrypt, DigestHexAndCopy) {
    const unsigned char abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(nxf::CMd5Encrypt::encryptToHex(abc, 3), "900150983CD24FB0D6963F7D28E17F72");

    nxf::CMd5Encrypt md5;
    unsigned char out[16];
    // The filler shows that a refused call writes nothing to the buffer.
    std::memset(out, 0xEE, sizeof(out));
    // Length goes in as the buffer's capacity and comes out as the bytes written. With 15 the
    // 16-byte digest does not fit, so the call returns -1 and leaves length alone.
    int length = 15;
    EXPECT_EQ(md5.encrypt(abc, 3, out, length), -1);
    EXPECT_EQ(length, 15);
    for (unsigned char c : out)
        EXPECT_EQ(c, 0xEE);
    length = 16;
    EXPECT_EQ(md5.encrypt(abc, 3, out, length), 16);
    EXPECT_EQ(length, 16);
    EXPECT_EQ(out[0], 0x90);

    // Here decrypt copies its input, under the same capacity rule: 2 is too small for 3 bytes.
    unsigned char copy[3];
    length = 2;
    EXPECT_EQ(md5.decrypt(abc, 3, copy, length), -1);
    length = 3;
    EXPECT_EQ(md5.decrypt(abc, 3, copy, length), 3);
    EXPECT_EQ(std::memcmp(copy, abc, 3), 0);
}
