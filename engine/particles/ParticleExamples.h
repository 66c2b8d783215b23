#pragma once

#include "particles/ParticleSystemQuad.h"

namespace gx {

// The built-in effects: particle systems set up by code, drawn with one shared soft white
// spot that the program carries itself (the texture cache key "/__firePngData"). Each only
// sets fields in init and initWithTotalParticles.

// Flames rising from the bottom of the screen.
class ParticleFire : public ParticleSystemQuad {
public:
    static ParticleFire* create();
    static ParticleFire* createWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles) override;
};

// A fountain of sparks falling back under gravity.
class ParticleFireworks : public ParticleSystemQuad {
public:
    static ParticleFireworks* create();
    static ParticleFireworks*
    createWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles) override;
};

// A glowing ball at the centre; straight colours, additive.
class ParticleSun : public ParticleSystemQuad {
public:
    static ParticleSun* create();
    static ParticleSun* createWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles) override;
};

// Blue particles swirling about the centre.
class ParticleGalaxy : public ParticleSystemQuad {
public:
    static ParticleGalaxy* create();
    static ParticleGalaxy*
    createWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles) override;
};

// Petal-coloured particles turning out from the centre.
class ParticleFlower : public ParticleSystemQuad {
public:
    static ParticleFlower* create();
    static ParticleFlower*
    createWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles) override;
};

// A ball whose particles drift up and to the left.
class ParticleMeteor : public ParticleSystemQuad {
public:
    static ParticleMeteor* create();
    static ParticleMeteor*
    createWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles) override;
};

// Particles winding in a spiral about the centre.
class ParticleSpiral : public ParticleSystemQuad {
public:
    static ParticleSpiral* create();
    static ParticleSpiral*
    createWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles) override;
};

// One burst in the first 0.1 s, then nothing.
class ParticleExplosion : public ParticleSystemQuad {
public:
    static ParticleExplosion* create();
    static ParticleExplosion*
    createWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles) override;
};

// Grey smoke rising from the bottom of the screen.
class ParticleSmoke : public ParticleSystemQuad {
public:
    static ParticleSmoke* create();
    static ParticleSmoke*
    createWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles) override;
};

// Flakes falling from above the top edge, ten a second.
class ParticleSnow : public ParticleSystemQuad {
public:
    static ParticleSnow* create();
    static ParticleSnow* createWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles) override;
};

// Drops falling from the top edge, twenty a second.
class ParticleRain : public ParticleSystemQuad {
public:
    static ParticleRain* create();
    static ParticleRain* createWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles) override;
};

// The shared spot texture, made and cached on first use; null when it cannot be decoded.
Texture2D* getDefaultParticleTexture();

} // namespace gx
