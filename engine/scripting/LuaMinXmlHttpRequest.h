#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "base/Ref.h"
#include "network/HttpRequest.h"

struct lua_State;

namespace gx {

namespace network {
class HttpClient;
class HttpResponse;
} // namespace network

// The object behind the script class "gx.XMLHttpRequest": open, set headers, send, and one
// call of the handler of type 30 on the main thread when the answer is in. Every send is a
// request of its own on a thread of its own (the HTTP client's immediate requests); a send
// holds a reference to this object until its answer has been handled.
//
// Ready states: 0 unsent (and after abort), 1 opened, 4 done (an HTTP answer of any status).
// A transfer failure sets the error flag and status 0 and leaves the ready state.
class LuaMinXmlHttpRequest : public Ref {
public:
    // What "response" gives: an array of byte values, JSON text, or the body text.
    enum class ResponseType : int { STRING = 0, ARRAY_BUFFER = 1, BLOB = 2, DOCUMENT = 3, JSON = 4 };

    LuaMinXmlHttpRequest() = default;
    ~LuaMinXmlHttpRequest() override;

    // Starts afresh: no body, no headers of either side. A URL ending ".json" asks for JSON.
    void open(const std::string& method, const std::string& url, bool async = true);
    // The body goes only with POST and PUT.
    void send(const std::string* body);
    // The answer of every send made so far is dropped.
    void abort();
    // A name set again gets the new value after a comma.
    void setRequestHeader(const std::string& name, const std::string& value);

    std::string getAllResponseHeaders() const;
    // Null when the answer had no header of exactly that name.
    const std::string* getResponseHeader(const std::string& name) const;

    int getResponseType() const { return _responseType; }
    void setResponseType(int type) { _responseType = type; }
    bool getWithCredentials() const { return _withCredentials; }
    void setWithCredentials(bool value) { _withCredentials = value; }
    // Kept for scripts only: transfers run with the HTTP client's own time-outs.
    unsigned int getTimeout() const { return _timeout; }
    void setTimeout(unsigned int value) { _timeout = value; }
    int getReadyState() const { return _readyState; }
    int getStatus() const { return _status; }
    const std::string& getStatusText() const { return _statusText; }
    const std::string& getData() const { return _data; }
    bool hasError() const { return _errorFlag; }

    // Registers the class into the module "gx" of the script state; 1.
    static int registerXMLHttpRequest(lua_State* L);

private:
    LuaMinXmlHttpRequest(const LuaMinXmlHttpRequest&) = delete;
    LuaMinXmlHttpRequest& operator=(const LuaMinXmlHttpRequest&) = delete;

    void onResponse(network::HttpResponse* response, std::uint64_t abortGeneration);
    void parseResponseHeaderLine(const std::string& line);

    std::string _url;
    std::string _method;
    std::string _data;
    int _readyState = 0;
    int _status = 0;
    std::string _statusText;
    int _responseType = 0;
    unsigned int _timeout = 0;
    bool _isAsync = true;
    bool _withCredentials = true;
    std::map<std::string, std::string> _responseHeaders;
    std::map<std::string, std::string> _requestHeaders;
    bool _errorFlag = false;
    bool _isAborted = false;
    // Counts aborts, so that an answer to a send made before an abort stays dropped after
    // a new open.
    std::uint64_t _abortGeneration = 0;
};

} // namespace gx
