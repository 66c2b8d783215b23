#include <gtest/gtest.h>

#include "network/ResumeHeader.h"

using gx::network::ResumeHeader;

TEST(ResumeHeaderTest, RangesAndTagComeFromTheLastAnswer) {
    struct Case {
        const char* header;
        bool acceptRanges;
        const char* tag;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nETag: \"a1\"\r\n\r\n", true, "ETag: \"a1\""},
        // Field names are matched in any case, the value must be bytes.
        {"HTTP/1.1 200 OK\r\naccept-ranges:  Bytes \r\n\r\n", true, ""},
        {"HTTP/1.1 200 OK\r\nAccept-Ranges: none\r\nETag: \"a1\"\r\n\r\n", false, "ETag: \"a1\""},
        // The tag is recognised only as the server usually spells it, else the date stands in.
        {"HTTP/1.1 200 OK\r\nEtag: \"a1\"\r\nLast-Modified: Mon, 07 Dec 2026\r\n\r\n", false,
         "Last-Modified: Mon, 07 Dec 2026"},
        {"HTTP/1.1 200 OK\r\nETag: W/\"weak\"\r\n\r\n", false, ""},
        // A redirect's fields describe another file.
        {"HTTP/1.1 302 Found\r\nAccept-Ranges: bytes\r\nETag: \"r\"\r\n\r\nHTTP/1.1 200 OK\r\nETag: "
         "\"b2\"\r\n\r\n",
         false, "ETag: \"b2\""},
        // A line cut off before its break names no tag.
        {"HTTP/1.1 200 OK\r\nETag: \"cut", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        const ResumeHeader scanned = ResumeHeader::scan(c.header);
        EXPECT_EQ(scanned.acceptRanges, c.acceptRanges) << c.header;
        EXPECT_EQ(scanned.tag, c.tag) << c.header;
    }
}
