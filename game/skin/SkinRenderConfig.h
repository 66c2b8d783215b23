#pragma once

#include <string>
#include <vector>

#include "base/Types.h"
#include "math/Vec3.h"

// Process-wide settings of skin rendering: the animation rate, the planar shadow, three
// specular lights, the model file name, the flow texture folder and the actions preloaded
// with each model. Plain statics that scripts set; they outlive the soft restart.
// Main thread, except that the skin preloader's worker reads the preload action names and
// the mesh file name while it runs.
class SkinRenderConfig {
public:
    static int getVersion();

    static void setAnimationFrameRate(int rate);
    static int getAnimationFrameRate();

    static void setShadowEnabled(bool enabled);
    static bool isShadowEnabled();
    static void setShadowAngle(float degrees);
    static float getShadowAngle();
    static void setShadowLength(float length);
    static float getShadowLength();
    static void setShadowColor(float r, float g, float b, float a);
    static gx::Color4F getShadowColor();

    static void setPreloadActionNames(const std::vector<std::string>& names);
    static std::vector<std::string> getPreloadActionNames();

    static void setMeshFileName(const std::string& name);
    static std::string getMeshFileName();

    static void setUserFlag(bool flag);
    static bool isUserFlag();

    static void setFlowResourcePath(const std::string& path);
    static std::string getFlowResourcePath();

    static void setUserCount(int count);
    static int getUserCount();

    // Light slots are 1, 2 and 3; another slot is refused with a log line (the getters then
    // give zero).
    static void setLightDirection(int slot, const gx::Vec3& direction);
    static gx::Vec3 getLightDirection(int slot);
    static void setLightColor(int slot, const gx::Vec3& color);
    static gx::Vec3 getLightColor(int slot);
    static void setLightPower(int slot, float power);
    static float getLightPower(int slot);
};
