#pragma once

#include <cstdint>
#include <memory>

#include "base/Ref.h"
#include "game/astar/AStarCellData.h"
#include "game/astar/Link.h"

// One cell of a grid with the search's fields. Search fields are never cleared between
// searches: searchId tells a stale node from one the running search reached.
class AStarNode : public gx::Ref {
public:
    AStarNode();
    ~AStarNode() override;

    // Back to the pooled state.
    void reset();
    void releaseLinks() { linkCount = 0; }
    const astar::Link* linksBegin() const { return links; }
    const astar::Link* linksEnd() const { return links + linkCount; }
    bool hasPassTarget() const { return passTargetX >= 0.0f && passTargetY >= 0.0f; }

    int16_t x = 0;
    int16_t y = 0;
    float g = 0.0f;
    float h = 0.0f;
    float f = 0.0f;
    int32_t searchId = 1;
    AStarNode* parent = nullptr;
    bool linksBuilt = false;
    int32_t linksType = 0;
    std::unique_ptr<AStarCellData> cellData;
    bool blocked = false;
    float passTargetX = -1.0f;
    float passTargetY = -1.0f;
    // At most the eight neighbours and one pass link.
    static constexpr int kMaxLinks = 9;
    astar::Link links[kMaxLinks];
    uint8_t linkCount = 0;
};
