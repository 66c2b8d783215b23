// The transfer of one request, on the worker thread that runs it.
#include <cstdio>
#include <mutex>

#include "network/CookieFile.h"
#include "network/HttpAsynConnection.h"
#include "network/HttpClient.h"

namespace gx {
namespace network {

namespace {

const size_t kMessageSize = 256;

const char* methodText(HttpRequest::Type type) {
    switch (type) {
    case HttpRequest::Type::GET:
        return "GET";
    case HttpRequest::Type::POST:
        return "POST";
    case HttpRequest::Type::PUT:
        return "PUT";
    case HttpRequest::Type::DELETE:
        return "DELETE";
    default:
        return "";
    }
}

// Reports a request that got no HTTP answer: code -1 cannot be mistaken for a status. The buffer
// must hold kMessageSize bytes; a longer text keeps its first 255 and the terminating zero.
void fail(HttpResponse* response, char* responseMessage, const std::string& text) {
    std::snprintf(responseMessage, kMessageSize, "%s", text.c_str());
    response->setResponseCode(-1);
    response->setSucceed(false);
    response->setErrorBuffer(responseMessage);
}

} // namespace

void HttpClient::processResponse(HttpClient* client, HttpResponse* response, char* responseMessage) {
    if (response == nullptr)
        return;
    HttpRequest* request = response->getHttpRequest();
    if (client == nullptr || request == nullptr) {
        fail(response, responseMessage, "client object is invalid");
        return;
    }

    HttpAsynConnection::Options options;
    options.method = methodText(request->getRequestType());
    options.url = request->getUrl();
    options.headers = request->getHeaders();
    // With no data the body stays empty and the data pointer is not touched.
    if (request->getRequestDataSize() > 0)
        options.body.assign(request->getRequestData(),
                            request->getRequestData() + request->getRequestDataSize());
    options.connectTimeout = client->getTimeoutForConnect();
    options.readTimeout = client->getTimeoutForRead();
    options.sslCaFilename = client->getSSLVerification();
    // The transfer watches the client's own flag, so the client must outlive this call; the
    // worker's thread count keeps it alive.
    options.cancelled = &client->_destroyed;
    {
        // The lock covers only the copying of the records, so a slow transfer does not block
        // setCookieFilename or other workers.
        std::lock_guard<std::mutex> lock(client->_cookieFileMutex);
        if (!client->_cookieFilename.empty() && client->_cookie) {
            options.useCookies = true;
            options.cookies = client->_cookie->getRecords();
        }
    }

    HttpAsynConnection connection;
    if (!connection.startRequest(options)) {
        fail(response, responseMessage, connection.getError());
        return;
    }
    if (options.useCookies) {
        std::lock_guard<std::mutex> lock(client->_cookieFileMutex);
        // Checked again because setCookieFilename may have turned cookies off during the transfer.
        // The records sent go along with the ones that came back, as the stored set may have
        // changed meanwhile.
        if (client->_cookie)
            client->_cookie->applyTransfer(options.cookies, connection.getCookies());
    }

    const long code = connection.getResponseCode();
    // A bad status is still an answer: a 404 ends with code 404, its headers and body filled in
    // and succeed true, so callbacks must look at the code as well.
    if (code < 200 || code > 299)
        std::snprintf(responseMessage, kMessageSize, "%s", "Bad HTTP Response Code");
    const std::string header = connection.getResponseHeader().text(code, connection.getStatusString());
    response->setResponseHeader(std::vector<char>(header.begin(), header.end()));
    response->setResponseData(connection.getResponseData());
    response->setResponseCode(code);
    response->setSucceed(true);
}

} // namespace network
} // namespace gx
