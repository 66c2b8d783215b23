/*
 * Keeps the tunable values of skin rendering in one heap object, built with its defaults on first
 * access and then reached through static setters and getters. Setters store what they are given
 * without clamping or conversion, and getters hand back copies, so a caller sees a later change by
 * asking again. The light calls share one slot check that turns slots 1 to 3 into array positions.
 * Nothing here locks, so a write to a value that another thread reads must not overlap that read.
 */
#include "game/skin/SkinRenderConfig.h"

#include "base/Log.h"

namespace {

// The entries of Settings::lights are brace-initialised in field order, so reordering these fields
// would mix up their defaults.
struct Light {
    gx::Vec3 direction;
    gx::Vec3 color;
    float power;
};

struct Settings {
    int animationFrameRate = 30;
    bool shadowEnabled = true;
    float shadowAngle = 160.0f;
    float shadowLength = 0.5f;
    gx::Color4F shadowColor{0.0f, 0.0f, 0.0f, 0.3f};
    bool userFlag = true;
    std::vector<std::string> preloadActionNames;
    std::string meshFileName = "/skin";
    // Ends in a slash; the setter adds none to the path it is given.
    std::string flowResourcePath = "EffectSystem/Texture/";
    int userCount = 0;
    // The colour defaults equal the direction defaults.
    Light lights[3] = {{gx::Vec3(0, 0, 1), gx::Vec3(0, 0, 1), 2.0f},
                       {gx::Vec3(0, 1, 0), gx::Vec3(0, 1, 0), 2.0f},
                       {gx::Vec3(1, 0, 0), gx::Vec3(1, 0, 0), 2.0f}};
};

// The function-local static is built once even if two threads arrive together. That covers the
// construction, not later reads and writes of the fields.
Settings& settings() {
    static Settings* values = new Settings(); // never destroyed: read up to process exit
    return *values;
}

// Slot 1 gives lights[0] and slot 3 gives lights[2]; 0 and 4 log and give null, so callers must
// test the result before using it.
Light* lightSlot(int slot) {
    if (slot < 1 || slot > 3) {
        gx::log("SkinRenderConfig: light slot %d is not 1, 2 or 3", slot);
        return nullptr;
    }
    return &settings().lights[slot - 1];
}

} // namespace

int SkinRenderConfig::getVersion() {
    return 5204;
}

void SkinRenderConfig::setAnimationFrameRate(int rate) {
    settings().animationFrameRate = rate;
}

int SkinRenderConfig::getAnimationFrameRate() {
    return settings().animationFrameRate;
}

void SkinRenderConfig::setShadowEnabled(bool enabled) {
    settings().shadowEnabled = enabled;
}

bool SkinRenderConfig::isShadowEnabled() {
    return settings().shadowEnabled;
}

// Kept in degrees as given: 370 stays 370, and a reader that needs radians converts the value
// itself.
void SkinRenderConfig::setShadowAngle(float degrees) {
    settings().shadowAngle = degrees;
}

float SkinRenderConfig::getShadowAngle() {
    return settings().shadowAngle;
}

void SkinRenderConfig::setShadowLength(float length) {
    settings().shadowLength = length;
}

float SkinRenderConfig::getShadowLength() {
    return settings().shadowLength;
}

void SkinRenderConfig::setShadowColor(float r, float g, float b, float a) {
    settings().shadowColor = gx::Color4F{r, g, b, a};
}

gx::Color4F SkinRenderConfig::getShadowColor() {
    return settings().shadowColor;
}

// Replaces the whole list; order and duplicates are kept, and an empty vector clears it.
void SkinRenderConfig::setPreloadActionNames(const std::vector<std::string>& names) {
    settings().preloadActionNames = names;
}

std::vector<std::string> SkinRenderConfig::getPreloadActionNames() {
    return settings().preloadActionNames;
}

void SkinRenderConfig::setMeshFileName(const std::string& name) {
    settings().meshFileName = name;
}

std::string SkinRenderConfig::getMeshFileName() {
    return settings().meshFileName;
}

void SkinRenderConfig::setUserFlag(bool flag) {
    settings().userFlag = flag;
}

bool SkinRenderConfig::isUserFlag() {
    return settings().userFlag;
}

void SkinRenderConfig::setFlowResourcePath(const std::string& path) {
    settings().flowResourcePath = path;
}

std::string SkinRenderConfig::getFlowResourcePath() {
    return settings().flowResourcePath;
}

void SkinRenderConfig::setUserCount(int count) {
    settings().userCount = count;
}

int SkinRenderConfig::getUserCount() {
    return settings().userCount;
}

void SkinRenderConfig::setLightDirection(int slot, const gx::Vec3& direction) {
    if (Light* light = lightSlot(slot))
        light->direction = direction;
}

gx::Vec3 SkinRenderConfig::getLightDirection(int slot) {
    const Light* light = lightSlot(slot);
    return light != nullptr ? light->direction : gx::Vec3();
}

void SkinRenderConfig::setLightColor(int slot, const gx::Vec3& color) {
    if (Light* light = lightSlot(slot))
        light->color = color;
}

gx::Vec3 SkinRenderConfig::getLightColor(int slot) {
    const Light* light = lightSlot(slot);
    return light != nullptr ? light->color : gx::Vec3();
}

void SkinRenderConfig::setLightPower(int slot, float power) {
    if (Light* light = lightSlot(slot))
        light->power = power;
}

float SkinRenderConfig::getLightPower(int slot) {
    const Light* light = lightSlot(slot);
    return light != nullptr ? light->power : 0.0f;
}
