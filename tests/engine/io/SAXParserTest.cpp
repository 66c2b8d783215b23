/*
 * Checks two ways of turning XML into start, end and text events: the own reader, which works
 * inside the caller's buffer, and the road through tinyxml2. A recording delegator writes each
 * event as a line of text and the parser's return value adds a last line, ok or error, so a whole
 * parse is compared as one string. Corpus documents are compared with dumps stored beside them,
 * and the remaining tests pin down small inputs, limits and error positions. The two roads differ
 * on purpose in what they accept, so their expectations are kept apart.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/SAXParser.h"
#include "io/XmlSax3Parser.h"
#include "TestPaths.h"

namespace {

// Ends in a slash, so callers append a bare file name.
std::string corpusDir() {
    return std::string(VOSTEL_TEST_DATA) + "/xml/";
}

// Reads in binary so that line ends and a byte order mark reach the parser untouched. A file that
// cannot be opened gives an empty string, so callers have to rule that out themselves.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The same quoting as make_expected.py beside the corpus.
std::string quote(const std::string& text) {
    std::string out = "\"";
    // The unsigned type matters: with a signed char the bytes of UTF-8 text would be negative,
    // fall below 0x20 and be escaped. As it is they pass through unchanged, while a tab becomes
    // \x09.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7F) {
            // An escape takes four characters and the terminator, so eight bytes are enough.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// Writes one line per event, in the format of the expected dumps.
class Recorder : public gx::SAXDelegator {
public:
    // Keeps the parser only to compare it with the context pointer that comes with each event.
    explicit Recorder(gx::XmlSaxParser* parser) : _parser(parser) {}

    void onStartElement(void* ctx, const char* name, const char** atts) override {
        EXPECT_EQ(ctx, _parser);
        std::string line = std::string("start ") + name;
        // Names and values alternate and a null name ends the array, hence the step of two. A
        // missing value leaves the method at once, so no line is recorded for that element.
        for (const char** a = atts; *a; a += 2) {
            ASSERT_NE(a[1], nullptr) << "attribute without a value";
            line += std::string(" ") + a[0] + "=" + quote(a[1]);
        }
        lines.push_back(line);
    }
    void onEndElement(void* ctx, const char* name) override {
        EXPECT_EQ(ctx, _parser);
        lines.push_back(std::string("end ") + name);
    }
    void onText(void* ctx, const char* s, int len) override {
        EXPECT_EQ(ctx, _parser);
        EXPECT_EQ(s[len], '\0') << "texts are zero-terminated";
        lines.push_back("text " + quote(std::string(s, size_t(len))));
    }

    // The events say nothing about success, so the caller passes the parse result in to be written
    // as the last line.
    std::string dump(bool ok) const {
        std::string out;
        for (const std::string& line : lines)
            out += line + "\n";
        return out + (ok ? "ok\n" : "error\n");
    }

    std::vector<std::string> lines;

private:
    gx::XmlSaxParser* _parser;
};

// Takes its text by value because the parse writes into the buffer, which leaves the caller's
// string intact for a second run. A length of 0 means reading up to the terminating zero.
std::string parseOwn(std::string text, long length) {
    gx::XmlSaxParser parser;
    Recorder recorder(&parser);
    parser.setDelegator(&recorder);
    const bool ok = parser.parseIntrusive(&text[0], length);
    return recorder.dump(ok);
}

// This road is given a const buffer, so the text can be passed by reference. It fails on its own
// when init does.
std::string parseTinyXml(const std::string& text) {
    gx::XmlSaxParser parser;
    Recorder recorder(&parser);
    EXPECT_TRUE(parser.init("UTF-8"));
    parser.setDelegator(&recorder);
    const bool ok = parser.parse(text.data(), text.size());
    return recorder.dump(ok);
}

std::vector<std::string> corpus() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(corpusDir()))
        if (entry.path().extension() == ".xml")
            names.push_back(entry.path().stem().string());
    // Directory order is unspecified, so sorting keeps the order of failures the same from run to
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The expected dumps come from Python's xml.sax (make_expected.py beside the corpus).
TEST(SAXParserCorpus, OwnReaderMatchesPythonDumps) {
    const std::vector<std::string> names = corpus();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string text = readFile(corpusDir() + name + ".xml");
        const std::string expected = readFile(corpusDir() + name + ".own.txt");
        // Without this check a missing dump would read as an empty string and show up as a
        // confusing mismatch.
        ASSERT_FALSE(expected.empty()) << "run make_expected.py";
        // The same document is parsed up to its zero byte and then with its exact length; both
        // must give the same events.
        EXPECT_EQ(parseOwn(text, 0), expected);
        EXPECT_EQ(parseOwn(text, long(text.size())), expected);
    }
}

TEST(SAXParserCorpus, TinyXmlRoadMatchesPythonDumps) {
    int compared = 0;
    for (const std::string& name : corpus()) {
        SCOPED_TRACE(name);
        const std::string expectedPath = corpusDir() + name + ".tinyxml2.txt";
        if (!std::filesystem::exists(expectedPath))
            continue; // a document tinyxml2 does not accept
        EXPECT_EQ(parseTinyXml(readFile(corpusDir() + name + ".xml")), readFile(expectedPath));
        ++compared;
    }
    // Documents without a dump are skipped, so this makes sure the loop did not pass by skipping
    // them all.
    EXPECT_GT(compared, 0);
}

// A document tinyxml2 does not accept is a failure, not a success without events.
TEST(SAXParser, TinyXmlRoadFailsWhenTheDocumentDoesNotParse) {
    // The inputs are an empty text, an unclosed element, an unquoted attribute value, an unclosed
    // one after a processing instruction, and mismatched names. The own reader accepts the first
    // and the last of these.
    for (const char* text : {"", "<a><b>text</b>", "<a x=1/>", "<a><?pi x?></a>", "<a></b>"}) {
        SCOPED_TRACE(text);
        const std::string dump = parseTinyXml(text);
        // Compares just the last six characters, since events may come before the error line.
        EXPECT_EQ(dump.substr(dump.size() - 6), "error\n");
    }
}

TEST(SAXParser, ParseFileReadsThroughTheFileLayer) {
    gx::XmlSaxParser parser;
    Recorder recorder(&parser);
    parser.setDelegator(&recorder);
    // The result is checked here, so dump is simply told true to match the ok line that ends the
    // stored dump.
    EXPECT_TRUE(parser.parse(corpusDir() + "bom.xml"));
    EXPECT_EQ(recorder.dump(true), readFile(corpusDir() + "bom.tinyxml2.txt"));
    EXPECT_FALSE(parser.parse(corpusDir() + "no-such-file.xml"));
}

TEST(SAXParser, OwnReaderEvents) {
    struct Case {
        const char* text;
        const char* dump;
    };
    // Text made of blanks alone gives no event, yet blanks around other characters are kept: the
    // text b comes with both its spaces. A CDATA section is dropped without an event, a comment
    // splits a text into two events, and several root elements in a row are accepted. Entities are
    // decoded before delivery, so &#65; arrives as A, and the recorder then adds its own escapes
    // for quotes.
    const Case cases[] = {
        {"<a x='1' y=\"2\">hi</a>", "start a x=\"1\" y=\"2\"\ntext \"hi\"\nend a\nok\n"},
        {"<a/>", "start a\nend a\nok\n"},
        {"<a> b </a>", "start a\ntext \" b \"\nend a\nok\n"},
        {"<a> <b/> </a>", "start a\nstart b\nend b\nend a\nok\n"},
        // The closing name is not compared with the opening one.
        {"<a></b>", "start a\nend a\nok\n"},
        {"<a>x &amp; y &#65;&#x42;</a>", "start a\ntext \"x & y AB\"\nend a\nok\n"},
        {"<a>&lt;&gt;&apos;&quot;&#xe9;&#x4E2D;&#128512;</a>", "start a\ntext \"<>'\\\"é中😀\"\nend a\nok\n"},
        // Unknown entities and a bare '&' are kept as written.
        {"<a>&foo; & &amp</a>", "start a\ntext \"&foo; & &amp\"\nend a\nok\n"},
        {"<a>&#; &#x;</a>", "start a\ntext \"&#; &#x;\"\nend a\nok\n"},
        {"<a v='&lt;&#65;\"'/>", "start a v=\"<A\\\"\"\nend a\nok\n"},
        {"<a><![CDATA[text]]></a>", "start a\nend a\nok\n"},
        {"<a/><b/>", "start a\nend a\nstart b\nend b\nok\n"},
        {"\xEF\xBB\xBF<a/>", "start a\nend a\nok\n"},
        {"<!DOCTYPE a [<!ELEMENT a (#PCDATA)> [x]]><a/>", "start a\nend a\nok\n"},
        {"<?XmL version='1.0'?><?pi x?><!-- c --><!other><a>t<!-- c -->u</a>",
         "start a\ntext \"t\"\ntext \"u\"\nend a\nok\n"},
        {"<a\tx = '1'\n/>", "start a x=\"1\"\nend a\nok\n"},
        {"  \n\t", "ok\n"},
        {"", "ok\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseOwn(c.text, 0), c.dump);
    }
}

TEST(SAXParser, OwnReaderStopsAtTheGivenLengthOrAZeroByte) {
    // Four bytes cover exactly the first element, so the second is never read and the parse still
    // succeeds.
    EXPECT_EQ(parseOwn("<a/><b/>", 4), "start a\nend a\nok\n");
    // The explicit count of 9 keeps the zero and the four bytes behind it in the string; without
    // it the string would end after the first element. The zero stops the reader although the
    // given length goes on.
    std::string withZero("<a/>\0<b/>", 9);
    EXPECT_EQ(parseOwn(withZero, long(withZero.size())), "start a\nend a\nok\n");
    // Seven bytes end right after the text, so the text is delivered before the missing end tag is
    // noticed.
    EXPECT_EQ(parseOwn("<a>text</a>", 7), "start a\ntext \"text\"\nerror\n");
}

TEST(SAXParser, OwnReaderStartElementGetsCountAndNullTerminatedArray) {
    struct Counting : rapidxml::xml_sax2_handler {
        void on_start_element(const char* name, size_t length, const char** attributes,
                              size_t count) override {
            // The count is of array slots, not attributes: b has three attributes, so it reports
            // 6, and slot 6 holds the closing null. Elements without attributes still get an
            // array, with the null in slot 0.
            EXPECT_EQ(std::strlen(name), length);
            EXPECT_EQ(attributes[count], nullptr);
            counts.push_back(count);
        }
        void on_end_element(const char*, size_t) override {}
        void on_characters(const char*, size_t) override {}
        std::vector<size_t> counts;
    } handler;
    // A char array and not a pointer to a literal, because the parser writes into its input.
    char text[] = "<a><b x='1' y='2' z='3'/><c/></a>";
    rapidxml::xml_sax3_parser(&handler).parse(text, 0);
    EXPECT_EQ(handler.counts, (std::vector<size_t>{0, 6, 0}));
}

// Every message of the own reader, each from some input.
TEST(SAXParser, BothRoadsStopAtDeepNesting) {
    const auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };
    struct Case {
        int depth;
        bool parses;
    };
    // 100 levels is the deepest nesting the own reader takes and 101 the first it refuses. 25000
    // stands for input that would use up the stack if each level were a nested call.
    for (const Case c : {Case{100, true}, Case{101, false}, Case{25000, false}}) {
        SCOPED_TRACE(c.depth);
        const std::string own = parseOwn(nested(c.depth), 0);
        EXPECT_EQ(own.substr(own.size() - 3) == "ok\n", c.parses);
        // Only the very deep case is put to tinyxml2, so nothing here ties its limit to that of
        // the own reader.
        if (c.depth > 1000) {
            const std::string tiny = parseTinyXml(nested(c.depth));
            EXPECT_EQ(tiny.substr(tiny.size() - 6), "error\n");
        }
    }
}

TEST(SAXParser, OwnReaderErrorMessages) {
    struct Case {
        const char* text;
        const char* message;
        long offset; // where the error is reported
    };
    // The offset counts bytes from the start of the text to where the reader gave up. In
    // <a>&#6a;</a> the 6 at offset 5 is taken and the a at 6 is not a decimal digit, so the
    // missing semicolon is reported at 6. A number out of range is reported at its ampersand
    // instead, offset 3. The value 110000 in hexadecimal is one past the last Unicode code point,
    // and the twenty nines exceed 64 bits, so they must be refused and not wrap round.
    const Case cases[] = {
        {"junk<a/>", "expected <", 0},
        {"<a/>junk", "expected <", 4},
        {"<a>text", "unexpected end of data", 7},
        {"<a>", "unexpected end of data", 3},
        {"<!-- open", "unexpected end of data", 9},
        {"<a><![CDATA[x]]</a>", "unexpected end of data", 19},
        {"<!DOCTYPE a [ > ]", "unexpected end of data", 17},
        {"<?xml version='1.0'", "unexpected end of data", 19},
        {"<!x", "unexpected end of data", 3},
        {"<>", "expected element name", 1},
        {"<a>< b/></a>", "expected element name", 4},
        {"<a", "expected >", 2},
        {"<a/ >", "expected >", 2},
        {"<a></a x>", "expected >", 7},
        {"<a x/>", "expected =", 4},
        {"<a x=1/>", "expected ' or \"", 5},
        {"<a x='1/>", "expected ' or \"", 9},
        {"<a>&#65</a>", "expected ;", 7},
        // Decimal references take decimal digits only.
        {"<a>&#6a;</a>", "expected ;", 6},
        {"<a>&#x110000;</a>", "invalid numeric character entity", 3},
        {"<a>&#99999999999999999999;</a>", "invalid numeric character entity", 3},
        {"<a v='&#x110000;'/>", "invalid numeric character entity", 6},
    };
    // Ignores the events, since this test looks at nothing but the exception.
    struct Quiet : rapidxml::xml_sax2_handler {
        void on_start_element(const char*, size_t, const char**, size_t) override {}
        void on_end_element(const char*, size_t) override {}
        void on_characters(const char*, size_t) override {}
    } handler;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A copy the parser may write into. It is declared outside the try block because where()
        // points into it and the handler below subtracts its start.
        std::string text = c.text;
        try {
            rapidxml::xml_sax3_parser(&handler).parse(&text[0], 0);
            ADD_FAILURE() << "no error";
        } catch (const rapidxml::parse_error& error) {
            EXPECT_STREQ(error.what(), c.message);
            EXPECT_EQ(error.where() - &text[0], c.offset);
        }
        // Used directly, the reader throws; through XmlSaxParser the same input must come back as
        // a false result, which is recorded as error.
        const std::string dump = parseOwn(c.text, 0);
        EXPECT_EQ(dump.substr(dump.size() - 6), "error\n");
    }
}

TEST(SAXParser, ParseIntrusiveDeliversEventsBeforeTheError) {
    // The character reference lacks its semicolon and stops the parse. Events already sent for a
    // and b are not taken back, and the broken text gives none, so a delegator has to cope with
    // elements that are never closed.
    EXPECT_EQ(parseOwn("<a><b x='1'/>&#65", 0), "start a\nstart b x=\"1\"\nend b\nerror\n");
}
