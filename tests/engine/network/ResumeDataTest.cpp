/*
 * Writes a partial download's record to text, reads it back, and checks that altered or malformed
 * texts are refused. The accepted text is a version line, four named lines in fixed order, an
 * empty line and then exactly as many raw bytes as the length line states.
 */
#include <gtest/gtest.h>

#include "network/ResumeData.h"

using gx::network::ResumeData;

TEST(ResumeDataTest, WrittenDataReadsBackWholeAndBrokenDataIsRefused) {
    // The bytes hold a zero, a line feed and a carriage return, so they survive only if they are
    // taken by length, not by line. Five of ten expected bytes are present.
    ResumeData written{"https://example.test/a.bin", "\"tag\"", 10, std::string("\0\nab\r", 5)};
    ResumeData read;
    ASSERT_TRUE(ResumeData::parse(written.serialize(), &read));
    EXPECT_EQ(read.url, written.url);
    EXPECT_EQ(read.validator, written.validator);
    EXPECT_EQ(read.totalBytesExpected, 10);
    EXPECT_EQ(read.bytes, written.bytes);

    // Cutting one byte leaves 4 where the length says 5; the first 15 characters are the version
    // line without its break.
    const std::string good = written.serialize();
    const std::string refused[] = {
        "",
        good.substr(0, good.size() - 1),                                   // bytes missing
        good + "x",                                                        // bytes beyond the length
        "VOSTEL-RESUME 2" + good.substr(15),                               // another layout
        "VOSTEL-RESUME 1\nurl \nvalidator v\nexpected -1\nlength 0\n\n",   // no URL
        "VOSTEL-RESUME 1\nurl u\nvalidator v\nexpected -2\nlength 0\n\n",  // no such length
        "VOSTEL-RESUME 1\nurl u\nvalidator v\nexpected 1\nlength 2\n\nab", // more than the whole
        "VOSTEL-RESUME 1\nurl u\nvalidator v\nexpected x\nlength 0\n\n",
        // Only the spelling it writes, so what is read writes back the same.
        "VOSTEL-RESUME 1\nurl u\nvalidator v\nexpected -0\nlength 0\n\n",
        "VOSTEL-RESUME 1\nurl u\nvalidator v\nexpected 010\nlength 0\n\n",
        "VOSTEL-RESUME 1\nurl u\nvalidator v\r\nexpected -1\nlength 0\n\n",
        "VOSTEL-RESUME 1\nurl u\nvalidator v\nexpected -1\nlength 99999999999999999999\n\n",
        "VOSTEL-RESUME 1\nvalidator v\nurl u\nexpected -1\nlength 0\n\n",
    };
    for (const std::string& text : refused) {
        // A refused text must leave the target's URL as it was, even where its own URL line was
        // readable.
        ResumeData untouched = read;
        EXPECT_FALSE(ResumeData::parse(text, &untouched)) << text;
        EXPECT_EQ(untouched.url, read.url);
    }
    // An expected size of -1 is the one negative value accepted, and no bytes at all is valid too.
    ASSERT_TRUE(ResumeData::parse("VOSTEL-RESUME 1\nurl u\nvalidator v\nexpected -1\nlength 0\n\n", &read));
    EXPECT_EQ(read.totalBytesExpected, -1);
    EXPECT_TRUE(read.bytes.empty());
}
