#pragma once

#include <string>

#include "nxe/connectionevent/CRMIConnectionEvent.h"

// The connection events of one script session, reported to its script handler as
// (session id, event, code, endpoint text, extra): 1 connected, 2 closed (extra: frames
// received on the connection), 3 connect error (code: the transport's error value).
// The default handling runs first, so calls made while connecting leave when the
// connection comes up and fail with 20004 when the connect fails.
class CLuaConnectionEvent : public nxe::CRMIConnectionEvent {
public:
    enum Event { kConnected = 1, kClosed = 2, kConnectError = 3 };

    // Takes over the handler id.
    CLuaConnectionEvent(int handler, int sessionId, const std::string& endpoint);
    ~CLuaConnectionEvent() override;

    void onConnected(const nxf::CHandle<nxe::CRMIConnection>& connection,
                     const nxf::CHandle<nxe::CSession>& session) override;
    // Forgets the session in the script session manager, then reports.
    void onClose(const nxf::CHandle<nxe::CRMIConnection>& connection) override;
    // The session stays known: the script may connect it again.
    void onConnectError(const std::string& endpoint, const nxf::CHandle<nxe::CSession>& session,
                        int error) override;

    // Fails the session's waiting calls with 20005 and reports the close now, and nothing
    // after it: the end of the connection that the transport reports later is no second close.
    void abandon(const nxf::CHandle<nxe::CRMIConnection>& connection,
                 const nxf::CHandle<nxe::CSession>& session);

    // Takes over the handler id; the previous one is released.
    void setHandler(int handler);
    // Gives the handler id up to the caller, leaving none.
    int takeHandler();
    int getHandler() const { return _handler; }
    int getSessionId() const { return _sessionId; }
    const std::string& getEndpoint() const { return _endpoint; }

private:
    void report(int event, int code, int extra);

    int _handler;
    int _sessionId;
    std::string _endpoint;
    bool _silenced = false;
};
