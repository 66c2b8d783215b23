#pragma once

#include <string>

namespace gx {
class GLProgramState;
}

// The skin shader variants: four program families built from fixed texts with define lines,
// kept in the engine's program cache under a key printed from every argument (so arguments
// the texts ignore still make keys of their own). Main thread, with the GL context current.

// Feature bits of the main skin program.
enum SkinFeatureBit : long long {
    kSkinSkinned = 1,
    kSkinWrite = 2,
    kSkinAlphaTest = 4,
    kSkinFlow = 8,
    kSkinFlowMask = 16,
    kSkinFlowLight = 32,
    kSkinFlow2 = 64,
    kSkinFlowMask2 = 128,
    kSkinFlowLight2 = 256,
    kSkinAlphaFromRed = 512,
    kSkinSpecular = 1024,
};

// A program's cache key and the two texts it is built from.
struct SkinProgramSource {
    std::string key;
    std::string vertex;
    std::string fragment;
};

SkinProgramSource skinProgramSource(long long bits);
SkinProgramSource shadowProgramSource(int skinned, int alphaTest, int alphaFromRed, int clip);
SkinProgramSource waterProgramSource(int alphaFromRed);
SkinProgramSource clipProgramSource();

// The shared state of the cached program (built on first use); callers that set uniforms
// of their own clone it. Null when the texts do not compile.
gx::GLProgramState* getSkinProgramState(long long bits);
gx::GLProgramState* getShadowProgramState(int skinned, int alphaTest, int alphaFromRed, int clip);
gx::GLProgramState* getWaterProgramState(int alphaFromRed);
gx::GLProgramState* getClipProgramState();

void setSkinFeatureBit(long long& bits, long long bit, bool on);
