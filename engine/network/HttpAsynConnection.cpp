/*
 * Copies the caller's options into a host request, blocks until the transfer returns, and unpacks
 * its result into the fields the getters read. Each start wipes the previous outcome first, so
 * nothing of an earlier request shows through. The return value tells whether a server answered: a
 * 404 still returns true.
 */
#include "network/HttpAsynConnection.h"

#include "host/net/HttpTransfer.h"

namespace gx {
namespace network {

bool HttpAsynConnection::startRequest(const Options& options) {
    _responseCode = 0;
    _statusString.clear();
    _responseHeader = HttpResponseHeaders();
    _responseData.clear();
    _error.clear();
    _cookies.clear();

    host::HttpTransfer::Request request;
    request.method = options.method;
    request.url = options.url;
    request.headers = options.headers;
    request.body.assign(options.body.begin(), options.body.end());
    request.connectTimeout = options.connectTimeout;
    request.readTimeout = options.readTimeout;
    request.caFile = options.sslCaFilename;
    request.useCookies = options.useCookies;
    request.cancelled = options.cancelled;
    for (const CookieRecord& cookie : options.cookies)
        request.cookieLines.push_back(cookie.toLine());

    const host::HttpTransfer::Result result = host::HttpTransfer::run(request);
    for (const std::string& line : result.headerLines)
        _responseHeader.addLine(line.data(), line.size());
    // Without an answer the code stays 0 and the body empty, as reset above.
    if (!result.answered) {
        _error = result.error;
        return false;
    }
    _responseCode = result.status;
    _responseData.assign(result.body.begin(), result.body.end());
    // Must follow the addLine loop, which supplies the reason phrase.
    _statusString = HttpResponseHeaders::statusText(_responseCode, _responseHeader.getReasonPhrase());
    for (const std::string& line : result.cookieLines) {
        CookieRecord record;
        if (CookieRecord::fromLine(line, &record))
            _cookies.push_back(record);
    }
    return true;
}

} // namespace network
} // namespace gx
