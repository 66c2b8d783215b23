#pragma once

#include "nxe/rmiobject/CRMIObject.h"

// The outcome of one script call: the reply handler reads the reply through the shared
// script stream; the exception handler gets (code, message). Both handler ids belong to
// the call and are released with it.
class NXELuaRmiFunction : public nxe::CRMIObject {
public:
    NXELuaRmiFunction(int replyHandler, int exceptionHandler);
    ~NXELuaRmiFunction() override;

    void onResponse(nxf::CSerializeStream& reply) override;
    void onException(const nxf::CException& exception) override;

    int getReplyHandler() const { return _replyHandler; }
    int getExceptionHandler() const { return _exceptionHandler; }

private:
    int _replyHandler;
    int _exceptionHandler;
};
