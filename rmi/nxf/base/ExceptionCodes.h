#pragma once

#include <cstdint>
#include <string>

namespace nxf {

// Every exception code of the RMI engine with its fixed texts. Servers' own codes pass
// through replies unchanged, so codes outside this list can reach the scripts.
constexpr int32_t kCodeUnknown = 10000;
constexpr int32_t kCodeOutOfMemory = 10001;
constexpr int32_t kCodeNullHandle = 10002;
constexpr int32_t kCodeStdException = 10003;
constexpr int32_t kCodeSerialize = 10008;
constexpr int32_t kCodeLang = 10009;
constexpr int32_t kCodeMessageTypeNotFound = 10011;
constexpr int32_t kCodeReadOnly = 10012;
constexpr int32_t kCodeUser = 20000;
constexpr int32_t kCodeTimeOut = 20003;
constexpr int32_t kCodeConnectionNotConnect = 20004;
constexpr int32_t kCodeConnectionClosed = 20005;
constexpr int32_t kCodeConnectionWrite = 20006;
constexpr int32_t kCodeObjectNotExist = 20007;

// 10000: a reply with status 3 to 5 starts with this until its body is read.
constexpr const char* kTextUnknownReply = "UnkownException";
// 10000: an incoming call's dispatch raised something unknown.
constexpr const char* kTextUnknownDispatch = "CExceptionUnkown";
constexpr const char* kTextOutOfMemory = "ExceptionOutOffMemery";
// 10002: a reply with status 2 starts with this until its body is read.
constexpr const char* kTextReplyException = "CException";
constexpr const char* kTextCodeSerialize = "ExceptionCodeSerialize";
constexpr const char* kTextStringNotUtf8 = "CSerializeStream::read(std::string& str) str not utf8";
constexpr const char* kTextUtf16ToUtf8 = "nxf::CTranscoder::utf16s2utf8s";
constexpr const char* kTextUtf8ToUtf16 = "nxf::CTranscoder::utf8s2utf16s";
constexpr const char* kTextMessageTypeNotFound = "exception mq message type not find";
constexpr const char* kTextReadOnly = "ExceptionCodeReadOnly";
constexpr const char* kTextPushWaitToSend =
    "nxe::CConnectionConnectException push wait to send message error";
constexpr const char* kTextServerSessionNoConnection =
    "nxe::CConnectionConnectException server session not have connection!";
constexpr const char* kTextObjectNotBindSession = "object not bind session exception";
constexpr const char* kTextInsertBackObject = "CRMIUserException insert back object exception";
constexpr const char* kTextScheduleTime = "CRMIUserException schedule time exception";
constexpr const char* kTextTimeOut = "CTimeOutException";
constexpr const char* kTextConnectionNotConnect = "CConnectionNotConnectException";
constexpr const char* kTextConnectionClosed = "CConnectionClosedException";
constexpr const char* kTextConnectionWrite = "CConnectionWriteException";

// 20007: an incoming call names a method id that has no registered names.
std::string objectNotExistText(const std::string& endpoint, int32_t methodId);

} // namespace nxf
