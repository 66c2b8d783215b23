/*
 * Runs HTTP transfers for one script object and keeps the latest answer in its fields. open stores
 * method and URL and clears what earlier use left, send packs the current settings into a new
 * request, and the callback of that request leads to onResponse, which stores status, headers and
 * body and then calls the script handler. Several sends may be under way and share these fields,
 * so the status and body of a later answer replace those of an earlier one. A count of aborts,
 * captured by each send, decides whether its answer is still wanted.
 */
#include "scripting/LuaMinXmlHttpRequest.h"

#include <vector>

#include "base/RefPtr.h"
#include "base/ScriptEngineProtocol.h"
#include "network/HttpClient.h"
#include "network/HttpResponse.h"
#include "scripting/LuaEngine.h"
#include "scripting/ScriptHandlerMgr.h"

namespace gx {

namespace {

using network::HttpRequest;

// Matches all-lower or all-upper case spellings only: "Post" gives UNKNOWN. Such a request is
// still sent, but send then leaves its body out.
HttpRequest::Type requestTypeOf(const std::string& method) {
    if (method == "post" || method == "POST")
        return HttpRequest::Type::POST;
    if (method == "get" || method == "GET")
        return HttpRequest::Type::GET;
    if (method == "put" || method == "PUT")
        return HttpRequest::Type::PUT;
    if (method == "delete" || method == "DELETE")
        return HttpRequest::Type::DELETE;
    return HttpRequest::Type::UNKNOWN;
}

} // namespace

LuaMinXmlHttpRequest::~LuaMinXmlHttpRequest() {
    // A new object at this address must not inherit the handler.
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this);
}

void LuaMinXmlHttpRequest::open(const std::string& method, const std::string& url, bool async) {
    _url = url;
    _method = method;
    _isAsync = async;
    // The URL must be longer than the ending itself, and the case must match: "a.json" has 6
    // characters and is compared from index 1. For other URLs the response type stays as it was,
    // so a type chosen before open is kept.
    if (url.size() > 5 && url.compare(url.size() - 5, 5, ".json") == 0)
        _responseType = static_cast<int>(ResponseType::JSON);
    _data.clear();
    _responseHeaders.clear();
    _requestHeaders.clear();
    _errorFlag = false;
    _readyState = 1;
    _isAborted = false;
}

void LuaMinXmlHttpRequest::send(const std::string* body) {
    _responseHeaders.clear();
    _errorFlag = false;

    // A request of its own per send: a transfer still running keeps what it was given.
    RefPtr<HttpRequest> request = RefPtr<HttpRequest>::adopt(new HttpRequest());
    const HttpRequest::Type type = requestTypeOf(_method);
    request->setRequestType(type);
    request->setUrl(_url);
    if (body != nullptr && !body->empty() &&
        (type == HttpRequest::Type::POST || type == HttpRequest::Type::PUT))
        request->setRequestData(body->data(), body->size());
    // The lines come out sorted by name, not in the order the script set them, since the headers
    // are kept in a map.
    std::vector<std::string> lines;
    for (const auto& header : _requestHeaders)
        lines.push_back(header.first + ": " + header.second);
    request->setHeaders(lines);

    // The callback holds this object until the request is released on the main thread,
    // whether or not the answer reaches it.
    RefPtr<LuaMinXmlHttpRequest> self(this);
    // The value is copied now and compared when the answer comes in. A send at count 0, then abort
    // (count 1) and a new open leave 0 against 1, and the old answer is dropped.
    const std::uint64_t generation = _abortGeneration;
    request->setResponseCallback([self, generation](network::HttpClient*, network::HttpResponse* response) {
        self->onResponse(response, generation);
    });
    network::HttpClient::getInstance()->sendImmediate(request.get());
}

void LuaMinXmlHttpRequest::abort() {
    _isAborted = true;
    ++_abortGeneration;
    _readyState = 0;
}

// Setting "Accept" to "a" and then to "b" sends "Accept: a,b". Names are compared with their case,
// so "accept" would be a header of its own.
void LuaMinXmlHttpRequest::setRequestHeader(const std::string& name, const std::string& value) {
    auto found = _requestHeaders.find(name);
    if (found == _requestHeaders.end())
        _requestHeaders[name] = value;
    else
        found->second += "," + value;
}

std::string LuaMinXmlHttpRequest::getAllResponseHeaders() const {
    std::string text;
    for (const auto& header : _responseHeaders)
        text += header.first + ": " + header.second + "\n";
    return text;
}

// The pointer leads into the header map, which open and send clear, so the caller has to copy the
// text before either runs.
const std::string* LuaMinXmlHttpRequest::getResponseHeader(const std::string& name) const {
    auto found = _responseHeaders.find(name);
    return found == _responseHeaders.end() ? nullptr : &found->second;
}

void LuaMinXmlHttpRequest::onResponse(network::HttpResponse* response, std::uint64_t abortGeneration) {
    // The flag also drops the answer to a send made after abort without a new open, where the
    // counts are equal.
    if (_isAborted || abortGeneration != _abortGeneration)
        return;
    if (!response->isSucceed()) {
        _errorFlag = true;
        _status = 0;
        _statusText.clear();
    } else {
        const std::vector<char>& header = *response->getResponseHeader();
        std::string::size_type begin = 0;
        const std::string text(header.begin(), header.end());
        // Cuts the header block at line feeds; a last line without one runs to the end. "A: 1\nB:
        // 2" gives the ranges 0 to 4 and 5 to 9, then begin is 10 and the loop ends.
        while (begin < text.size()) {
            std::string::size_type end = text.find('\n', begin);
            if (end == std::string::npos)
                end = text.size();
            parseResponseHeaderLine(text.substr(begin, end - begin));
            begin = end + 1;
        }
        _readyState = 4;
        _status = static_cast<int>(response->getResponseCode());
        _data.assign(response->getResponseData()->begin(), response->getResponseData()->end());
    }
    // Looked up after the fields are stored, so the handler reads the new answer. A failed
    // transfer reaches it too and is told apart by the error flag; 0 means that no handler is set.
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(
        this, ScriptHandlerMgr::HandlerType::XMLHTTPREQUEST_READY_STATE);
    if (handler != 0 && LuaEngine::hasInstance()) {
        CommonScriptData data(handler, "");
        ScriptEvent event(kCommonEvent, &data);
        LuaEngine::getInstance()->sendEvent(event);
    }
}

void LuaMinXmlHttpRequest::parseResponseHeaderLine(const std::string& line) {
    const std::string::size_type colon = line.find(':');
    if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value.back() == '\n')
            value.pop_back();
        // Only the first colon splits, so later ones stay in the value. A name that comes twice
        // keeps its last value.
        _responseHeaders[line.substr(0, colon)] = value;
        return;
    }
    // The status line: the text after the protocol word is the code and its reason.
    std::string::size_type begin = 0;
    // Walks the words up to the one containing "HTTP": in "HTTP/1.1 200 OK" that word ends at 8,
    // and the status text becomes "200 OK". A line without such a word changes nothing.
    while (begin < line.size()) {
        std::string::size_type end = line.find(' ', begin);
        if (end == std::string::npos)
            end = line.size();
        if (line.substr(begin, end - begin).find("HTTP") != std::string::npos) {
            if (end < line.size())
                _statusText = line.substr(end + 1);
            return;
        }
        begin = end + 1;
    }
}

} // namespace gx
