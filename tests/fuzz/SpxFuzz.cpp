// SPX animation files: the reader stays inside the data whatever it holds, a loaded set's
// action index names its actions, and every entry of every action can be walked to the clips
// its frame shows through the frame node's layout, with each index from the file checked
// before use.

#include "game/spx/SPX_AnimationData.h"
#include "game/spx/SPX_FrameNode.h"
#include "game/spx/SPX_TileElement.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20)
        return 0;
    SPX_AnimationData set;
    const int result = set.loadData(data, static_cast<int>(size));
    if (result != 0)
        return 0;
    for (const auto& named : set.actionIndexByName) {
        if (named.second < 0 || static_cast<size_t>(named.second) >= set.actions.size() ||
            set.actions[static_cast<size_t>(named.second)].name != named.first)
            std::abort();
    }
    float area = 0;
    for (const SPX_Action& action : set.actions) {
        for (const SPX_FrameEntry& entry : action.entries) {
            if (entry.frameIndex < 0 || static_cast<size_t>(entry.frameIndex) >= set.frames.size())
                continue;
            for (const auto& element : set.frames[static_cast<size_t>(entry.frameIndex)].elements) {
                const auto& tile = static_cast<const SPX_TileElement&>(*element);
                if (tile.tileIndex >= 0 && static_cast<size_t>(tile.tileIndex) < set.tiles.size()) {
                    const int image = set.tiles[static_cast<size_t>(tile.tileIndex)].imageIndex;
                    if (image < 0 || static_cast<size_t>(image) >= set.images.size())
                        std::abort();
                }
                // The frame node's layout, without GL.
                SPX_ElementLayout layout;
                if (!SPX_FrameNode::layoutElement(set, *element, &layout))
                    continue;
                if (layout.clip.size.width < 0 || layout.clip.size.height < 0)
                    std::abort();
                area += layout.clip.size.width * layout.clip.size.height;
            }
        }
    }
    return area < 0 ? 1 : 0;
}
