// The body codec to the byte, and against the independent codec of the fake server.

#include <gtest/gtest.h>

#include "sdk/SdkTestSupport.h"

#include "sdk/core/DecodeGzipBase64.h"
#include "sdk/core/GzipUtility.h"

#include <zlib.h>

#include <cstring>

using sdk::DecodeGzipBase64;
using sdk::GzipUtility;
using sdk::JsonValue;
using sdktest::kTestTable;

namespace {

std::string framedText(const std::optional<std::string>& body) {
    const std::optional<std::string> text = GzipUtility::uncompressZippedData(body);
    return text ? *text : std::string("<absent>");
}

std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(by, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

std::string gzipOf(const std::string& bytes, int windowBits) {
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    deflateInit2(&stream, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(bytes.size() + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A reply as the server writes it: one Base64 line of the JSON text.
std::string replyOf(const std::string& json, const std::string& table = kTestTable) {
    std::string base64 = DecodeGzipBase64::base64Lines(json);
    std::string line;
    for (char c : base64)
        if (c != '\r' && c != '\n')
            line += c;
    return *GzipUtility::gzipData("x" + DecodeGzipBase64::scramble(line, table) + "y");
}

} // namespace

TEST(DecodeGzipBase64, EmptyDictionaryIsFourNumbersInTheFrame) {
    const std::string text =
        framedText(DecodeGzipBase64::codingJSON(JsonValue(JsonValue::Object()), kTestTable));
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.front(), 'x');
    EXPECT_EQ(text.back(), 'y');
    const std::vector<std::string> numbers = split(text.substr(1, text.size() - 2), '_');
    ASSERT_EQ(numbers.size(), 4u);
    const char base64[] = "e30="; // "{}"
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(numbers[i], std::to_string(int(base64[i]) + int(kTestTable[i])));
}

TEST(DecodeGzipBase64, LongTextShiftsItsLineBreakByTheFirstEntriesAndKeepsCounting) {
    JsonValue request{JsonValue::Object()};
    request.set("k", JsonValue(std::string(60, 'a')));
    const std::string json = request.toJson();
    ASSERT_GT(json.size(), 48u);
    const std::vector<std::string> numbers =
        split(framedText(DecodeGzipBase64::codingJSON(request, kTestTable)).substr(1), '_');
    ASSERT_GT(numbers.size(), 67u);
    EXPECT_EQ(numbers[64], std::to_string('\r' + int(kTestTable[0])));
    EXPECT_EQ(numbers[65], std::to_string('\n' + int(kTestTable[1])));
    const std::string base64 = DecodeGzipBase64::base64Lines(json);
    EXPECT_EQ(numbers[66], std::to_string(int(base64[66]) + int(kTestTable[2])));
    EXPECT_EQ(base64.find("\r\n"), 64u);
    EXPECT_NE(base64.back(), '\n');
}

TEST(DecodeGzipBase64, RepliesDecodeAndBrokenOnesAreAbsent) {
    const std::string json = "{\"z\":1,\"x\":\"登录成功\"}";
    const JsonValue decoded = DecodeGzipBase64::decodingJSON(replyOf(json), kTestTable);
    ASSERT_TRUE(decoded.isObject());
    EXPECT_EQ(decoded["x"].text(), "登录成功");
    EXPECT_EQ(decoded["z"].intValue(), 1);

    // The same scrambled text behind a zlib header instead of a gzip one.
    const std::string framed = *GzipUtility::uncompressZippedData(replyOf(json));
    EXPECT_TRUE(DecodeGzipBase64::decodingJSON(gzipOf(framed, 15), kTestTable).isObject());
    EXPECT_TRUE(DecodeGzipBase64::decodingJSON(replyOf("[1,2]"), kTestTable).isArray());

    JsonValue longRequest{JsonValue::Object()};
    longRequest.set("k", JsonValue(std::string(80, 'b')));
    const std::string plainGzip = gzipOf("{\"z\":1}", 31);
    struct Case {
        const char* name;
        std::optional<std::string> body;
    } cases[] = {
        {"lines as the client writes them", DecodeGzipBase64::codingJSON(longRequest, kTestTable)},
        {"gzip of plain JSON", plainGzip},
        {"one byte", std::string("x")},
        {"empty", std::string()},
        {"absent", std::nullopt},
        {"another key table", replyOf(json, std::string(kTestTable).substr(1) + "Z")},
        {"a bare number", replyOf("5")},
        {"malformed JSON", replyOf("{\"z\":")},
        {"cut gzip", replyOf(json).substr(0, replyOf(json).size() / 2)},
        {"a frame only", *GzipUtility::gzipData(std::string("xy"))},
        {"not gzip", std::string("<html>error</html>")},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(DecodeGzipBase64::decodingJSON(c.body, kTestTable).isPresent()) << c.name;
    // Only the plain decoder reads unscrambled gzip JSON.
    EXPECT_EQ(DecodeGzipBase64::dov_decodingJSON(plainGzip)["z"].intValue(), 1);
    EXPECT_FALSE(DecodeGzipBase64::dov_decodingJSON(replyOf(json)).isPresent());
}

// What a reply's text escapes read as: always UTF-8, so that the value can be shown and sent
// back through the codec as it was read.
TEST(DecodeGzipBase64, EscapedTextsReadAsUtf8ThatCanBeSentBack) {
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        const char* escaped;
        std::string read;
    } cases[] = {
        {"\\uDCDE", replacement},
        {"a\\uDC00b\\uDFFF", "a" + replacement + "b" + replacement},
        {"\\uD83D\\uDE00", "\xF0\x9F\x98\x80"},
        {"\\u767B\\u5F55", "登录"},
        {"\\uD7FF\\uE000", "\xED\x9F\xBF\xEE\x80\x80"},
    };
    for (const auto& c : cases) {
        const std::string json = std::string("{\"x\":\"") + c.escaped + "\",\"" + c.escaped + "\":1}";
        const JsonValue reply = DecodeGzipBase64::decodingJSON(replyOf(json), kTestTable);
        ASSERT_TRUE(reply.isObject()) << c.escaped;
        EXPECT_EQ(reply["x"].text(), c.read) << c.escaped;
        EXPECT_EQ(reply[c.read].intValue(), 1) << c.escaped << " as a key";
        JsonValue request{JsonValue::Object()};
        request.set("b", reply["x"]);
        EXPECT_TRUE(DecodeGzipBase64::codingJSON(request, kTestTable)) << c.escaped;
    }
    // A lone high surrogate is malformed; raw surrogate bytes are not UTF-8.
    EXPECT_FALSE(DecodeGzipBase64::decodingJSON(replyOf("{\"x\":\"\\uD83D\"}"), kTestTable).isPresent());
    EXPECT_FALSE(DecodeGzipBase64::decodingJSON(replyOf("{\"x\":\"\xED\xB3\x9E\"}"), kTestTable).isPresent());
}

TEST(DecodeGzipBase64, NumbersReadAsTheNearestValueAndWriteBackTheSame) {
    const struct {
        const char* text;
        JsonValue::Kind kind;
        double value;
    } cases[] = {
        {"3e25", JsonValue::Kind::Real, 3e25},
        {"132.4e40", JsonValue::Kind::Real, 132.4e40},
        {"0e60", JsonValue::Kind::Real, 0.0},
        {"1e-400", JsonValue::Kind::Real, 0.0},
        {"9223372036854775807", JsonValue::Kind::Integer, 9223372036854775807.0},
        {"-9223372036854775808", JsonValue::Kind::Integer, -9223372036854775808.0},
        {"18446744073709551616", JsonValue::Kind::Real, 18446744073709551616.0},
        {"123456789012345678901234567890", JsonValue::Kind::Real, 123456789012345678901234567890.0},
        {"0.1", JsonValue::Kind::Real, 0.1},
        {"-0", JsonValue::Kind::Integer, 0.0},
        {"2.2250738585072011e-308", JsonValue::Kind::Real, 2.2250738585072011e-308},
        {"1.7976931348623158e308", JsonValue::Kind::Real, 1.7976931348623157e308},
        {"-1e-400", JsonValue::Kind::Real, -0.0},
        {"2.4e-324", JsonValue::Kind::Real, 0.0},
        {"2.5e-324", JsonValue::Kind::Real, 4.9406564584124654e-324},
        {"0.0000000000000000000000000000000000000000000000001e-300", JsonValue::Kind::Real, 0.0},
    };
    for (const auto& c : cases) {
        JsonValue read;
        ASSERT_TRUE(JsonValue::parse(std::string("[") + c.text + "]", read)) << c.text;
        EXPECT_EQ(read.array()[0].kind(), c.kind) << c.text;
        EXPECT_EQ(read.array()[0].real(), c.value) << c.text;
        JsonValue again;
        ASSERT_TRUE(JsonValue::parse(read.toJson(), again)) << read.toJson();
        EXPECT_EQ(again, read) << c.text << " written as " << read.toJson();
    }
    // Past the largest double, refused with the reader's own words: whether the reader sees it
    // from the exponent alone (1e400) or only the conversion does (1.8e308).
    const char* const tooBig[] = {"1e400",
                                  "1.8e308",
                                  "-1.8e308",
                                  "1.7976931348623159e308",
                                  "17976931348623159e292",
                                  "0.0000000000000000000000000000000000000000000000000018e359"};
    for (const char* text : tooBig) {
        std::string reason;
        JsonValue read;
        EXPECT_FALSE(JsonValue::parse(std::string("{\"n\":") + text + "}", read, &reason)) << text;
        EXPECT_EQ(reason, "Number too big to be stored in double. at offset 5") << text;
    }
    std::string reason;
    JsonValue read;
    EXPECT_FALSE(JsonValue::parse("[01]", read, &reason));
}

TEST(DecodeGzipBase64, RepliesNestedPastTheLimitAreRefused) {
    JsonValue read;
    std::string reason;
    EXPECT_TRUE(JsonValue::parse(std::string(256, '[') + std::string(256, ']'), read, &reason)) << reason;
    EXPECT_FALSE(JsonValue::parse(std::string(257, '[') + std::string(257, ']'), read, &reason));
    EXPECT_EQ(reason, "nested deeper than 256 levels");
    // Brackets inside texts are no levels.
    EXPECT_TRUE(JsonValue::parse("[\"" + std::string(300, '[') + "\"]", read, &reason)) << reason;
}

TEST(DecodeGzipBase64, StrictBase64RefusesWhatIsNotOneCleanLine) {
    std::string out;
    const struct {
        const char* text;
        bool ok;
        const char* bytes;
    } cases[] = {
        {"e30=", true, "{}"},   {"YQ==", true, "a"},     {"", true, ""},          {"e30", false, ""},
        {"e3=0", false, ""},    {"e30=\r\n", false, ""}, {"e30=e30=", false, ""}, {"e3 0", false, ""},
        {"YQ=\x01", false, ""}, {"e30=====", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeGzipBase64::strictBase64Decode(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.bytes) << c.text;
        }
    }
}

TEST(GzipUtility, CompressesIntoOneFixedBufferAndInflatesBothWrappers) {
    const std::string text(1000, 'q');
    const std::optional<std::string> packed = GzipUtility::gzipData(text);
    ASSERT_TRUE(packed);
    EXPECT_EQ(uint8_t((*packed)[0]), 0x1f); // gzip magic
    EXPECT_EQ(GzipUtility::uncompressZippedData(packed), text);
    EXPECT_EQ(GzipUtility::uncompressZippedData(gzipOf(text, 15)), text);
    EXPECT_FALSE(GzipUtility::gzipData(std::string()));
    EXPECT_FALSE(GzipUtility::gzipData(std::nullopt));
    EXPECT_EQ(GzipUtility::uncompressZippedData(std::string()), std::string());
    EXPECT_FALSE(GzipUtility::uncompressZippedData(std::nullopt));

    // 50 incompressible bytes need 73, more than floor(50 x 1.01 + 21) = 71.
    std::string noise;
    uint32_t seed = 12345;
    for (int i = 0; i < 50; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise += char(seed >> 16);
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GzipUtility::gzipData(noise));
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("Ran out of output buffer for writing compressed bytes."),
        std::string::npos);

    // A bomb stops at the cap instead of taking the memory.
    const std::string bomb = gzipOf(std::string(GzipUtility::kMaxInflated + 1024, '\0'), 31);
    EXPECT_FALSE(GzipUtility::uncompressZippedData(bomb));
}

TEST(DecodeGzipBase64, AgreesWithTheServersCodecBothWays) {
    JsonValue request{JsonValue::Object()};
    request.set("z", JsonValue("玩家一号"));
    request.set("n", JsonValue(int64_t(42)));
    request.set("long", JsonValue(std::string(120, 'w')));
    JsonValue inner{JsonValue::Object()};
    inner.set("a", JsonValue(JsonValue::Array{JsonValue(1), JsonValue("two")}));
    request.set("inner", inner);
    std::string output;
    ASSERT_TRUE(sdktest::runCodecTool(std::string("decode --table '") + kTestTable + "'",
                                      *DecodeGzipBase64::codingJSON(request, kTestTable), output));
    JsonValue seen;
    ASSERT_TRUE(JsonValue::parse(output, seen)) << output;
    EXPECT_EQ(seen, request);

    ASSERT_TRUE(
        sdktest::runCodecTool(std::string("encode --table '") + kTestTable + "'", request.toJson(), output));
    EXPECT_EQ(DecodeGzipBase64::decodingJSON(output, kTestTable), request);
}

TEST(DecodeGzipBase64, KeyTableAndCodeUnits) {
    EXPECT_EQ(DecodeGzipBase64::getArray().size(), 64u);
    EXPECT_TRUE(DecodeGzipBase64::getArrayFromStr("").empty());
    const std::vector<std::string> units = DecodeGzipBase64::getArrayFromStr("a中😀");
    ASSERT_EQ(units.size(), 4u); // the emoji is two UTF-16 code units
    EXPECT_EQ(units[0], "a");
    EXPECT_EQ(units[1], "中");
}
