/*
 * Turns script calls into single HTTP requests and an answer into one table for a script handler.
 * The request calls differ in the flags they pass to sendRequest, which builds a client object and
 * a request, ties them together through the response callback and hands the request to the engine.
 * The answer enters onHttpResponse, which settles _status, parts text from file content, writes
 * the file and ends in callReplyHandler. The callback owns the client, so the returned pointer is
 * a loan: a caller that keeps it longer must take a reference of its own.
 */
#include "game/services/TamHttpClient.h"

#include "base/FrameHold.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "io/FileUtils.h"
#include "network/Downloader.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "scripting/LuaEngine.h"
#include "scripting/ScriptValue.h"
#include "game/Vostel.h"
#include "game/services/DataFolders.h"
#include "game/services/HttpReply.h"

#include <algorithm>
#include <string>
#include <vector>

TamHttpClient::TamHttpClient() = default;

// The client owns its script handlers, so they stay callable as long as it lives and are given
// back here. A client can outlast the script engine, and then there is nothing left to give them
// back to. An id of 0 stands for no handler.
TamHttpClient::~TamHttpClient() {
    if (!gx::LuaEngine::hasInstance())
        return;
    gx::LuaEngine* engine = gx::LuaEngine::getInstance();
    if (_replyHandler != 0)
        engine->removeScriptHandler(_replyHandler);
    if (_progressHandler != 0)
        engine->removeScriptHandler(_progressHandler);
}

std::string TamHttpClient::getTaskId() const {
    return _task ? _task->identifier : std::string();
}

TamHttpClient* TamHttpClient::post(const std::string& url, const std::string& body, int replyHandler,
                                   bool inflate, int connectTimeout, int readTimeout, bool immediate) {
    return sendRequest(static_cast<int>(gx::network::HttpRequest::Type::POST), url, body, replyHandler,
                       inflate, false, connectTimeout, readTimeout, immediate, std::string());
}

TamHttpClient* TamHttpClient::get(const std::string& url, int replyHandler, bool inflate, int connectTimeout,
                                  int readTimeout, bool immediate) {
    return sendRequest(static_cast<int>(gx::network::HttpRequest::Type::GET), url, std::string(),
                       replyHandler, inflate, false, connectTimeout, readTimeout, immediate, std::string());
}

// Both refusals come before a client exists and before the disk is touched, so replyHandler is
// neither called nor removed when null is returned.
TamHttpClient* TamHttpClient::getToFolder(int replyHandler, int, const std::string& url,
                                          const std::string& fileName, const std::string& folder,
                                          int connectTimeout, int readTimeout) {
    if (url.empty() || fileName.empty())
        return nullptr;
    const std::string target = (folder.empty() ? Vostel::getInstance()->getUpdatePath() : folder);
    if (!DataFolders::isSafeTarget(target, fileName))
        return nullptr;
    gx::FileUtils* files = gx::FileUtils::getInstance();
    if (!files->isFileExist(target))
        files->createDirectory(target);
    // Folder and name are joined as they stand, without a separator: "a/dl/" and "spx/hero.spx"
    // give "a/dl/spx/hero.spx". The last slash is then at index 8, and the first 9 characters,
    // "a/dl/spx/", are the folder to create.
    const std::string targetPath = target + fileName;
    // A name may hold subfolders ("spx/hero.spx").
    const size_t slash = targetPath.rfind('/');
    if (slash != std::string::npos && !files->isDirectoryExist(targetPath.substr(0, slash + 1)))
        files->createDirectory(targetPath.substr(0, slash + 1));
    // Each call starts an empty file.
    files->removeFile(targetPath);
    // The file part is appended when the answer comes, which is why an older file had to be
    // removed above. Inflate is off, so the text part is handed on as plain text.
    return sendRequest(static_cast<int>(gx::network::HttpRequest::Type::GET), url, std::string(),
                       replyHandler, false, true, connectTimeout, readTimeout, false, targetPath);
}

TamHttpClient* TamHttpClient::postFile(int replyHandler, int, const std::string& url,
                                       const std::string& filePath, bool inflate, int connectTimeout,
                                       int readTimeout) {
    if (url.empty())
        return nullptr;
    // An unreadable file does not stop the request: null data becomes an empty body and the post
    // still goes out. The explicit length keeps zero bytes of a binary file in the string.
    const gx::Data data = gx::FileUtils::getInstance()->getDataFromFile(filePath);
    const std::string body = data.isNull() ? std::string()
                                           : std::string(reinterpret_cast<const char*>(data.getBytes()),
                                                         static_cast<size_t>(data.getSize()));
    return sendRequest(static_cast<int>(gx::network::HttpRequest::Type::POST), url, body, replyHandler,
                       inflate, true, connectTimeout, readTimeout, false, std::string());
}

