#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace gx {
namespace network {

class HttpClient;
class HttpResponse;

typedef void (Ref::*SEL_HttpResponse)(HttpClient* client, HttpResponse* response);

// One HTTP request as the caller fills it. While the client runs it on a worker thread
// the worker reads its URL, type, data and headers: the caller must not change a request
// that is in flight.
class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE, UNKNOWN };

    typedef std::function<void(HttpClient*, HttpResponse*)> ResponseCallback;

    HttpRequest() = default;
    ~HttpRequest() override;

    void setRequestType(Type type) { _requestType = type; }
    Type getRequestType() const { return _requestType; }

    void setUrl(const std::string& url) { _url = url; }
    const char* getUrl() const { return _url.c_str(); }

    // Copies the bytes; sent as the body with POST and PUT only.
    void setRequestData(const char* buffer, size_t length);
    char* getRequestData() { return _requestData.empty() ? nullptr : _requestData.data(); }
    size_t getRequestDataSize() const { return _requestData.size(); }

    void setTag(const std::string& tag) { _tag = tag; }
    const char* getTag() const { return _tag.c_str(); }

    // The target is retained while set; used only when no callback function is set.
    void setResponseCallback(Ref* target, SEL_HttpResponse selector);
    void setResponseCallback(const ResponseCallback& callback) { _callback = callback; }
    Ref* getTarget() const { return _target; }
    SEL_HttpResponse getSelector() const { return _selector; }
    const ResponseCallback& getCallback() const { return _callback; }

    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }

    // Each entry is one header line: the name, ": " and the value.
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

private:
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    Type _requestType = Type::UNKNOWN;
    std::string _url;
    std::vector<char> _requestData;
    std::string _tag;
    Ref* _target = nullptr;
    SEL_HttpResponse _selector = nullptr;
    ResponseCallback _callback;
    void* _userData = nullptr;
    std::vector<std::string> _headers;
};

} // namespace network
} // namespace gx
