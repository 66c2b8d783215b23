/*
 * Pins the byte format of the serialize stream, in both directions and down to its error texts.
 * Values go into a data buffer; with the bit mark on, each value also gets a mask bit, where 1
 * means zero or empty and leaves no data bytes. The helpers join mask and data into a packet and
 * load one back for reading. Reader and writer must switch the bit mark at the same point and
 * handle values in the same order, since the bytes carry no types.
 */
#include "nxf/base/CException.h"
#include "nxf/serialize/CSerializeStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes dataOf(const nxf::CSerializeStream& s) {
    return Bytes(reinterpret_cast<const uint8_t*>(s.data()),
                 reinterpret_cast<const uint8_t*>(s.data()) + s.size());
}

Bytes maskOf(const nxf::CSerializeStream& s) {
    const uint8_t* mask = reinterpret_cast<const uint8_t*>(s.maskData());
    return Bytes(mask, mask + s.maskSize());
}

// The packet writer's layout: [mask length as a size][mask bytes][data].
Bytes packetOf(nxf::CSerializeStream& s) {
    // Has to run before maskSize is read, since a partly filled mask byte is not yet in the mask
    // data. Calling it again adds nothing, so tests may build the packet from the same stream
    // twice.
    s.flushMarkBits();
    // A new stream has the bit mark off, so the mask length goes out as a plain size and gets no
    // mask bit of its own.
    nxf::CSerializeStream out;
    out.writeSize(uint32_t(s.maskSize()));
    out.append(s.maskData(), s.maskSize());
    out.append(s.data(), s.size());
    return dataOf(out);
}

// A cleared stream holding one packet, ready for reading with the bit mark on.
void load(nxf::CSerializeStream& s, const Bytes& packet) {
    s.clear();
    s.append(packet.data(), int32_t(packet.size()));
    // Takes the mask length and mask bytes off the front, leaving the read position at the data.
    // The mark is switched on only afterwards, because this prefix is not covered by mask bits.
    s.parpareToRead();
    s.setUseBitMark(true);
}

// For bytes without a mask prefix: reading starts at the first byte as a value, with the bit mark
// off after the clear.
void loadRaw(nxf::CSerializeStream& s, const Bytes& bytes) {
    s.clear();
    s.append(bytes.data(), int32_t(bytes.size()));
}

} // namespace

TEST(SerializeStream, NewStreamState) {
    nxf::CSerializeStream s;
    EXPECT_EQ(s.capacity(), 2048);
    EXPECT_EQ(s.size(), 0);
    EXPECT_EQ(s.readPos(), 0);
    EXPECT_FALSE(s.useBitMark());
    EXPECT_EQ(s.maskSize(), 0);
}