// The request type travels as an int because the class header does not declare the HttpRequest
// enum; it is cast back below.
TamHttpClient* TamHttpClient::sendRequest(int type, const std::string& url, const std::string& body,
                                          int replyHandler, bool inflate, bool saveToFile, int connectTimeout,
                                          int readTimeout, bool immediate, const std::string& targetPath) {
    auto* client = new TamHttpClient();
    client->_replyHandler = replyHandler;
    client->_inflateOrUnzip = inflate;
    client->_saveToFile = saveToFile;
    client->_targetPath = targetPath;

    auto* request = new gx::network::HttpRequest();
    request->setUrl(url);
    request->setRequestType(static_cast<gx::network::HttpRequest::Type>(type));
    // With an empty body the request gets no data at all, which is the case for each get.
    if (!body.empty())
        request->setRequestData(body.data(), body.size());
    // The request holds the client's one reference: when the engine's client is destroyed
    // before the answer, the request goes on the main thread and takes the client along.
    request->setResponseCallback([holder = gx::RefPtr<TamHttpClient>::adopt(client)](
                                     gx::network::HttpClient*, gx::network::HttpResponse* response) {
        holder->onHttpResponse(response);
    });

    gx::network::HttpClient* http = gx::network::HttpClient::getInstance();
    http->setTimeoutForConnect(connectTimeout);
    http->setTimeoutForRead(readTimeout);
    if (immediate)
        http->sendImmediate(request);
    else
        http->send(request);
    // Gives up the reference from new once the engine has the request. From here on the client
    // lives through the request's callback.
    request->release();
    return client;
}

// Runs once per answer. A null response ends without a report; any other one reaches
// callReplyHandler, even when the code is refused or the file cannot be written.
void TamHttpClient::onHttpResponse(gx::network::HttpResponse* response) {
    // Lives to the end of this frame, after the request lets it go.
    gx::FrameHold::keep(this);
    if (response == nullptr)
        return;
    const std::vector<char>& body = *response->getResponseData();
    // The table carries an int, so a larger size is capped: a body of 3,000,000,000 bytes counts
    // as 2,147,483,647.
    int total = static_cast<int>(std::min<size_t>(body.size(), 0x7fffffff));
    const long code = static_cast<long>(response->getResponseCode());
    std::string data;
    bool hasData = false;
    if (_status == 0) {
        // The body behind a refused code is neither parsed nor written, so an error page cannot
        // end up in the target file.
        if (!HttpReply::isAcceptedCode(code)) {
            _status = HttpReply::kRefusedCode;
        } else if (_saveToFile) {
            std::vector<char> textPart;
            std::vector<char> filePart;
            if (HttpReply::split(body, textPart, filePart)) {
                // A failed write is kept in _status, yet the text part is still read and
                // delivered, so the script can get both the error and the text.
                const int written = HttpReply::appendToFile(_targetPath, filePart, total);
                if (written != HttpReply::kOk) {
                    _status = written;
                    gx::log("TamHttpClient: cannot write %s", _targetPath.c_str());
                }
            }
            data = HttpReply::text(textPart, _inflateOrUnzip, _status);
            hasData = true;
        } else {
            data = HttpReply::text(body, _inflateOrUnzip, _status);
            hasData = true;
        }
    }
    // A null pointer means that no text was read, as opposed to text that is empty.
    callReplyHandler(static_cast<int>(code), total, hasData ? &data : nullptr);
}

// Reports the outcome to the script: "status" is the HTTP code, "dlstatus" the client's own
// result. Without a handler or an engine the outcome is dropped.
void TamHttpClient::callReplyHandler(int httpStatus, int total, const std::string* data) {
    if (_replyHandler == 0 || !gx::LuaEngine::hasInstance())
        return;
    gx::ScriptValueDict table;
    table.emplace("status", gx::ScriptValue(httpStatus));
    table.emplace("dlstatus", gx::ScriptValue(_status));
    table.emplace("dltotal", gx::ScriptValue(total));
    table.emplace("dlmsg", gx::ScriptValue(_message));
    table.emplace("dlspeed", gx::ScriptValue(_speed));
    // The key is left out rather than set to empty text, so a script can tell a refused answer
    // from an empty one by the missing "data".
    if (data != nullptr && _status != HttpReply::kRefusedCode)
        table.emplace("data", gx::ScriptValue(*data));
    gx::LuaStack* stack = gx::LuaEngine::getInstance()->getLuaStack();
    stack->pushLuaValueDict(table);
    // The 1 matches the single table pushed just before as the handler's argument.
    stack->executeFunctionByHandler(_replyHandler, 1);
}
