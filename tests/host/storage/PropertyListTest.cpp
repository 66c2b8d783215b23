/*
 * Checks how property lists are read from XML and binary form, how they are written as XML, and
 * how files are replaced on disk. XML cases are texts, often wrapped by plist(); binary cases are
 * assembled with BinaryBuilder, where add() returns the index that containers use to refer to an
 * object and build() lays out the file. Both forms go through the same PropertyList::parse, so
 * telling the formats apart is tested along the way. Refusals are checked by a fragment of the
 * reason, and write tests also look for files left behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>

#include "StorageTestSupport.h"
#include "host/storage/PropertyList.h"
#include "support/TempFolder.h"
#include "TestPaths.h"

using host::PropertyList;
using host::PropertyListValue;
using Kind = PropertyListValue::Kind;
using Bytes = std::vector<uint8_t>;

namespace {

// Assembles a binary property list from raw object bytes, so a test states exactly what
// lies in the file, including what no writer would produce.
struct BinaryBuilder {
    // The position in this vector is the object's reference number in the file.
    std::vector<Bytes> objects;
    // Written to the trailer only. containerObject() always emits one-byte references, so lists
    // built with it need the value 1.
    unsigned refSize = 1;
    // Index of the root object. The default makes the first object added the root, so a container
    // added after its children has to be named here.
    uint64_t top = 0;
    // Overrides for the trailer, to describe files that lie about themselves.
    int64_t countOverride = -1;
    // For both overrides a negative value means that build() writes the true figure.
    int64_t tableOffsetOverride = -1;

    // The index is cut to one byte to match the one-byte references, so a builder can address at
    // most 256 objects.
    uint8_t add(Bytes object) {
        objects.push_back(std::move(object));
        return uint8_t(objects.size() - 1);
    }

    // Most significant byte first: 0x1234 with width 2 gives 0x12, then 0x34. The test comes
    // before the decrement, so the unsigned counter ends the loop at zero instead of wrapping.
    // Width may be at most 8, as a shift by 64 bits is undefined.
    static void bigEndian(Bytes& out, uint64_t value, unsigned width) {
        for (unsigned i = width; i-- > 0;)
            out.push_back(uint8_t(value >> (8 * i)));
    }

    // Lays out the header, the objects, the offset table and a trailer of 6 + 1 + 1 + 3 * 8 = 32
    // bytes. A reader finds everything from the trailer, so the order and widths of its fields
    // must stay as they are.
    Bytes build() const {
        Bytes out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        std::vector<uint64_t> offsets;
        for (const Bytes& object : objects) {
            // Offsets count from the start of the file, so the first object lies at 8, right
            // behind the header.
            offsets.push_back(out.size());
            out.insert(out.end(), object.begin(), object.end());
        }
        const uint64_t table = out.size();
        // Every object starts before the table, so if the table's own offset fits in two bytes,
        // all the entries do too.
        const unsigned offsetSize = table > 0xFFFF ? 4 : 2;
        for (uint64_t offset : offsets)
            bigEndian(out, offset, offsetSize);
        out.insert(out.end(), 6, 0);
        out.push_back(uint8_t(offsetSize));
        out.push_back(uint8_t(refSize));
        bigEndian(out, countOverride >= 0 ? uint64_t(countOverride) : objects.size(), 8);
        bigEndian(out, top, 8);
        bigEndian(out, tableOffsetOverride >= 0 ? uint64_t(tableOffsetOverride) : table, 8);
        return out;
    }
};

// An integer of 2^power bytes (power 0 to 3).
Bytes integerObject(unsigned power, uint64_t value) {
    // The high four bits give the type and the low four the power: power 2 gives 0x12 followed by
    // four bytes.
    Bytes out = {uint8_t(0x10 | power)};
    BinaryBuilder::bigEndian(out, value, 1u << power);
    return out;
}

// Power 4 means 2^4 = 16 bytes, written as two halves because no single argument of bigEndian()
// holds more than 64 bits.
Bytes wideInteger(uint64_t high, uint64_t low) {
    Bytes out = {0x14};
    BinaryBuilder::bigEndian(out, high, 8);
    BinaryBuilder::bigEndian(out, low, 8);
    return out;
}

Bytes asciiObject(const std::string& text) {
    // The length shares a byte with the type, so the text may have at most 14 characters. A length
    // of 15 is the marker for a separate count, and larger ones would run into the type bits.
    Bytes out = {uint8_t(0x50 | text.size())};
    for (char c : text)
        out.push_back(uint8_t(c));
    return out;
}

// An array (0xA0) of the references, or a dictionary (0xD0) of keys then values.
Bytes containerObject(uint8_t type, std::vector<uint8_t> refs) {
    // A dictionary counts pairs, not references: two references make 0xD1, while an array of two
    // is 0xA2. The count has only four bits, so it must stay below 15 here too.
    Bytes out = {uint8_t(type | (type == 0xD0 ? refs.size() / 2 : refs.size()))};
    for (uint8_t ref : refs)
        out.push_back(ref);
    return out;
}

bool parseBytes(const Bytes& bytes, PropertyListValue& out, std::string* error = nullptr) {
    return PropertyList::parse(bytes.data(), bytes.size(), out, error);
}

bool parseText(const std::string& text, PropertyListValue& out, std::string* error = nullptr) {
    return PropertyList::parse(text.data(), text.size(), out, error);
}

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
           "1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

Bytes fileBytes(const std::string& path) {
    const std::string text = hosttest::readText(path);
    return Bytes(text.begin(), text.end());
}

} // namespace

// The engine's value kinds hang on these: <integer> is an integer, <real> a double, and
// only a binary list can carry a 32-bit float.
TEST(PropertyListTest, NumberKindsFromXmlAndBinary) {
    PropertyListValue value;
    ASSERT_TRUE(
        parseText(plist("<dict><key>i</key><integer>-12</integer><key>r</key><real>2.5</real>"
                        "<key>whole</key><real>3</real><key>t</key><true/><key>f</key><false/></dict>"),
                  value));
    EXPECT_EQ(value.find("i")->kind(), Kind::Integer);
    EXPECT_EQ(value.find("i")->toInt64(), -12);
    EXPECT_EQ(value.find("r")->kind(), Kind::Double);
    EXPECT_EQ(value.find("r")->toDouble(), 2.5);
    // The element decides the kind, not the text: a whole number in a real element is still a
    // double.
    EXPECT_EQ(value.find("whole")->kind(), Kind::Double);
    EXPECT_EQ(*value.find("t"), PropertyListValue(true));
    EXPECT_EQ(*value.find("f"), PropertyListValue(false));

    BinaryBuilder b;
    Bytes f32 = {0x22};
    const float third = 1.0f / 3.0f;
    uint32_t bits;
    // Copying the bits into an integer lets bigEndian() write them by value, so the result does
    // not depend on the byte order of the machine.
    std::memcpy(&bits, &third, 4);
    BinaryBuilder::bigEndian(f32, bits, 4);
    Bytes f64 = {0x23};
    const double tenth = 0.1;
    uint64_t bits64;
    std::memcpy(&bits64, &tenth, 8);
    BinaryBuilder::bigEndian(f64, bits64, 8);
    // Elements of a braced list are evaluated from left to right, so the calls to add() hand out
    // the indexes 0 to 9 in the order written, and the checks below can count on it.
    std::vector<uint8_t> refs = {
        b.add(integerObject(0, 0xFF)),                  // 1-byte integers are unsigned
        b.add(integerObject(1, 0xFFFF)),                // 2-byte likewise
        b.add(integerObject(2, 0xFFFFFFFF)),            // 4-byte likewise
        b.add(integerObject(3, ~uint64_t(0))),          // 8-byte integers are signed: -1
        b.add(wideInteger(0, ~uint64_t(0))),            // 16-byte: 2^64-1
        b.add(wideInteger(~uint64_t(0), uint64_t(-5))), // 16-byte sign extension: -5
        b.add(f32),
        b.add(f64),
        b.add({0x09}),
        b.add({0x08}),
    };
    b.top = b.add(containerObject(0xA0, refs));
    ASSERT_TRUE(parseBytes(b.build(), value));
    const auto& items = value.array();
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items[0].toInt64(), 255);
    EXPECT_EQ(items[1].toInt64(), 65535);
    EXPECT_EQ(items[2].toInt64(), 4294967295);
    EXPECT_EQ(items[3].toInt64(), -1);
    // 2^64-1 is beyond the signed 64-bit range, so it needs the separate unsigned form. The next
    // 16-byte value, -5, fits and must equal an ordinary integer.
    EXPECT_TRUE(items[4].isUnsignedLarge());
    EXPECT_EQ(items[4].toUInt64(), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(items[5], PropertyListValue(int64_t(-5)));
    EXPECT_EQ(items[6].kind(), Kind::Float);
    EXPECT_EQ(items[6].toFloat(), third);
    EXPECT_EQ(items[7].kind(), Kind::Double);
    EXPECT_EQ(items[7].toDouble(), 0.1);
    EXPECT_EQ(items[8], PropertyListValue(true));
    EXPECT_EQ(items[9], PropertyListValue(false));
}

TEST(PropertyListTest, XmlScalarsAndText) {
    struct Case {
        const char* element;
        PropertyListValue expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Dates count seconds from 2001-01-01T00:00:00Z: one day and one second later is 86401, the
    // second before is -1, and a missing day or time means the first, so 2001-02Z is 31 days.
    // Literal line ends of any style become a newline, whereas a carriage return given as a
    // character reference stays. Base64 is read across white space and without its padding, and a
    // real too large for a double becomes infinity.
    const Case cases[] = {
        {"<string>   </string>", "   "}, // whitespace-only text is kept
        {"<string/>", ""},
        {"<string>a &amp; b &lt;c&gt; &quot;&apos;</string>", "a & b <c> \"'"},
        {"<string>&#20013;&#x6587;&#x1F600;</string>", "\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80"},
        {"<string>one\r\ntwo\rthree</string>", "one\ntwo\nthree"},
        {"<string>cr&#13;kept</string>", "cr\rkept"},
        {"<string><![CDATA[<not> & markup]]></string>", "<not> & markup"},
        {"<string>be<!-- a comment -->fore</string>", "before"},
        {"<integer> 42 </integer>", int64_t(42)},
        {"<integer>+7</integer>", int64_t(7)},
        {"<integer>0x1F</integer>", int64_t(31)},
        {"<integer>-9223372036854775808</integer>", std::numeric_limits<int64_t>::min()},
        {"<integer>18446744073709551615</integer>",
         PropertyListValue::unsignedInteger(std::numeric_limits<uint64_t>::max())},
        {"<real>-0.5e2</real>", -50.0},
        {"<real>inf</real>", inf},
        {"<real>-infinity</real>", -inf},
        {"<real>1e400</real>", inf},
        {"<date>2001-01-02T00:00:01Z</date>", PropertyListValue::date(86401)},
        {"<date>2001-02Z</date>", PropertyListValue::date(31 * 86400)},
        {"<date>2000-12-31T23:59:59Z</date>", PropertyListValue::date(-1)},
        {"<data>\n\tAAEC\n\t/w==\n</data>", Bytes{0, 1, 2, 0xFF}},
        {"<data>AAEC/w</data>", Bytes{0, 1, 2, 0xFF}},
        {"<data></data>", Bytes{}},
    };
    for (const Case& c : cases) {
        PropertyListValue value;
        std::string error;
        ASSERT_TRUE(parseText(plist(c.element), value, &error)) << c.element << ": " << error;
        EXPECT_EQ(value, c.expected) << c.element;
    }
    // Kept out of the table because NaN is not equal to itself, so EXPECT_EQ on the value could
    // not be relied on.
    PropertyListValue nan;
    ASSERT_TRUE(parseText(plist("<real>nan</real>"), nan));
    EXPECT_TRUE(std::isnan(nan.toDouble()));
}

TEST(PropertyListTest, RepeatedKeyKeepsTheLastValueAndBareRootIsRead) {
    PropertyListValue value;
    // The text starts with a UTF-8 byte order mark and has no plist element around the dictionary.
    // Both are accepted.
    ASSERT_TRUE(parseText(
        "\xEF\xBB\xBF<dict><key>k</key><integer>1</integer><key>k</key><string>two</string></dict>", value));
    EXPECT_EQ(*value.find("k"), PropertyListValue("two"));
}

TEST(PropertyListTest, EveryKindRoundTripsThroughXml) {
    PropertyListValue::Dictionary nested;
    nested["empty array"] = PropertyListValue::Array();
    nested["empty dict"] = PropertyListValue::Dictionary();
    nested["list"] = PropertyListValue::Array{PropertyListValue(int64_t(1)), PropertyListValue("x")};
    PropertyListValue::Dictionary root;
    root["bool"] = true;
    root["int"] = int64_t(-123456789012);
    // Above the largest signed 64-bit value, so it travels in the unsigned form.
    root["big"] = PropertyListValue::unsignedInteger(18446744073709551000ull);
    root["double"] = 0.1;
    // Negative zero equals zero, so the comparison of the whole tree would miss a lost sign. The
    // signbit check below covers it.
    root["negative zero"] = -0.0;
    root["huge"] = 1.7976931348623157e308;
    // The smallest positive double; together with the largest finite one above, it shows that
    // enough digits are written at both ends of the range.
    root["tiny"] = 5e-324;
    root["inf"] = -std::numeric_limits<double>::infinity();
    // The carriage return survives only if it is written as a character reference, since a literal
    // one would be read back as a newline.
    root["text"] = "tab\tline\nreturn\r & <markup> \xE4\xB8\xAD";
    root["spaces"] = "  ";
    root["data"] = Bytes(200, 0xAB);
    // 366 days before the reference date, which is the start of the leap year 2000.
    root["date"] = PropertyListValue::date(-31622400.0);
    root["nested"] = nested;
    root["key <&>"] = "odd key";
    const PropertyListValue original(root);

    std::string xml, error;
    ASSERT_TRUE(PropertyList::toXml(original, xml, &error)) << error;
    PropertyListValue back;
    ASSERT_TRUE(parseText(xml, back, &error)) << error << "\n" << xml;
    EXPECT_EQ(back, original) << xml;
    EXPECT_TRUE(std::signbit(back.find("negative zero")->toDouble()));

    // A float goes out as its shortest text and comes back as a double that narrows to it.
    ASSERT_TRUE(PropertyList::toXml(PropertyListValue(0.1f), xml));
    EXPECT_NE(xml.find("<real>0.1</real>"), std::string::npos);
    ASSERT_TRUE(parseText(xml, back));
    EXPECT_EQ(back.kind(), Kind::Double);
    EXPECT_EQ(back.toFloat(), 0.1f);

    // Only whole seconds survive the XML date form.
    ASSERT_TRUE(PropertyList::toXml(PropertyListValue::date(10.75), xml));
    ASSERT_TRUE(parseText(xml, back));
    // The fraction is dropped, not rounded: 10.75 would otherwise come back as 11.
    EXPECT_EQ(back, PropertyListValue::date(10));
}

TEST(PropertyListTest, BinaryFixtureReads) {
    PropertyListValue value;
    std::string error;
    ASSERT_TRUE(PropertyList::readFile(VOSTEL_TEST_DATA "/host/sample.bplist", value, &error)) << error;
    EXPECT_EQ(*value.find("name"), PropertyListValue("sample"));
    EXPECT_EQ(*value.find("count"), PropertyListValue(int64_t(42)));
    EXPECT_EQ(*value.find("ratio"), PropertyListValue(0.25));
    EXPECT_EQ(value.find("blob")->data().size(), 40u);
    EXPECT_EQ(value.find("when")->kind(), Kind::Date);
    const auto& list = value.find("list")->array();
    ASSERT_EQ(list.size(), 9u);
    // 2^40 does not fit in four bytes, so this entry needs the 8-byte signed form.
    EXPECT_EQ(list[4].toInt64(), int64_t(1) << 40);
    EXPECT_EQ(list[6].string(), "\xE4\xB8\xAD\xE6\x96\x87"); // UTF-16 in the file
    EXPECT_EQ(value.find("nested")->find("a")->find("b")->array()[1], PropertyListValue("x"));
}

TEST(PropertyListTest, BrokenXmlFailsWithAReason) {
    // Several cases sit just past a limit: 18446744073709551616 is 2^64, one more than the largest
    // integer accepted; -9223372036854775809 is one below the smallest; 2001 has no 29 February. A
    // single base64 character carries six bits, less than a byte. The reference &#xD800; names
    // half a surrogate pair, and the byte 0xC3 opens a two-byte UTF-8 sequence that never ends.
    const char* cases[] = {
        "",
        "   ",
        "<plist version=\"1.0\"><dict>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><integer>1</integer></dict></plist>",
        "<plist><dict><key>a</key><key>b</key><true/></dict></plist>",
        "<plist><array><key>a</key></array></plist>",
        "<plist><integer>twelve</integer></plist>",
        "<plist><integer>18446744073709551616</integer></plist>",
        "<plist><integer>-9223372036854775809</integer></plist>",
        "<plist><integer></integer></plist>",
        "<plist><real>1.5x</real></plist>",
        "<plist><date>2001-13-01T00:00:00Z</date></plist>",
        "<plist><date>2001-02-29T00:00:00Z</date></plist>",
        "<plist><date>yesterday</date></plist>",
        "<plist><data>!!!!</data></plist>",
        "<plist><data>A</data></plist>",
        "<plist><foo/></plist>",
        "<plist><string>a<b/></string></plist>",
        "<plist><string>a</strin></plist>",
        "<plist><string>&bogus;</string></plist>",
        "<plist><string>&#0;</string></plist>",
        "<plist><string>&#xD800;</string></plist>",
        "<plist><string>\x01</string></plist>",
        "<plist><string>\xC3</string></plist>",
        "<plist><true>yes</true></plist>",
        "<plist><string>a</string><string>b</string></plist>",
        "<plist></plist>",
        "<plist/>",
        "<plist><string>a</string></plist><plist/>",
        "<plist><dict>text<key>a</key><true/></dict></plist>",
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><true/></plist>",
        "<!-- unterminated <plist/>",
        "<plist><string><![CDATA[open</string></plist>",
        "{ a = b; }",
        "bplist15xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
    };
    for (const char* text : cases) {
        PropertyListValue value;
        std::string error;
        EXPECT_FALSE(parseText(text, value, &error)) << "accepted: " << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(PropertyListTest, NestingDepthIsBounded) {
    // Builds the given number of arrays inside one another, the innermost one empty.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<array>";
        for (int i = 0; i < depth; ++i)
            text += "</array>";
        return plist(text);
    };
    PropertyListValue value;
    std::string error;
    EXPECT_TRUE(parseText(nested(400), value, &error)) << error;
    // The exact limit is left open; it only has to lie between the two depths. A reader that
    // recursed once per level without a bound could run out of stack here.
    EXPECT_FALSE(parseText(nested(100000), value, &error));
    EXPECT_NE(error.find("deeper"), std::string::npos) << error;
}

TEST(PropertyListTest, EveryCutOrFlippedBinaryFileFailsCleanly) {
    const Bytes whole = fileBytes(VOSTEL_TEST_DATA "/host/sample.bplist");
    // Fatal, because with an empty fixture the loops below would check nothing and still pass.
    ASSERT_GT(whole.size(), 100u);
    PropertyListValue value;
    // The trailer is the last 32 bytes of the file, so any cut, even of one byte, makes the reader
    // take other bytes for it. The full size is left out, as that file is valid.
    for (size_t size = 0; size < whole.size(); ++size) {
        const Bytes cut(whole.begin(), whole.begin() + long(size));
        std::string error;
        EXPECT_FALSE(parseBytes(cut, value, &error)) << "accepted a cut at " << size;
        EXPECT_FALSE(error.empty());
    }
    // Flipped bytes may still read; what matters is no crash and no sanitizer report.
    for (size_t at = 0; at < whole.size(); ++at) {
        // Each byte is tried as all zeros, all ones, with its top bit flipped, and one higher. The
        // last wraps from 0xFF to 0.
        for (uint8_t replacement :
             {uint8_t(0x00), uint8_t(0xFF), uint8_t(whole[at] ^ 0x80), uint8_t(whole[at] + 1)}) {
            // Starts from the whole file again, so exactly one position is altered at a time.
            Bytes changed = whole;
            changed[at] = replacement;
            std::string error;
            if (!parseBytes(changed, value, &error)) {
                EXPECT_FALSE(error.empty());
            }
        }
    }
}

TEST(PropertyListTest, CutXmlFailsCleanly) {
    const std::string whole = hosttest::readText(VOSTEL_TEST_DATA "/host/bundle/Info.plist");
    // Cuts stop where the closing tag begins. Later ones could remove nothing but the white space
    // after it, and such a text is still complete.
    const size_t end = whole.rfind("</plist>");
    PropertyListValue value;
    for (size_t size = 0; size < end; ++size) {
        std::string error;
        EXPECT_FALSE(parseText(whole.substr(0, size), value, &error)) << "accepted a cut at " << size;
    }
}

TEST(PropertyListTest, HostileBinaryFilesAreRefused) {
    // The builder is stored rather than its bytes, so build() runs only in the checking loop. The
    // reason is a fragment the message has to contain.
    struct Case {
        const char* name;
        BinaryBuilder builder;
        const char* reason;
    };
    std::vector<Case> cases;
    {
        BinaryBuilder b; // an array that holds itself
        // This is object 0 and its only element refers to object 0. The root index is 0 by
        // default, so the reader meets the loop at once.
        b.add(containerObject(0xA0, {0}));
        cases.push_back({"cycle", b, "cycle"});
    }
    {
        BinaryBuilder b;
        // The file holds a single object, so 0 is the only valid reference.
        b.add(containerObject(0xA0, {7}));
        cases.push_back({"reference out of range", b, "refers to object"});
    }
    {
        BinaryBuilder b; // 2^40 elements claimed by an extended count
        // 0xAF is an array whose count follows as an integer object, and 0x13 opens an 8-byte one.
        // Reserving memory for the claimed count before comparing it with the bytes left would ask
        // for 2^40 entries.
        Bytes object = {0xAF, 0x13};
        BinaryBuilder::bigEndian(object, uint64_t(1) << 40, 8);
        b.add(object);
        cases.push_back({"huge count", b, "cut off"});
    }
    {
        BinaryBuilder b;
        b.add(asciiObject("x"));
        // One object is present, but the trailer claims 2^60, so the offset table could not fit in
        // the file.
        b.countOverride = int64_t(1) << 60;
        cases.push_back({"object count past the file", b, "offset table"});
    }
    {
        BinaryBuilder b;
        b.add(asciiObject("x"));
        b.tableOffsetOverride = int64_t(1) << 62;
        cases.push_back({"table offset past the file", b, "offset table"});
    }
    {
        BinaryBuilder b; // 40 levels of arrays that each hold the level below twice: 2^40 leaves
        uint8_t below = b.add(asciiObject("leaf"));
        // Each round doubles the leaves with one more three-byte object: two after the first, four
        // after the second. There is no loop and every reference is valid, so only a bound on the
        // total number of values read can stop it.
        for (int i = 0; i < 40; ++i)
            below = b.add(containerObject(0xA0, {below, below}));
        b.top = below;
        cases.push_back({"exponential sharing", b, "expands"});
    }
    {
        BinaryBuilder b;
        const uint8_t key = b.add(integerObject(0, 1));
        // The dictionary has one pair whose key and value are both the integer, object 0. It is
        // added second, hence the root index 1.
        b.add(containerObject(0xD0, {key, key}));
        b.top = 1;
        cases.push_back({"non-text key", b, "key is not a string"});
    }
    {
        BinaryBuilder b;
        // 0x61 announces one UTF-16 unit. 0xD800 is the first half of a pair, and no second half
        // follows.
        b.add({0x61, 0xD8, 0x00});
        cases.push_back({"unpaired surrogate", b, "surrogate"});
    }
    {
        BinaryBuilder b;
        // 0x51 announces one ASCII character, but 0xE9 is above 0x7F.
        b.add({0x51, 0xE9});
        cases.push_back({"non-ASCII byte", b, "non-ASCII"});
    }
    {
        BinaryBuilder b;
        // The low four bits hold the length less one, so 0x81 promises two bytes and only one is
        // there. The byte after it belongs to the offset table, so the refusal also shows that
        // objects may not reach into the table.
        b.add({0x81, 0x01});
        cases.push_back({"UID cut off", b, "UID is cut off"});
    }
    {
        BinaryBuilder b;
        // 0x88 promises nine bytes, and the first of them is not zero, so the value needs more
        // than 64 bits.
        b.add({0x88, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        cases.push_back({"UID wider than 64 bits", b, "does not fit"});
    }
    {
        BinaryBuilder b;
        b.add({0x75});
        cases.push_back({"unknown type", b, "unknown object type"});
    }
    {
        BinaryBuilder b;
        // The marker says that a count follows as an integer object, but the object area ends
        // here.
        b.add({0x5F});
        cases.push_back({"length marker cut off", b, "cut off"});
    }
    for (const Case& c : cases) {
        PropertyListValue value;
        std::string error;
        EXPECT_FALSE(parseBytes(c.builder.build(), value, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }

    // A UID of 1 to 8 bytes is a reference into a keyed archive's table.
    for (const Bytes& uid : {Bytes{0x80, 0x07}, Bytes{0x83, 0x00, 0x01, 0x00, 0x07}}) {
        BinaryBuilder b;
        b.add(uid);
        PropertyListValue read;
        ASSERT_TRUE(parseBytes(b.build(), read));
        EXPECT_EQ(read.kind(), Kind::Uid);
        // 0x80 is followed by one byte, 7. 0x83 is followed by four, 00 01 00 07, which make
        // 0x10007.
        EXPECT_EQ(read.uidIndex(), uid.size() == 2 ? 7u : 0x10007u);
    }

    // Sharing itself is legal: the same object under two parents is read twice.
    BinaryBuilder shared;
    const uint8_t leaf = shared.add(asciiObject("leaf"));
    // Unlike the looping array above, the leaf is finished before it is met again, so a check for
    // loops has to look only at objects still being read.
    shared.top = shared.add(containerObject(0xA0, {leaf, leaf}));
    PropertyListValue value;
    ASSERT_TRUE(parseBytes(shared.build(), value));
    EXPECT_EQ(value.array().size(), 2u);
}

TEST(PropertyListTest, WriterRefusesWhatAListCannotHold) {
    PropertyListValue::Dictionary withNull;
    // The null is element 1 of the array under "inner", which is why the expected reason contains
    // the path /inner/1.
    withNull["inner"] = PropertyListValue::Array{PropertyListValue(int64_t(1)), PropertyListValue()};
    PropertyListValue::Dictionary badKey;
    // The byte 0xFF cannot occur in UTF-8, so keys have to be checked as well as values.
    badKey["\xFF"] = true;
    // The date 1e12 lies more than 31000 years after 2001, past what a four-digit year can
    // express. NaN compares false with every bound, so a range check must be written so that it
    // fails too.
    struct Case {
        const char* name;
        PropertyListValue value;
        const char* reason;
    } cases[] = {
        {"null root", PropertyListValue(), "null"},
        {"nested null", PropertyListValue(withNull), "/inner/1"},
        {"control character", PropertyListValue("bell\x07"), "control character"},
        {"invalid UTF-8 key", PropertyListValue(badKey), "UTF-8"},
        {"date after 9999", PropertyListValue::date(1e12), "years"},
        {"NaN date", PropertyListValue::date(std::nan("")), "years"},
    };
    testsupport::TempFolder folder;
    const std::string path = folder / "out.plist";
    // Gives the refused writes something to damage: the contents are compared once all the cases
    // have run.
    hosttest::writeText(path, "old contents");
    for (const Case& c : cases) {
        std::string xml, error;
        EXPECT_FALSE(PropertyList::toXml(c.value, xml, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_FALSE(PropertyList::writeFile(path, c.value, &error)) << c.name;
    }
    EXPECT_EQ(hosttest::readText(path), "old contents");
    // No hidden file may remain, so a refused write leaves no temporary file next to the target.
    EXPECT_EQ(hosttest::hiddenFiles(folder.path()), 0);
}

TEST(PropertyListTest, WriteFileReplacesAtomicallyWithTheGivenMode) {
    testsupport::TempFolder folder;
    const std::string path = folder / "list.plist";
    std::string error;
    ASSERT_TRUE(PropertyList::writeFile(path, PropertyListValue("first"), &error, 0600)) << error;
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_TRUE(PropertyList::writeFile(path, PropertyListValue("second"), &error)) << error;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The second write gives no mode and ends with 0644, so the mode comes from the call and is
    // not carried over from the replaced file, which had 0600.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    PropertyListValue back;
    ASSERT_TRUE(PropertyList::readFile(path, back, &error)) << error;
    EXPECT_EQ(back, PropertyListValue("second"));
    EXPECT_EQ(hosttest::hiddenFiles(folder.path()), 0);

    // A missing parent folder is an error that names the path; writeFile does not create it.
    EXPECT_FALSE(PropertyList::writeFile(folder / "missing/list.plist", PropertyListValue("x"), &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_FALSE(PropertyList::readFile(folder / "absent.plist", back, &error));
    EXPECT_NE(error.find("absent.plist"), std::string::npos) << error;
}

// A write that fails half-way (here: the file-size limit) leaves the old file whole.
TEST(PropertyListTest, FailedWriteLeavesTheOldFileIntact) {
    testsupport::TempFolder folder;
    const std::string path = folder / "list.plist";
    ASSERT_TRUE(PropertyList::writeFile(path, PropertyListValue("small and old")));
    const std::string before = hosttest::readText(path);

    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Passing the limit raises SIGXFSZ, which would end the test process by default. While it is
    // ignored, the write call fails with an error that writeFile can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. An unprivileged process may raise that again up to the hard
    // limit, which the restore below depends on.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    // 100000 bytes are far above the 4096 allowed, so the failure comes while writing and not when
    // the file is opened. The result is kept in a variable so that nothing is checked under the
    // limit.
    const bool written = PropertyList::writeFile(path, PropertyListValue(Bytes(100000, 7)), &error);
    // The limit holds for the whole process, gtest's own output to a file included, so it is
    // lifted before any check can print. The signal stays ignored until that is done.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    // The old contents survive only if the new ones go to another file first and take its place
    // once they are complete.
    EXPECT_EQ(hosttest::readText(path), before);
    EXPECT_EQ(hosttest::hiddenFiles(folder.path()), 0);
}