TEST(SerializeStream, EncodingsWithoutBitMark) {
    // The lambdas capture nothing, so they convert to plain function pointers and the table needs
    // no std::function.
    struct Case {
        void (*write)(nxf::CSerializeStream&);
        Bytes bytes;
    };
    // Numbers go out lowest byte first. A size takes one byte up to 254; from 255 on it is 0xFF
    // plus a four-byte int, so 300 (0x012C) becomes FF 2C 01 00 00. Text is a size followed by
    // UTF-8, and the size counts bytes, not characters: the single wide character U+00E9 has size
    // 2.
    const Case cases[] = {
        {[](nxf::CSerializeStream& s) { s.write(int32_t(1)); }, {0x01, 0x00, 0x00, 0x00}},
        {[](nxf::CSerializeStream& s) { s.writeSize(254); }, {0xFE}},
        {[](nxf::CSerializeStream& s) { s.writeSize(255); }, {0xFF, 0xFF, 0x00, 0x00, 0x00}},
        {[](nxf::CSerializeStream& s) { s.writeSize(300); }, {0xFF, 0x2C, 0x01, 0x00, 0x00}},
        {[](nxf::CSerializeStream& s) { s.writeSize(0); }, {0x00}},
        {[](nxf::CSerializeStream& s) { s.write(nxf::byte(0xAB)); }, {0xAB}},
        {[](nxf::CSerializeStream& s) { s.write(true); }, {0x01}},
        {[](nxf::CSerializeStream& s) { s.write(false); }, {0x00}},
        {[](nxf::CSerializeStream& s) { s.write(int16_t(-2)); }, {0xFE, 0xFF}},
        {[](nxf::CSerializeStream& s) { s.write(int32_t(0)); }, {0x00, 0x00, 0x00, 0x00}},
        {[](nxf::CSerializeStream& s) { s.write(nxf::long64_t(0x0102030405060708)); },
         {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {[](nxf::CSerializeStream& s) { s.write(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {[](nxf::CSerializeStream& s) { s.write(-2.0); }, {0, 0, 0, 0, 0, 0, 0x00, 0xC0}},
        {[](nxf::CSerializeStream& s) { s.write(std::string("ab")); }, {0x02, 0x61, 0x62}},
        {[](nxf::CSerializeStream& s) { s.write(std::string()); }, {0x00}},
        {[](nxf::CSerializeStream& s) { s.write(std::wstring(L"\u00e9")); }, {0x02, 0xC3, 0xA9}},
        // The text up to its first zero byte, then the code.
        {[](nxf::CSerializeStream& s) { s.write(nxf::CException(std::string("ab\0c", 4), 5)); },
         {0x02, 0x61, 0x62, 0x05, 0x00, 0x00, 0x00}},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        nxf::CSerializeStream s;
        cases[i].write(s);
        EXPECT_EQ(dataOf(s), cases[i].bytes) << "case " << i;
        EXPECT_EQ(s.maskSize(), 0) << "case " << i;
    }
    nxf::CSerializeStream s;
    s.write(std::string(300, 'q'));
    const Bytes all = dataOf(s);
    EXPECT_EQ(Bytes(all.begin(), all.begin() + 5), (Bytes{0xFF, 0x2C, 0x01, 0x00, 0x00}));
    // Five size bytes plus 300 characters.
    EXPECT_EQ(s.size(), 305);
}

TEST(SerializeStream, BitMarkPacketExample) {
    nxf::CSerializeStream s;
    s.setUseBitMark(true);
    s.write(int32_t(0));
    s.write(int32_t(7));
    s.write(std::string());
    s.write(std::string("ab"));
    // 0 and the empty string leave no data, only a mask bit of 1; 7 and "ab" get a 0 bit and their
    // bytes. The bits 1, 0, 1, 0 fill the mask byte from the top, giving 1010 0000, or 0xA0.
    EXPECT_EQ(dataOf(s), (Bytes{0x07, 0x00, 0x00, 0x00, 0x02, 0x61, 0x62}));
    EXPECT_EQ(packetOf(s), (Bytes{0x01, 0xA0, 0x07, 0x00, 0x00, 0x00, 0x02, 0x61, 0x62}));
    EXPECT_EQ(maskOf(s), Bytes{0xA0});

    nxf::CSerializeStream r;
    load(r, packetOf(s));
    // Starting values differ from the expected ones, so an omitted value passes only if the read
    // really stores the zero or empty value.
    int32_t a = -1, b = -1;
    std::string c = "x", d;
    r.read(a);
    r.read(b);
    r.read(c);
    r.read(d);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(c, "");
    EXPECT_EQ(d, "ab");
    EXPECT_EQ(r.readableSize(), 0);
}

TEST(SerializeStream, CompleteZeroMaskBytesAreSentTrailingOnesAreNot) {
    nxf::CSerializeStream eight;
    eight.setUseBitMark(true);
    for (int32_t i = 1; i <= 8; ++i)
        eight.write(i);
    // Eight non-zero values give eight 0 bits. That byte is full, so it is sent although it is
    // 0x00: one length byte, one mask byte and 8 * 4 data bytes make 34.
    const Bytes packet = packetOf(eight);
    EXPECT_EQ(Bytes(packet.begin(), packet.begin() + 2), (Bytes{0x01, 0x00}));
    EXPECT_EQ(packet.size(), 2u + 32u);

    nxf::CSerializeStream few;
    few.setUseBitMark(true);
    few.write(int32_t(3));
    few.write(1.5);
    few.write(std::string("z"));
    // Three 0 bits leave the byte unfinished and zero, so it is left out and the mask length is 0.
    // The reads below still work, because a missing mask bit counts as 0, meaning the value is
    // present.
    const Bytes fewPacket = packetOf(few);
    EXPECT_EQ(fewPacket[0], 0x00) << "no mask byte for a last byte of 0 bits";
    nxf::CSerializeStream r;
    load(r, fewPacket);
    int32_t i;
    double d;
    std::string t;
    r.read(i);
    r.read(d);
    r.read(t);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(t, "z");

    // Nine values with the first eight zero: one complete byte 0xFF, the ninth bit 0 is dropped.
    nxf::CSerializeStream nine;
    nine.setUseBitMark(true);
    for (int k = 0; k < 8; ++k)
        nine.write(int16_t(0));
    nine.write(int16_t(9));
    EXPECT_EQ(packetOf(nine), (Bytes{0x01, 0xFF, 0x09, 0x00}));
}

TEST(SerializeStream, SizeSuspendsTheBitMark) {
    nxf::CSerializeStream s;
    s.setUseBitMark(true);
    s.writeSize(0);
    // A size is built from a byte write and, from 255 on, an int write. With the mark left on,
    // those inner writes would add mask bits of their own and shift the bits of whatever follows.
    s.writeSize(300);
    s.writeSize(7);
    // Three bits (1, 0, 0) and no bits for the size bytes themselves.
    EXPECT_EQ(packetOf(s), (Bytes{0x01, 0x80, 0xFF, 0x2C, 0x01, 0x00, 0x00, 0x07}));
    nxf::CSerializeStream r;
    load(r, packetOf(s));
    EXPECT_EQ(r.readSize(), 0u);
    EXPECT_EQ(r.readSize(), 300u);
    EXPECT_EQ(r.readSize(), 7u);
    // The reader suspends the mark during a size as well, and has to restore it for the next
    // value.
    EXPECT_TRUE(r.useBitMark());
}

TEST(SerializeStream, NegativeZeroIsOmittedNaNIsWritten) {
    nxf::CSerializeStream s;
    s.setUseBitMark(true);
    // Negative zero compares equal to zero, so it is left out like +0.0 and loses its sign. NaN
    // compares unequal to everything, zero included, so it is written in full.
    s.write(-0.0f);
    s.write(-0.0);
    s.write(std::numeric_limits<float>::quiet_NaN());
    s.write(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(s.size(), 4 + 8);
    // Two omitted values and two written ones give the bits 1, 1, 0, 0, hence the mask 0xC0. The
    // float NaN takes the next four bytes and the double NaN the last eight.
    EXPECT_EQ(packetOf(s), (Bytes{0x01, 0xC0, 0x00, 0x00, 0xC0, 0x7F, 0, 0, 0, 0, 0, 0, 0xF8, 0x7F}));
    nxf::CSerializeStream r;
    load(r, packetOf(s));
    float f1 = 1, f2 = 1;
    double d1 = 1, d2 = 1;
    r.read(f1);
    r.read(d1);
    r.read(f2);
    r.read(d2);
    EXPECT_EQ(f1, 0.0f);
    EXPECT_FALSE(std::signbit(f1)) << "-0.0 reads back as +0.0";
    EXPECT_FALSE(std::signbit(d1));
    EXPECT_TRUE(std::isnan(f2));
    EXPECT_TRUE(std::isnan(d2));
}

TEST(SerializeStream, EveryTypeRoundTripsWithAndWithoutBitMark) {
    for (bool mark : {false, true}) {
        nxf::CSerializeStream s;
        // Written before the mark goes on, so it has no mask bit. The reader below likewise reads
        // it before its own setUseBitMark call; switching earlier would use up the first bit and
        // misread all that follows.
        s.write(int32_t(4)); // a header part written with the bit mark off
        s.setUseBitMark(mark);
        s.write(nxf::byte(200));
        s.write(nxf::byte(0));
        s.write(true);
        s.write(false);
        s.write(int16_t(-32768));
        s.write(int32_t(-1));
        s.write(nxf::long64_t(-9000000000LL));
        s.write(nxf::long64_t(0));
        s.write(3.25f);
        s.write(-1e300);
        s.writeSize(70000);
        s.write(std::string("\xE6\x97\xA5\xE6\x9C\xAC"));
        // The two units are a surrogate pair for U+1F600. Wide text holds UTF-16 units even where
        // wchar_t is wider, so the pair travels as the single four-byte form F0 9F 98 80 and has
        // to come back as two units.
        s.write(std::wstring{L'x', wchar_t(0xD83D), wchar_t(0xDE00)});
        s.write(nxf::CException("boom", -7));
        s.write(nxf::CException("", 0));

        nxf::CSerializeStream r;
        // packetOf runs twice here, for the pointer and for the length, which works because both
        // calls return equal bytes. With the mark off the packet simply starts with a mask length
        // of 0.
        r.append(packetOf(s).data(), int32_t(packetOf(s).size()));
        r.parpareToRead();
        int32_t header;
        r.read(header);
        EXPECT_EQ(header, 4);
        r.setUseBitMark(mark);
        nxf::byte b1, b2;
        bool t, f;
        int16_t sh;
        int32_t i;
        nxf::long64_t l1, l2;
        float fl;
        double db;
        std::string text;
        std::wstring wide;
        // Preset to values that the stream does not contain, so both the text and the code must be
        // overwritten.
        nxf::CException e1("", 1), e2("x", 1);
        r.read(b1);
        r.read(b2);
        r.read(t);
        r.read(f);
        r.read(sh);
        r.read(i);
        r.read(l1);
        r.read(l2);
        r.read(fl);
        r.read(db);
        EXPECT_EQ(r.readSize(), 70000u);
        r.read(text);
        r.read(wide);
        r.read(e1);
        r.read(e2);
        EXPECT_EQ(b1, 200);
        EXPECT_EQ(b2, 0);
        EXPECT_TRUE(t);
        EXPECT_FALSE(f);
        EXPECT_EQ(sh, -32768);
        EXPECT_EQ(i, -1);
        EXPECT_EQ(l1, -9000000000LL);
        EXPECT_EQ(l2, 0);
        EXPECT_EQ(fl, 3.25f);
        EXPECT_EQ(db, -1e300);
        EXPECT_EQ(text, "\xE6\x97\xA5\xE6\x9C\xAC");
        EXPECT_EQ(wide, (std::wstring{L'x', wchar_t(0xD83D), wchar_t(0xDE00)}));
        EXPECT_EQ(e1.text, "boom");
        EXPECT_EQ(e1.code, -7);
        EXPECT_EQ(e2.text, "");
        EXPECT_EQ(e2.code, 0);
        // Zero bytes left over shows that each read took exactly what its write produced.
        EXPECT_EQ(r.readableSize(), 0) << "bit mark " << mark;
    }
}

TEST(SerializeStream, BoolReadsAnyNonZeroByteAsTrue) {
    nxf::CSerializeStream s;
    // The stream itself writes true as 1; the 2 stands for input from another writer.
    loadRaw(s, {0x02, 0x00});
    bool a = false, b = true;
    s.read(a);
    s.read(b);
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
}

TEST(SerializeStream, MaskThatRunsOutReadsAsZeroBits) {
    nxf::CSerializeStream s;
    // Mask 0x40: the second value is zero; everything after the eighth bit reads as 0 bits.
    Bytes packet = {0x01, 0x40, 0x05};
    for (int k = 0; k < 8; ++k)
        packet.push_back(nxf::byte(k + 10));
    load(s, packet);
    nxf::byte v;
    s.read(v);
    EXPECT_EQ(v, 5);
    s.read(v);
    EXPECT_EQ(v, 0);
    // The first two reads used the bits 0 and 1 of 0100 0000. Rounds 0 to 5 use up the six
    // remaining 0 bits, and rounds 6 and 7 run past the mask, yet still read their bytes 16 and
    // 17.
    for (int k = 0; k < 8; ++k) {
        s.read(v);
        EXPECT_EQ(v, k + 10);
    }
    EXPECT_FALSE(s.readMarkBit());
    s.setUseBitMark(false);
    // With the mark off the answer is also false, so a reader treats the value as present.
    EXPECT_FALSE(s.readMarkBit());
}

TEST(SerializeStream, Utf8CheckOnRead) {
    struct Case {
        Bytes text;
        bool accepted;
    };
    // The check is looser than strict UTF-8. Two- and three-byte forms pass when the text ends too
    // soon to hold them, whereas a cut four-byte form is refused. Once enough bytes follow the
    // lead they are examined: E2 41 passes with one byte after the lead, but E2 82 41 has two and
    // fails on 0x41. Range limits apply to four-byte forms only.
    const Case cases[] = {
        {{0xC3, 0xA9}, true},
        {{0x61, 0xC3}, true},              // a cut two-byte form at the very end
        {{0x61, 0xE2, 0x82}, true},        // a cut three-byte form at the very end
        {{0xE2, 0x41}, true},              // fewer than two bytes after a three-byte lead
        {{0xC0, 0xAF}, true},              // overlong forms pass
        {{0xED, 0xA0, 0x80}, true},        // encoded surrogates pass
        {{0xF0, 0x9F, 0x98, 0x80}, true},  // U+1F600
        {{0xF4, 0x8F, 0xBF, 0xBF}, true},  // U+10FFFF
        {{0xF0, 0x9F, 0x98}, false},       // a cut four-byte form
        {{0xF0, 0x8F, 0xBF, 0xBF}, false}, // overlong four-byte form
        {{0xF4, 0x90, 0x80, 0x80}, false}, // above U+10FFFF
        {{0xF5, 0x80, 0x80, 0x80}, false},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, false},
        {{0x80}, false},
        {{0xBF, 0x61}, false},
        {{0xC3, 0x41}, false},
        {{0xE2, 0x82, 0x41}, false},
        {{0xFF}, false},
    };
    for (const Case& c : cases) {
        nxf::CSerializeStream s;
        Bytes bytes = {nxf::byte(c.text.size())};
        bytes.insert(bytes.end(), c.text.begin(), c.text.end());
        // A marker behind the text: reading 0x2A at the end shows that the position moved past the
        // whole text, even after a refusal.
        bytes.push_back(0x2A);
        loadRaw(s, bytes);
        std::string text = "before";
        try {
            s.read(text);
            EXPECT_TRUE(c.accepted) << "accepted " << testing::PrintToString(c.text);
            EXPECT_EQ(text, std::string(c.text.begin(), c.text.end()));
        } catch (const nxf::CSerializeException& e) {
            EXPECT_FALSE(c.accepted) << "refused " << testing::PrintToString(c.text);
            EXPECT_EQ(e.code, 10008);
            EXPECT_EQ(e.text, "CSerializeStream::read(std::string& str) str not utf8");
            // A refused read leaves the caller's string as it was.
            EXPECT_EQ(text, "before");
        }
        // Refused or not, the bytes are consumed.
        nxf::byte after = 0;
        s.read(after);
        EXPECT_EQ(after, 0x2A);
    }
}

TEST(SerializeStream, WideReadOfAnEncodedSurrogateFailsInTheTranscoder) {
    nxf::CSerializeStream s;
    // ED A0 80 encodes the lone surrogate U+D800. The UTF-8 check lets it through, as the table
    // above shows, so the failure comes from the conversion to UTF-16, with code 10009 instead of
    // 10008.
    loadRaw(s, {0x03, 0xED, 0xA0, 0x80});
    std::wstring wide;
    try {
        s.read(wide);
        FAIL() << "no exception";
    } catch (const nxf::CException& e) {
        EXPECT_EQ(e.code, 10009);
        EXPECT_EQ(e.text, "nxf::CTranscoder::utf8s2utf16s");
    }
}

TEST(SerializeStream, ShortReadsThrowAndKeepThePosition) {
    struct Case {
        void (*read)(nxf::CSerializeStream&);
        const char* reader;
    };
    // The second string is the reader named in the error. A bool is reported by the byte reader
    // and wide text by the std::string reader, because those do the actual reading.
    const Case cases[] = {
        {[](nxf::CSerializeStream& s) {
             nxf::byte v;
             s.read(v);
         },
         "CSerializeStream::read(byte& bt)"},
        {[](nxf::CSerializeStream& s) {
             bool v;
             s.read(v);
         },
         "CSerializeStream::read(byte& bt)"},
        {[](nxf::CSerializeStream& s) {
             int16_t v;
             s.read(v);
         },
         "CSerializeStream::read(short& sl)"},
        {[](nxf::CSerializeStream& s) {
             int32_t v;
             s.read(v);
         },
         "CSerializeStream::read(int& lv)"},
        {[](nxf::CSerializeStream& s) {
             nxf::long64_t v;
             s.read(v);
         },
         "CSerializeStream::read(long64_t& ll)"},
        {[](nxf::CSerializeStream& s) {
             float v;
             s.read(v);
         },
         "CSerializeStream::read(float& fl)"},
        {[](nxf::CSerializeStream& s) {
             double v;
             s.read(v);
         },
         "CSerializeStream::read(double& fl)"},
        {[](nxf::CSerializeStream& s) {
             std::string v;
             s.read(v);
         },
         "CSerializeStream::read(std::string& str)"},
        {[](nxf::CSerializeStream& s) {
             std::wstring v;
             s.read(v);
         },
         "CSerializeStream::read(std::string& str)"},
        {[](nxf::CSerializeStream& s) { s.parpareToRead(); }, "CSerializeStream::parpareToRead()"},
    };
    // Each case starts at offset 1 of: a skipped byte, then a size or value that needs more.
    const Bytes layouts[] = {{0x00},
                             {0x00},
                             {0x00, 0x01},
                             {0x00, 0x01, 0x02, 0x03},
                             {0x00, 1, 2, 3, 4, 5, 6, 7},
                             {0x00, 1, 2, 3},
                             {0x00, 1, 2, 3, 4, 5, 6, 7},
                             {0x00, 0x05, 0x61, 0x62},
                             {0x00, 0x05, 0x61},
                             {0x00, 0x04, 0x01, 0x02}};
    // cases and layouts are matched by index, so a new case needs a layout at the same place.
    // After the skip, fixed-size values are one byte short: an int finds 3 of 4. The strings
    // announce 5 bytes and the packet a 4-byte mask, with fewer present.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        nxf::CSerializeStream s;
        loadRaw(s, layouts[i]);
        s.skip(1);
        const int32_t before = s.readPos();
        try {
            cases[i].read(s);
            ADD_FAILURE() << "no exception for " << cases[i].reader;
        } catch (const nxf::CSerializeException& e) {
            EXPECT_EQ(e.code, 10008);
            const std::string prefix =
                std::string("CSerializeStream::checkReadLength ") + cases[i].reader + " ";
            EXPECT_EQ(e.text.rfind(prefix, 0), 0u) << e.text;
            const std::string rest = e.text.substr(prefix.size());
            // The message ends in a source position. Only the file name and number are compared,
            // so the directory in front of them may vary between builds.
            EXPECT_NE(rest.find("CSerializeStream.cpp:867"), std::string::npos) << e.text;
            EXPECT_EQ(rest.substr(rest.size() - 4), ":867") << e.text;
        }
        // The first seven cases read one fixed-size value, and a failed read must not move the
        // position. The last three read a size first, so nothing is asserted about where they
        // stop.
        if (i < 7) {
            EXPECT_EQ(s.readPos(), before) << cases[i].reader;
        }
    }
    // A size whose 0xFF announces an int that is not there names the int reader.
    nxf::CSerializeStream s;
    loadRaw(s, {0xFF, 0x01, 0x02});
    try {
        s.readSize();
        FAIL() << "no exception";
    } catch (const nxf::CSerializeException& e) {
        EXPECT_EQ(e.text.rfind("CSerializeStream::checkReadLength CSerializeStream::read(int& lv) ", 0), 0u);
    }
    // The 0xFF was already looked at when the int read failed, yet the position is back at the
    // start of the size.
    EXPECT_EQ(s.readPos(), 0);
}

TEST(SerializeStream, ClearResetsEverythingAndShrinksLargeBlocks) {
    nxf::CSerializeStream s;
    s.setUseBitMark(true);
    for (int k = 0; k < 30000; ++k)
        s.write(int32_t(k));
    // The first value, 0, is omitted; the other 29999 take four bytes each, 119996 in all, which
    // exceeds 102400.
    EXPECT_GT(s.capacity(), 102400);
    s.clear();
    EXPECT_EQ(s.size(), 0);
    // For a block this large, clear gives up the memory instead of keeping it for reuse.
    EXPECT_EQ(s.capacity(), 0);
    EXPECT_EQ(s.maskSize(), 0);
    EXPECT_FALSE(s.useBitMark());
    EXPECT_EQ(s.readPos(), 0);
    // The mask state starts afresh: one zero value gives the mask byte 0x80.
    s.setUseBitMark(true);
    s.write(int32_t(0));
    EXPECT_EQ(packetOf(s), (Bytes{0x01, 0x80}));
}

TEST(SerializeStream, ReadPointerOperations) {
    nxf::CSerializeStream s;
    loadRaw(s, {1, 2, 3, 4, 5});
    s.skip(2);
    // Size minus read position: 5 - 2 = 3. The pointer then stands on the third byte, whose value
    // happens to be 3 too.
    EXPECT_EQ(s.readableSize(), 3);
    EXPECT_EQ(*s.readPointer(), 3);
}

// Message block headers and key lists, as far as they are stream encodings.
TEST(SerializeStream, MessageBlockHeaderBytes) {
    auto header = [](uint32_t id) {
        nxf::CSerializeStream s;
        s.writeSize(id);
        s.writeSize(0); // keys
        s.writeSize(0); // targets
        return dataOf(s);
    };
    EXPECT_EQ(header(3), (Bytes{0x03, 0x00, 0x00}));
    // Id 300 needs the long size form, so this header has 5 + 1 + 1 = 7 bytes against 3 for a
    // small id.
    EXPECT_EQ(header(300), (Bytes{0xFF, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x00}));

    nxf::CSerializeStream keys;
    keys.writeSize(1);
    keys.write(nxf::byte(1));
    keys.write(int16_t(2));
    keys.write(nxf::byte(3));
    keys.write(int32_t(4));
    // The count 1 takes one byte, followed by fields of 1, 2, 1 and 4 bytes with no padding, 9
    // bytes in total.
    EXPECT_EQ(dataOf(keys), (Bytes{0x01, 0x01, 0x02, 0x00, 0x03, 0x04, 0x00, 0x00, 0x00}));

    // A block without a body writes the byte 0; with the bit mark on that is one mask bit 1,
    // which reads back as body type 0 through an int read.
    nxf::CSerializeStream body;
    body.setUseBitMark(true);
    body.write(nxf::byte(0));
    EXPECT_EQ(packetOf(body), (Bytes{0x01, 0x80}));
    nxf::CSerializeStream r;
    load(r, packetOf(body));
    // Reading an int where a byte was written works only for zero, which has no data bytes and so
    // no width. A non-zero body type must be read with the width it was written in.
    int32_t type = -1;
    r.read(type);
    EXPECT_EQ(type, 0);
}
