// Skin flow files: the parse into layers, at a few texture-unit counts. Read layers keep
// their paths below their folders; a refused file leaves no layers.

#include "game/skin/SkinFlowLayer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int units : {2, 8, 16}) {
        std::vector<SkinFlowLayer> layers;
        const bool read = SkinFlowLayer::readList(text, "Model/hero/flow.json", "EffectSystem/Texture/",
                                                  SkinFlowLayer::layerLimit(units), layers);
        if (!read && !layers.empty())
            std::abort();
        for (const SkinFlowLayer& layer : layers) {
            for (const std::string* path : {&layer.texturePath, &layer.maskPath}) {
                if (path->find("/../") != std::string::npos ||
                    (path->size() >= 3 && path->compare(path->size() - 3, 3, "/..") == 0))
                    std::abort();
                if (path->find('\\') != std::string::npos || path->find('\0') != std::string::npos)
                    std::abort();
            }
            if (layer.colour.a != 0.0f)
                std::abort();
        }
    }
    return 0;
}
