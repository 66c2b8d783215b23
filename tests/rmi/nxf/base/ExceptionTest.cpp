/*
 * Pins the numeric codes and exact texts of the exception classes. Each specific class must be
 * catchable as CException and carry its code and text there, because a handler for the base class
 * has nothing else to go by. The code table then compares every listed constant with a literal, so
 * that a changed number or letter shows up here before a peer or script notices it.
 */
#include "nxf/base/CException.h"
#include "nxf/base/ExceptionCodes.h"

#include <gtest/gtest.h>

#include <string>

TEST(Exception, DerivedClassesAreCaughtAsCException) {
    // A lambda without captures converts to a plain function pointer, which lets each row throw
    // its own class.
    struct Case {
        void (*raise)();
        int32_t code;
        std::string text;
    };
    // The null handle text is put together from the class name, the file and the line in
    // parentheses: "some/file.h" and 42 give "some/file.h(42)".
    const Case cases[] = {
        {[] { throw nxf::CSerializeException("bad"); }, 10008, "bad"},
        {[] { throw nxf::CLangException("lang"); }, 10009, "lang"},
        {[] { throw nxf::CNullHandleException("some/file.h", 42); }, 10002,
         "CNullHandleException some/file.h(42)"},
    };
    for (const Case& c : cases) {
        try {
            // Must throw. If it returns, FAIL() records the failure and leaves the test; it does
            // not throw, so the handler below is not involved.
            c.raise();
            FAIL() << "no exception for " << c.text;
        } catch (const nxf::CException& e) {
            // Caught by reference to the base, so code and text are read from the object that was
            // thrown, not from a sliced copy.
            EXPECT_EQ(e.code, c.code);
            EXPECT_EQ(e.text, c.text);
        }
    }
}

TEST(Exception, ReadyMadeValues) {
    // These four classes take no arguments and set both their text and their code themselves.
    EXPECT_EQ(nxf::CTimeOutException().text, "CTimeOutException");
    EXPECT_EQ(nxf::CTimeOutException().code, 20003);
    EXPECT_EQ(nxf::CConnectionNotConnectException().text, "CConnectionNotConnectException");
    EXPECT_EQ(nxf::CConnectionNotConnectException().code, 20004);
    EXPECT_EQ(nxf::CConnectionClosedException().text, "CConnectionClosedException");
    EXPECT_EQ(nxf::CConnectionClosedException().code, 20005);
    EXPECT_EQ(nxf::CConnectionWriteException().text, "CConnectionWriteException");
    EXPECT_EQ(nxf::CConnectionWriteException().code, 20006);
    // makeException() passes on a code that belongs to none of the classes above, unchanged,
    // together with its text.
    const nxf::CException general = nxf::makeException("server text", 31337);
    EXPECT_EQ(general.text, "server text");
    EXPECT_EQ(general.code, 31337);
}

// The code table of the engine, as peers and scripts see it.
TEST(Exception, CodeTable) {
    struct Row {
        int32_t code;
        int32_t expectedCode;
        const char* text;
        const char* expectedText;
    };
    // A code does not identify one text: 10000 has one for replies and one for dispatch, and 20000
    // is shared by five. Code and text are therefore listed as pairs. The texts are compared
    // letter by letter, spelling included, so changing a constant means changing its row too.
    const Row rows[] = {
        {nxf::kCodeUnknown, 10000, nxf::kTextUnknownReply, "UnkownException"},
        {nxf::kCodeUnknown, 10000, nxf::kTextUnknownDispatch, "CExceptionUnkown"},
        {nxf::kCodeOutOfMemory, 10001, nxf::kTextOutOfMemory, "ExceptionOutOffMemery"},
        {nxf::kCodeNullHandle, 10002, nxf::kTextReplyException, "CException"},
        {nxf::kCodeStdException, 10003, "", ""},
        {nxf::kCodeSerialize, 10008, nxf::kTextCodeSerialize, "ExceptionCodeSerialize"},
        {nxf::kCodeSerialize, 10008, nxf::kTextStringNotUtf8,
         "CSerializeStream::read(std::string& str) str not utf8"},
        {nxf::kCodeLang, 10009, nxf::kTextUtf16ToUtf8, "nxf::CTranscoder::utf16s2utf8s"},
        {nxf::kCodeLang, 10009, nxf::kTextUtf8ToUtf16, "nxf::CTranscoder::utf8s2utf16s"},
        {nxf::kCodeMessageTypeNotFound, 10011, nxf::kTextMessageTypeNotFound,
         "exception mq message type not find"},
        {nxf::kCodeReadOnly, 10012, nxf::kTextReadOnly, "ExceptionCodeReadOnly"},
        {nxf::kCodeUser, 20000, nxf::kTextPushWaitToSend,
         "nxe::CConnectionConnectException push wait to send message error"},
        {nxf::kCodeUser, 20000, nxf::kTextServerSessionNoConnection,
         "nxe::CConnectionConnectException server session not have connection!"},
        {nxf::kCodeUser, 20000, nxf::kTextObjectNotBindSession, "object not bind session exception"},
        {nxf::kCodeUser, 20000, nxf::kTextInsertBackObject, "CRMIUserException insert back object exception"},
        {nxf::kCodeUser, 20000, nxf::kTextScheduleTime, "CRMIUserException schedule time exception"},
        {nxf::kCodeTimeOut, 20003, nxf::kTextTimeOut, "CTimeOutException"},
        {nxf::kCodeConnectionNotConnect, 20004, nxf::kTextConnectionNotConnect,
         "CConnectionNotConnectException"},
        {nxf::kCodeConnectionClosed, 20005, nxf::kTextConnectionClosed, "CConnectionClosedException"},
        {nxf::kCodeConnectionWrite, 20006, nxf::kTextConnectionWrite, "CConnectionWriteException"},
    };
    for (const Row& row : rows) {
        // The expected text is added to the message because several rows share a code and the
        // number would not tell them apart.
        EXPECT_EQ(row.code, row.expectedCode) << row.expectedText;
        EXPECT_STREQ(row.text, row.expectedText);
    }
    // Checked apart from the table because its text is not a constant: it is built from the
    // endpoint name and the identity, here 12.
    EXPECT_EQ(nxf::kCodeObjectNotExist, 20007);
    // Two blanks before "endpoint name:".
    EXPECT_EQ(nxf::objectNotExistText("tcp 127.0.0.1:9000", 12),
              "ExceptionCodeObjectNotExist  endpoint name:tcp 127.0.0.1:9000 identity name:12");
}
