/*
 * Turns the text of a flow file into a list of SkinFlowLayer records. readList parses the JSON
 * array, sizes the list to it and hands elements up to the limit to readFlowLayer, which takes
 * texts and numbers through two small readers that tell a missing key from a wrong one. A missing
 * key gives a default, while a wrong type or a path that leaves its folder refuses the whole file.
 * The result is built in a local list and moved to the caller at the end, so a refused file leaves
 * nothing half read.
 */
#include "game/skin/SkinFlowLayer.h"

#include "base/Log.h"
#include "game/skin/SkinPath.h"
#include "io/JsonNesting.h"
#include "io/PathNames.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// A file path below its folder: no parent steps, no absolute or backslashed path, no NUL.
bool isPathBelowFolder(const std::string& path) {
    // An empty path passes: it means the layer names no such file.
    if (path.empty())
        return true;
    if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
        return false;
    return gx::PathNames::staysInside(path);
}

// False only for a value that is not a number; a missing key succeeds with the fallback. A value
// of 1e39 becomes about 3.4e38.
bool readFlowNumber(const rapidjson::Value& layer, const char* key, float fallback, float& out) {
    auto found = layer.FindMember(key);
    if (found == layer.MemberEnd()) {
        out = fallback;
        return true;
    }
    if (!found->value.IsNumber())
        return false;
    // Beyond float's range the cast is undefined: such numbers are held at its ends.
    const double value = found->value.GetDouble();
    const double limit = std::numeric_limits<float>::max();
    out = static_cast<float>(std::max(-limit, std::min(limit, value)));
    return true;
}

// A missing key leaves out as the caller set it and still succeeds.
bool readFlowText(const rapidjson::Value& layer, const char* key, std::string& out) {
    auto found = layer.FindMember(key);
    if (found == layer.MemberEnd())
        return true;
    if (!found->value.IsString())
        return false;
    // Assigned by length, so a NUL inside the JSON string is kept and the path check can refuse
    // it.
    out.assign(found->value.GetString(), found->value.GetStringLength());
    return isPathBelowFolder(out);
}

bool readFlowLayer(const rapidjson::Value& element, const std::string& maskFolder,
                   const std::string& flowResourcePath, SkinFlowLayer& layer) {
    if (!element.IsObject())
        return false;
    std::string texture;
    std::string mask;
    float bright = 1.0f;
    float alpha = 1.0f;
    // The numbers go straight into the layer, so a refusal further on leaves it partly filled;
    // readList then drops the whole list.
    if (!readFlowText(element, "texture", texture) || !readFlowText(element, "mask", mask) ||
        !readFlowNumber(element, "bright", 1.0f, bright) || !readFlowNumber(element, "alpha", 1.0f, alpha) ||
        !readFlowNumber(element, "uSpeed", 0.0f, layer.uSpeed) ||
        !readFlowNumber(element, "vSpeed", 0.0f, layer.vSpeed) ||
        !readFlowNumber(element, "uvScaleX", 1.0f, layer.uvScaleX) ||
        !readFlowNumber(element, "uvScaleY", 1.0f, layer.uvScaleY) ||
        !readFlowNumber(element, "uvRotate", 0.0f, layer.uvRotate) ||
        !readFlowNumber(element, "uvOffsetX", 0.0f, layer.uvOffsetX) ||
        !readFlowNumber(element, "uvOffsetY", 0.0f, layer.uvOffsetY))
        return false;
    auto light = element.FindMember("light");
    if (light != element.MemberEnd()) {
        if (!light->value.IsBool())
            return false;
        layer.light = light->value.GetBool();
    }
    // Brightness and alpha are folded into the three colour channels; 2 and 0.5 give 1, and the
    // fourth channel stays 0.
    const float k = bright * alpha;
    layer.colour = gx::Color4F(k, k, k, 0.0f);
    auto colour = element.FindMember("color");
    if (colour != element.MemberEnd()) {
        // Only whole numbers are taken; 1.0 is refused.
        if (!colour->value.IsInt64() && !colour->value.IsUint64())
            return false;
        // The low 24 bits are read as RRGGBB and anything above them is ignored. With k at 1,
        // 16744448 (0xFF8000) gives red 1, green 128 / 255 or about 0.5, and blue 0.
        const auto bits = static_cast<std::uint32_t>(
            colour->value.IsInt64() ? colour->value.GetInt64()
                                    : static_cast<std::int64_t>(colour->value.GetUint64()));
        layer.colour.r *= static_cast<float>((bits >> 16) & 0xFF) / 255.0f;
        layer.colour.g *= static_cast<float>((bits >> 8) & 0xFF) / 255.0f;
        layer.colour.b *= static_cast<float>(bits & 0xFF) / 255.0f;
    }
    // A layer without a texture has none: the file layer is not asked about the bare folder.
    if (!texture.empty())
        layer.texturePath = joinSkinPath(flowResourcePath, texture);
    if (!mask.empty())
        layer.maskPath = joinSkinPath(maskFolder, mask);
    layer.ready = false;
    return true;
}

} // namespace

int SkinFlowLayer::layerLimit(int textureUnits) {
    // Two units are set aside and each layer takes two: 8 units allow 3 layers, 5 allow 1 and 3
    // allow none.
    return textureUnits < 4 ? 0 : (textureUnits - 2) / 2;
}

bool SkinFlowLayer::readList(const std::string& text, const std::string& flowName,
                             const std::string& flowResourcePath, int limit,
                             std::vector<SkinFlowLayer>& out) {
    out.clear();
    rapidjson::Document document;
    if (!gx::parseNestedJson(document, text.data(), text.size(), "skin flow") || !document.IsArray()) {
        gx::log("skin flow: \"%s\" is not an array of layers", flowName.c_str());
        return false;
    }
    std::string maskFolder;
    splitSkinPath(flowName, &maskFolder, nullptr);
    std::vector<SkinFlowLayer> layers(document.Size());
    // A negative limit is turned to 0 first, since as an unsigned size it would become huge.
    // Elements past the limit are not checked at all.
    const rapidjson::SizeType readCount =
        limit < 0 ? 0 : std::min<rapidjson::SizeType>(document.Size(), limit);
    for (rapidjson::SizeType i = 0; i < readCount; ++i) {
        if (!readFlowLayer(document[i], maskFolder, flowResourcePath, layers[i])) {
            gx::log("skin flow: layer %u of \"%s\" is refused", static_cast<unsigned>(i), flowName.c_str());
            return false;
        }
    }
    out = std::move(layers);
    return true;
}
