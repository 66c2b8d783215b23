#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/base/CLightLock.h"

#include <cstdint>
#include <unordered_map>

namespace nxf {
class CDateTime;
}

namespace nxe {

class CSession;

// The live client sessions by script session id; their connections are flushed every poll.
class CChannelManager {
public:
    // Never freed: sessions may still reach it while the process ends.
    static CChannelManager* instance();

    CChannelManager();
    CChannelManager(const CChannelManager&) = delete;
    CChannelManager& operator=(const CChannelManager&) = delete;

    // Enters the session under its script session id, replacing what was there.
    void add(const nxf::CHandle<CSession>& session);
    nxf::CHandle<CSession> find(int32_t id);
    void remove(int32_t id);
    // Each connection writes its pending group when its last write was before `time`.
    void update(const nxf::CDateTime& time);

private:
    nxf::CLightLock _lock;
    std::unordered_map<int32_t, nxf::CHandle<CSession>> _sessions;
};

} // namespace nxe
