/*
 * Feeds raw header lines one at a time to a parser object and checks the status, fields and
 * rebuilt text that come out. Input passes through addLine with an explicit length, and results
 * are read back through the getters and text. State builds up across lines, so their order
 * matters: a later status line starts a new answer, and a folded line extends the field before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/HttpResponseHeaders.h"

using gx::network::HttpResponseHeaders;

namespace {

HttpResponseHeaders feed(const std::vector<std::string>& lines) {
    HttpResponseHeaders headers;
    for (const std::string& line : lines)
        headers.addLine(line.data(), line.size());
    return headers;
}

} // namespace

TEST(HttpResponseHeaders, KeepsTheFinalAnswersFieldsInOrder) {
    const HttpResponseHeaders headers = feed({
        "HTTP/1.1 302 Found\r\n",
        "Location: /b\r\n",
        "\r\n",
        "HTTP/1.1 200 Fine Here\r\n",
        "Content-Type:text/plain\r\n",
        "Set-Cookie: a=1\r\n",
        "set-cookie: b=2\r\n",
        "X-Folded: one\r\n",
        "  two\r\n",
        "\r\n",
    });
    EXPECT_EQ(headers.getStatusCode(), 200);
    EXPECT_EQ(headers.getReasonPhrase(), "Fine Here");
    // The status and phrase come from the arguments, so "OK" replaces the stored "Fine Here". The
    // two cookie fields merge under the first spelling, and the fold's line break and indent
    // shrink to one space.
    EXPECT_EQ(headers.text(200, "OK"), "HTTP/1.1 200 OK\n"
                                       "Content-Type: text/plain\n"
                                       "Set-Cookie: a=1, b=2\n"
                                       "X-Folded: one two");
}

TEST(HttpResponseHeaders, IgnoresWhatIsNotAStatusLineOrAField) {
    // The explicit length 10 keeps the zero byte and the "b" after it; a plain literal would stop
    // at "a".
    const std::string nul("X-Nul: a\0b", 10);
    struct Case {
        const char* why;
        std::string line;
    } cases[] = {
        {"no colon", "garbage line"},
        {"empty name", ": value"},
        {"space in name", "Bad Name: value"},
        {"control in name", "Bad\x01: value"},
        {"status with letters", "HTTP/1.1 2x0 OK"},
        {"status too long", "HTTP/1.1 2000 OK"},
        {"status cut short", "HTTP/1.1 20"},
        {"bare protocol", "HTTP/"},
        {"continuation with no field before", "   orphan"},
        {"only line ends", "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Starting from 204 with no fields makes a wrongly accepted line show, as a changed code
        // or an extra field.
        HttpResponseHeaders headers = feed({"HTTP/1.1 204 No Content"});
        headers.addLine(c.line.data(), c.line.size());
        EXPECT_EQ(headers.getStatusCode(), 204);
        EXPECT_TRUE(headers.getFields().empty());
    }
    HttpResponseHeaders headers;
    headers.addLine(nullptr, 5);
    headers.addLine(nul.data(), nul.size());
    // With no colon, this adds no field despite its length, so the count below stays at one.
    headers.addLine(std::string(100000, 'a').c_str(), 100000);
    ASSERT_EQ(headers.getFields().size(), 1u);
    EXPECT_EQ(headers.getFields()[0].second, std::string("a\0b", 3));
    EXPECT_EQ(headers.text(0, ""), std::string("HTTP/1.1 0 \nX-Nul: a\0b", 22));
}

TEST(HttpResponseHeaders, StatusTextIsStandardWithTheServersAsFallback) {
    EXPECT_EQ(HttpResponseHeaders::statusText(200, "Whatever"), "OK");
    EXPECT_EQ(HttpResponseHeaders::statusText(404, ""), "Not Found");
    EXPECT_EQ(HttpResponseHeaders::statusText(599, "Custom"), "Custom");
    EXPECT_EQ(HttpResponseHeaders::statusText(599, ""), "");
}
