#pragma once

#include "nxe/keepactive/IKeepActive.h"

namespace Engine {
namespace RMI {

// The servant: a keep-alive only proves the peer is there.
class IKeepActiveImpl : public IKeepActive {
public:
    void keepActive() override {}
};

} // namespace RMI
} // namespace Engine
