/*
 * Turns the JSON description of a drawable layer into texture paths, blend factors, flags and UV
 * and colour numbers. Reading runs in one pass and stops at the first value that fails, so a false
 * result leaves the material partly filled and unfit for use. Most optional features have a
 * switch, and their numbers are read when it is on. The effect constants should be loaded
 * beforehand, because the blend word is matched against them. The state key and the final colour
 * come last, as they are built from the values read before.
 */
#include "game/fx/EffectMaterial.h"

#include <cstdio>

#include <rapidjson/document.h>

#include "game/fx/EffectConstants.h"
#include "game/fx/FxJson.h"

namespace gx {
namespace fx {

namespace {

// An integer 0xRRGGBB as three channels of 0..1.
Vec3 channels(int32_t rgb) {
    // The unsigned cast makes the shifts well defined for a negative input, and the masks drop
    // anything above 24 bits. For example, 0xFF8000 gives 255, 128 and 0, so about (1.0, 0.502,
    // 0.0).
    const uint32_t value = static_cast<uint32_t>(rgb);
    return Vec3(static_cast<float>((value >> 16) & 255) / 255.0f,
                static_cast<float>((value >> 8) & 255) / 255.0f, static_cast<float>(value & 255) / 255.0f);
}

bool texture(const std::string& name, std::string& path) {
    if (!isSafeRelativeName(name))
        return false;
    path = name.empty() ? std::string() : kEffectTextureFolder + name;
    return true;
}

} // namespace

// Expects a freshly made material: the mask and second-texture fields are written when their
// switches are on and otherwise keep what they held.
bool EffectMaterial::readFromJson(const rapidjson::Value& layer) {
    FxJson json(layer);
    folder = kEffectFolder;
    std::string url;
    if (!json.string("materialUrl", url) || !texture(url, texturePath))
        return false;

    // source and destination start empty, so a blend word that matches no row ends as ONE, ONE,
    // which is additive blending.
    std::string blendType, source, destination;
    if (!json.string("blendType", blendType, true))
        return false;
    blendTypeToFactorNames(blendType, source, destination);
    srcFactor = blendFactorFromName(source);
    dstFactor = blendFactorFromName(destination);

    bool disableDepthCompare = false;
    if (!json.number("materialAlpha", alpha) || !json.number("materialBright", bright) ||
        !json.boolean("uvRepeat", uvRepeat, false, true) || !json.boolean("isDepthWrite", depthWrite, true) ||
        !json.boolean("disableDepthCompare", disableDepthCompare) ||
        !json.boolean("materialIsDblFace", doubleFace, true) ||
        !json.boolean("isOpenHerizionKil", horizonKill) || !json.boolean("isOpenMaterialMask", maskEnabled))
        return false;
    // The file stores the switch the other way round, so it is read into a local and inverted
    // here.
    depthTest = !disableDepthCompare;

    // Declared outside the block because the key below needs it; it stays empty when the mask is
    // off.
    std::string maskUrl;
    if (maskEnabled) {
        float degrees = 0.0f;
        if (!json.string("materialMaskUrl", maskUrl) || !texture(maskUrl, maskTexturePath) ||
            !json.number("materialMaskU", maskU) || !json.number("materialMaskV", maskV) ||
            !json.number("materialMaskRotation", degrees))
            return false;
        // The file gives degrees; 90 becomes about 1.5708.
        maskRotation = degrees * kDegreesToRadians;
    }

    // These are the identity transform, set before the switches are read, so a feature that is off
    // leaves the coordinates unchanged.
    uvScale = Vec2(1.0f, 1.0f);
    uvOffset = Vec2(0.0f, 0.0f);
    uvRotation = 0.0f;
    // The short circuit skips uvScaleX and uvScaleY when the switch is off, so a layer that
    // doesn't scale may leave them out. The offset, rotation, rim, colour and roll groups below
    // work the same way.
    if (!json.boolean("isOpenUVScale", uvScaleEnabled) ||
        (uvScaleEnabled && (!json.number("uvScaleX", uvScale.x) || !json.number("uvScaleY", uvScale.y))))
        return false;
    if (!json.boolean("isOpenUVOffset", uvOffsetEnabled) ||
        (uvOffsetEnabled && (!json.number("uvOffsetX", uvOffset.x) || !json.number("uvOffsetY", uvOffset.y))))
        return false;
    float rotate = 0.0f;
    if (!json.boolean("isOpenUVRotate", uvRotateEnabled) ||
        (uvRotateEnabled && !json.number("uvRotate", rotate)))
        return false;
    uvRotation = rotate * kDegreesToRadians;

    int32_t rgb = 0;
    if (!json.boolean("useRimlight", rimLight) || (rimLight && !json.integer("rimColorValue", rgb)))
        return false;
    rimColor = rimLight ? channels(rgb) : Vec3(0.0f, 0.0f, 0.0f);

    // White is neutral in the product at the end, so without a colour offset the final colour
    // depends on bright and alpha alone.
    colorOffset = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    rgb = 0;
    if (!json.boolean("isOpenColorOffset", colorOffsetEnabled) ||
        (colorOffsetEnabled && !json.integer("colorOffsetValue", rgb)))
        return false;
    if (colorOffsetEnabled) {
        const Vec3 c = channels(rgb);
        colorOffset = Vec4(c.x, c.y, c.z, 1.0f);
    }

    uSpeed = vSpeed = 0.0f;
    if (!json.boolean("useUvRoll", uvRoll) ||
        (uvRoll && (!json.number("uSpeed", uSpeed) || !json.number("vSpeed", vSpeed))))
        return false;
    if (!json.boolean("colorKill", colorKill) || !json.boolean("useSecondRoll", secondRoll))
        return false;
    // Kept outside the condition for the key, like the mask name, and empty when the second roll
    // is off.
    std::string secondName;
    if (secondRoll && (!json.string("secFileName", secondName) || !texture(secondName, secondTexturePath) ||
                       !json.number("secUSpeed", secondUSpeed) || !json.number("secVSpeed", secondVSpeed)))
        return false;
    if (!json.integer("vboType", vboType))
        return false;

    // This first call measures the text, since the names have no fixed length. Both calls must
    // keep the same format and argument order. The destination factor goes before the source:
    // a.png without mask or second texture, blended SRC_ALPHA, ONE_MINUS_SRC_ALPHA, starts
    // "a.png___771_770_".
    const int size = std::snprintf(nullptr, 0, "%s_%s_%s_%d_%d_%d_%d_%d_%d_%d_%d_%d_%d_%d_%d", url.c_str(),
                                   maskUrl.c_str(), secondName.c_str(), static_cast<int>(dstFactor),
                                   static_cast<int>(srcFactor), depthTest, depthWrite, doubleFace, uvRepeat,
                                   horizonKill, maskEnabled, colorKill, rimLight, uvRoll, secondRoll);
    // snprintf returns the length without the terminator but writes one, so the buffer gets an
    // extra byte, which the resize below takes off again.
    uniqueKey.assign(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(&uniqueKey[0], uniqueKey.size(), "%s_%s_%s_%d_%d_%d_%d_%d_%d_%d_%d_%d_%d_%d_%d",
                  url.c_str(), maskUrl.c_str(), secondName.c_str(), static_cast<int>(dstFactor),
                  static_cast<int>(srcFactor), depthTest, depthWrite, doubleFace, uvRepeat, horizonKill,
                  maskEnabled, colorKill, rimLight, uvRoll, secondRoll);
    uniqueKey.resize(static_cast<size_t>(size));

    // The colour channels are multiplied by alpha here, while alpha itself is not scaled by
    // bright. White with bright 2 and alpha 0.5 gives (1, 1, 1, 0.5). Nothing is clamped, so a
    // high bright can take channels above 1.
    color = Vec4(colorOffset.x * bright * alpha, colorOffset.y * bright * alpha,
                 colorOffset.z * bright * alpha, alpha);
    return true;
}

} // namespace fx
} // namespace gx
