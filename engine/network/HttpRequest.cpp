/*
 * Copies the body bytes and holds one reference on the callback target.
 */
#include "network/HttpRequest.h"

namespace gx {
namespace network {

HttpRequest::~HttpRequest() {
    if (_target)
        _target->release();
}

void HttpRequest::setRequestData(const char* buffer, size_t length) {
    if (buffer == nullptr)
        length = 0;
    _requestData.assign(buffer, buffer + length);
}

void HttpRequest::setResponseCallback(Ref* target, SEL_HttpResponse selector) {
    // Retaining first keeps the object alive when the new target is the one already held.
    if (target)
        target->retain();
    if (_target)
        _target->release();
    _target = target;
    _selector = selector;
}

} // namespace network
} // namespace gx
