// The text helpers: digests, GB 18030 escaping and the validators against Python's
// own readings, order numbers, measuring, emoji escapes and the readable log text.

#include "sdk/SdkTestSupport.h"

#include "TestPaths.h"
#include "support/TempFolder.h"

#include "sdk/core/Log.h"
#include "sdk/core/URLEncode.h"
#include "sdk/core/emoji.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

using sdk::JsonValue;
using sdk::URLEncode;

namespace {

// Passes the questions to the Python script as JSON in one file and collects its answers from
// another. If the script fails the result is empty text, and the caller stops when that does not
// parse. The folder lives until the end of the function, after the answers are read.
std::string referenceAnswers(const JsonValue& order) {
    testsupport::TempFolder folder("vostel-helpers");
    // The unnamed stream closes with this statement. A named one could still hold unwritten text
    // when the script starts to read.
    std::ofstream(folder.path() + "/in") << order.toJson();
    const std::string command = "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/sdk/helpers_ref.py < " +
                                folder.path() + "/in > " + folder.path() + "/out";
    if (std::system(command.c_str()) != 0)
        return std::string();
    std::ifstream in(folder.path() + "/out");
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Keeps the order of the items, because the answers come back as a list and are matched by index.
JsonValue texts(const std::vector<std::string>& items) {
    JsonValue::Array array;
    for (const std::string& item : items)
        array.push_back(JsonValue(item));
    return JsonValue(std::move(array));
}

} // namespace

TEST(URLEncode, Md5MatchesTheStandardVectors) {
    // The strings of RFC 1321. The 62-character one is the interesting length: with the marker
    // byte and the 8-byte length it no longer fits one 64-byte block, so the padding spills into a
    // second. The last has 80 bytes and fills more than one block by itself.
    const std::pair<const char*, const char*> vectors[] = {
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
    for (const auto& v : vectors)
        EXPECT_EQ(URLEncode::md5String(v.first), v.second) << v.first;
    // A length of 0 must give empty text even though the pointer leads to real bytes.
    EXPECT_EQ(URLEncode::stringFromBytes(reinterpret_cast<const unsigned char*>("\x01\xff"), 0), "");
    // Spells out the signed text: user name, app key and login time, in this order and joined by
    // "&". Changing only the time from 5 to 6 must make the check fail.
    const std::string sign = URLEncode::md5String("username=u&appkey=k&logintime=5");
    EXPECT_TRUE(URLEncode::isSignWithUserName(sign, "u", "k", "5"));
    EXPECT_FALSE(URLEncode::isSignWithUserName(sign, "u", "k", "6"));
}

TEST(URLEncode, ValidatorsAndEscapingAgreeWithPython) {
    // Every case goes through every validator, so an address is also tried as a telephone number.
    // The list mixes near misses, such as 1341234567 with ten digits, and Arabic-Indic digits,
    // which Python's \d accepts in text but [0-9.] does not.
    const std::vector<std::string> cases = {
        "13812345678",
        "1341234567",
        "13491234567",
        "15312345678",
        "18012345678",
        "17012345678",
        "01012345678",
        "0755123456",
        "075512345678",
        "02012345",
        "a@b.co",
        "A.B@Example.COM",
        "a..b@c.d",
        "\"q uoted\"@x.org",
        "user@[192.168.0.1]",
        "user@[300.1.1.1]",
        "no-at.example",
        "a@b",
        "http://x.y/z",
        "ftp://",
        "_x://ok",
        "http:// space",
        "mailto:me",
        "12.5",
        "1..2",
        "",
        "-1",
        "١٢٣",
        "abc123",
        "abcdef",
        "a1",
        "a1b2c3d4e5f6g7h8i9j0k",
        "中文",
        "😀",
    };
    // Covers characters that stay as they are, reserved ones, Chinese text with two bytes per
    // character in GB 18030, and an emoji that needs four.
    const std::vector<std::string> escapes = {"abc-._~", "a b&c=d/e?f", "中文", "€", "😀", "!*'();:@$,[]#%"};
    JsonValue patterns{JsonValue::Object()};
    JsonValue telephone{JsonValue::Array()};
    // The telephone check has several patterns, so each name maps to a list. The single patterns
    // below are wrapped in a list to keep the same shape.
    for (const char* pattern : URLEncode::kTelephonePatterns)
        telephone.append(JsonValue(pattern));
    patterns.set("telephone", telephone);
    patterns.set("email", JsonValue(JsonValue::Array{JsonValue(URLEncode::kEmailPattern)}));
    patterns.set("url", JsonValue(JsonValue::Array{JsonValue(URLEncode::kURLPattern)}));
    // This expression is written out here, unlike its neighbours, so a change to what isNumber
    // accepts has to be repeated in this line.
    patterns.set("number", JsonValue(JsonValue::Array{JsonValue("[0-9.]+")}));
    patterns.set("password", JsonValue(JsonValue::Array{JsonValue(URLEncode::kWeakPasswordPattern)}));
    JsonValue order{JsonValue::Object()};
    order.set("patterns", patterns);
    order.set("cases", texts(cases));
    order.set("escape", texts(escapes));
    JsonValue reference;
    ASSERT_TRUE(JsonValue::parse(referenceAnswers(order), reference));

    // isNumber is wrapped because it also accepts an absent text, so its own address does not fit
    // this pointer type. A lambda without captures converts to it.
    const std::pair<const char*, bool (*)(const std::string&)> checks[] = {
        {"telephone", URLEncode::isTelephone},
        {"email", URLEncode::isEmail},
        {"url", URLEncode::isURL},
        {"number", [](const std::string& t) { return URLEncode::isNumber(t); }},
        {"password", URLEncode::isWeakPswd},
    };
    // Gathers what was accepted, as "name:case". Agreement alone would not be enough, since both
    // sides could refuse everything.
    std::set<std::string> accepted;
    for (const auto& check : checks) {
        const JsonValue& expected = reference["matches"][check.first];
        // Equal sizes keep the index in range below and make sure that answer i belongs to case i.
        ASSERT_EQ(expected.array().size(), cases.size()) << check.first;
        for (size_t i = 0; i < cases.size(); ++i) {
            const bool result = check.second(cases[i]);
            EXPECT_EQ(result, expected.array()[i].boolValue()) << check.first << " of \"" << cases[i] << "\"";
            if (result)
                accepted.insert(std::string(check.first) + ":" + cases[i]);
        }
    }
    // The table holds cases each validator takes and refuses.
    for (const char* sample :
         {"telephone:13812345678", "email:a@b.co", "url:_x://ok", "number:1..2", "password:abc123"})
        EXPECT_EQ(accepted.count(sample), 1u) << sample;
    EXPECT_FALSE(URLEncode::isNumber(std::nullopt));

    for (size_t i = 0; i < escapes.size(); ++i)
        EXPECT_EQ(URLEncode::URLEncodedString(escapes[i]), reference["escaped"].array()[i].text())
            << escapes[i];
}

TEST(URLEncode, TrimsOrderNumbersAndTimeStamps) {
    // A newline does not count as whitespace here. Trimming from the right meets "\n" at once and
    // stops, so the space and tab before it stay too.
    EXPECT_EQ(URLEncode::trimmedWhitespaceString(" \t a b \t\n"), "a b \t\n");
    EXPECT_EQ(URLEncode::trimmedWhitespaceAndNewlineString("\n\t a b \r\n"), "a b");
    EXPECT_TRUE(URLEncode::isEmptyOrWhitespace(" \t "));
    // The newline in the middle is enough to make the text count as not empty.
    EXPECT_FALSE(URLEncode::isEmptyOrWhitespace(" \n "));

    // Taken before the order number, so both come from nearly the same moment.
    const std::string before = URLEncode::getNowTimeTimestamp();
    const std::string order = URLEncode::getOrderNumber();
    // Thirteen digits of milliseconds, then 1 to 4 digits without leading zeros.
    ASSERT_GE(order.size(), 14u);
    // 13 digits of time plus one to four more give 14 to 17 characters.
    ASSERT_LE(order.size(), 17u);
    EXPECT_EQ(order.find_first_not_of("0123456789"), std::string::npos);
    // The order number counts milliseconds, hence the division. The tolerance of 2 allows for the
    // whole seconds of the other stamp and for a slow run.
    EXPECT_NEAR(std::stod(order.substr(0, 13)) / 1000.0, std::stod(before), 2.0);
    const std::string tail = order.substr(13);
    // A lone "0" is allowed, but "07" is not, since the number is not padded.
    EXPECT_TRUE(tail == "0" || tail[0] != '0') << order;
    EXPECT_EQ(before.size(), 10u);
}

TEST(URLEncode, MeasuringFallsBackToTheDefaults) {
    // Absent and empty text are both measured as "无", so a label without text still gets the
    // height of one line.
    const double none = URLEncode::getHeightWithText(std::nullopt, 200, 15);
    EXPECT_EQ(none, URLEncode::getHeightWithText(std::string("无"), 200, 15));
    EXPECT_EQ(URLEncode::getHeightWithText(std::string(""), 200, 15), none);
    // A font size of 0 is replaced by 13.
    EXPECT_EQ(URLEncode::getHeightWithText(std::string("无"), 200, 0),
              URLEncode::getHeightWithText(std::string("无"), 200, 13));
    // A height equal to its own ceiling has no fraction.
    EXPECT_EQ(none, std::ceil(none));
    // 200 letters cannot fit on one line of width 100. Being more than three lines high shows that
    // the width really forces wrapping.
    EXPECT_GT(URLEncode::getHeightWithText(std::string(200, 'w'), 100, 15), 3 * none);

    const host::AttributedText price = URLEncode::getPriceAttribute("¥12", host::Font::system(20));
    ASSERT_FALSE(price.runs().empty());
    // The first run covers just the currency sign. It is several bytes in UTF-8, so the length of
    // 1 counts characters, not bytes.
    EXPECT_EQ(price.runs()[0].location, 0u);
    EXPECT_EQ(price.runs()[0].length, 1u);
}

TEST(EmojiAndLog, EscapesRoundTripAndLogTextKeepsInnerCommas) {
    // Three forms of escape: é is 233, octal 351; 中 is written as four hex digits; 😀 lies beyond
    // those and becomes a surrogate pair. A backslash is doubled, or the way back could not tell
    // it from an escape.
    const std::pair<const char*, const char*> escapes[] = {
        {"plain", "plain"}, {"a\\b", "a\\\\b"}, {"é", "\\351"}, {"中", "\\u4e2d"}, {"😀", "\\ud83d\\ude00"},
    };
    for (const auto& e : escapes) {
        EXPECT_EQ(sdk::emoji::emojiText(e.first), e.second);
        EXPECT_EQ(sdk::emoji::emojiImage(e.second), e.first);
    }
    // Neither an unknown escape nor a raw 中 is passed through: the reverse gives no value, and
    // callers have to handle that.
    EXPECT_EQ(sdk::emoji::emojiImage("bad \\q escape"), std::nullopt);
    EXPECT_EQ(sdk::emoji::emojiImage("中"), std::nullopt);

    JsonValue one{JsonValue::Object{{"k", JsonValue("a,b")}}};
    // The comma inside "a,b" belongs to the value and stays, while no comma follows the last
    // entry.
    EXPECT_EQ(sdk::Log::descriptionWithLocale(one), "{\n\tk : a,b\n}");
    EXPECT_EQ(sdk::Log::descriptionWithLocale(JsonValue(JsonValue::Object())), "{\n}");
    JsonValue nested{
        JsonValue::Object{{"n", JsonValue(1)}, {"list", JsonValue(JsonValue::Array{JsonValue("中")})}}};
    // Depth does not add to the indent: the list's item has a single tab, like the keys outside
    // it, and the closing bracket has none. Only the first of the two entries ends with a comma.
    EXPECT_EQ(sdk::Log::descriptionWithLocale(nested), "{\n\tn : 1,\n\tlist : [\n\t中\n]\n}");
}
