#pragma once

#include "nxf/base/CRefShared.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace nxf {
class CException;
class CSerializeStream;
} // namespace nxf

namespace nxe {

class CContext;
struct SRMICallHeader;

// (interface name, method name) of a method id.
using MethodNames = std::pair<std::string, std::string>;
using MethodNameTable = std::map<uint16_t, MethodNames>;

// The base of every object the engine calls back: reply callbacks, proxies and servants.
class CRMIObject : public virtual nxf::CRefShared {
public:
    // Status of a call to a method the object does not have.
    static constexpr int kNoSuchMethod = 4;

    CRMIObject();
    ~CRMIObject() override;

    // Runs an incoming call; answers the reply status.
    virtual int dispatch(CContext& context, const SRMICallHeader& header, nxf::CSerializeStream& arguments,
                         nxf::CSerializeStream& reply);
    virtual void onResponse(nxf::CSerializeStream& reply);
    virtual void onException(const nxf::CException& exception);
    virtual const MethodNameTable& getMethodNames() const { return _methodNames; }

protected:
    MethodNameTable _methodNames;
};

} // namespace nxe
