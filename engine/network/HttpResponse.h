#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "network/HttpRequest.h"

namespace gx {
namespace network {

// The answer to one HttpRequest. Made and released on the main thread; a worker
// fills it while the transfer runs and hands it back through the main-thread queue.
class HttpResponse : public Ref {
public:
    // Retains the request until the response is destroyed.
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return _request; }
    // True when the transfer ran to an HTTP answer, whatever its status code.
    bool isSucceed() const { return _succeed; }
    std::vector<char>* getResponseData() { return &_responseData; }
    // The status line and one "Name: value" line per header, joined by line feeds.
    std::vector<char>* getResponseHeader() { return &_responseHeader; }
    // -1 when the transfer failed.
    int64_t getResponseCode() const { return _responseCode; }
    // Why the transfer failed; empty on success.
    const char* getErrorBuffer() const { return _errorBuffer.c_str(); }
    const char* getResponseDataString() const { return _responseDataString.c_str(); }

    void setSucceed(bool succeed) { _succeed = succeed; }
    void setResponseData(const std::vector<char>& data) { _responseData = data; }
    void setResponseHeader(const std::vector<char>& header) { _responseHeader = header; }
    void setResponseCode(int64_t code) { _responseCode = code; }
    void setErrorBuffer(const char* text) { _errorBuffer = text ? text : ""; }

private:
    HttpResponse(const HttpResponse&) = delete;
    HttpResponse& operator=(const HttpResponse&) = delete;

    HttpRequest* _request;
    bool _succeed = false;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    int64_t _responseCode = 0;
    std::string _errorBuffer;
    std::string _responseDataString;
};

} // namespace network
} // namespace gx
