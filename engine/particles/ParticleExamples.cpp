/*
 * Builds ready-made particle effects from tables of numbers. A static create goes through
 * createEffect, which allocates the effect and runs its init; that picks a default count and
 * passes it to initWithTotalParticles. There the base class is set up first, then the window size
 * and the particle count are read, and applyEffect hands one EffectSettings table to the setters.
 * The effects share a single texture, a soft white spot that is drawn in code, encoded as a PNG in
 * memory and kept in the director's texture cache under a fixed key.
 */
#include "particles/ParticleExamples.h"

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <new>
#include <vector>

#include <png.h>

#include "director/Director.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace gx {

namespace {

// The key the spot is cached under. A texture already stored under this key is used in place of
// the drawn one.
const char* const kSpotKey = "/__firePngData";

// libpng hands over the file in pieces of varying length; each is appended to the vector that
// png_set_write_fn registered as the io pointer.
void writeToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// The output is a vector in memory, so there is nothing to flush.
void flushNothing(png_structp) {}
// libpng requires that an error handler never returns. This one jumps back to the setjmp in
// encodeSpot, which cleans up and gives an empty result.
void jumpOnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void ignoreWarning(png_structp, png_const_charp) {}

// The spot as a PNG file: 32 x 32 white, its alpha falling smoothly from the centre to 0
// about 14 pixels out. Drawn once, so the effects load it as any image file.
std::vector<unsigned char> encodeSpot() {
    constexpr int kSide = 32;
    constexpr float kRadius = 14.0f;
    std::vector<unsigned char> pixels(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // The half shifts the sample to the pixel's centre, and the middle of the image lies
            // at 16, between pixels 15 and 16. The spot is therefore symmetric: x = 15 gives -0.5
            // and x = 16 gives 0.5.
            const float dx = static_cast<float>(x) + 0.5f - kSide / 2.0f;
            const float dy = static_cast<float>(y) + 0.5f - kSide / 2.0f;
            // t runs from near 1 in the middle to 0 at the radius. The clamp matters in the
            // corners, where the distance is about 21.9 and the plain formula would give about
            // -0.57.
            const float t = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / kRadius);
            unsigned char* pixel = &pixels[static_cast<std::size_t>((y * kSide + x) * 4)];
            pixel[0] = pixel[1] = pixel[2] = 255;
            // The smoothstep curve t * t * (3 - 2t) flattens out at both ends, so the spot has no
            // visible rim. Pixel (16, 16) is 0.707 from the centre, so t is 0.949, the curve gives
            // 0.993 and the alpha is 253. Seven pixels out, t is 0.5 and so is the curve.
            pixel[3] = static_cast<unsigned char>(std::lround(255.0f * t * t * (3.0f - 2.0f * t)));
        }
    }
    std::vector<unsigned char> encoded;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpOnError, ignoreWarning);
    if (!png)
        return encoded;
    png_infop info = png_create_info_struct(png);
    // A libpng error in any call below lands here a second time with a nonzero setjmp result. The
    // test of info comes first, so a failed info struct takes the same way out.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // A fresh empty vector is returned, so a half-written file never reaches the caller; empty
        // is the sign of failure that getDefaultParticleTexture checks.
        return std::vector<unsigned char>();
    }
    // The write function must be in place before png_write_info, which already produces output.
    png_set_write_fn(png, &encoded, writeToVector, flushNothing);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows go out from the top, each 32 * 4 = 128 bytes long, so row 1 starts at byte 128 of the
    // 4096.
    for (int y = 0; y < kSide; ++y)
        png_write_row(png, &pixels[static_cast<std::size_t>(y * kSide * 4)]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return encoded;
}

// The static is filled on the first call and kept until the program ends. That holds for a failed
// encoding as well: the empty vector stays and is not tried again.
const std::vector<unsigned char>& spotPng() {
    static const std::vector<unsigned char> png = encodeSpot();
    return png;
}

// The numbers behind one effect. The tables below fill it by position, without field names, so the
// order of the fields is part of the contract: a float added or moved in the middle would silently
// shift the values after it into the wrong settings.
struct EffectSettings {
    Vec2 gravity;
    float speed, speedVar;
    float radialAccel, radialAccelVar;
    float tangentialAccel, tangentialAccelVar;
    float angle, angleVar;
    Vec2 position, posVar;
    float life, lifeVar;
    float startSize, startSizeVar;
    float emissionRate;
    Color4F startColor, startColorVar, endColor, endColorVar;
    bool additive;
    // The sun sets its blend function before its texture, which keeps its colours straight.
    bool blendFirst;
    // Passed on unchanged; the effects below use -1 except for the explosion, which stops emitting
    // after 0.1.
    float duration;
};

// Copies one table into the system through its setters. It runs after the base class has been
// initialised and reports nothing back, so an effect still counts as initialised when the texture
// could not be made.
void applyEffect(ParticleSystemQuad* system, const EffectSettings& e) {
    system->setDuration(e.duration);
    // The mode is chosen before the gravity, speed and acceleration values that belong to it.
    system->setEmitterMode(ParticleSystem::Mode::Gravity);
    system->setGravity(e.gravity);
    system->setSpeed(e.speed);
    system->setSpeedVar(e.speedVar);
    system->setRadialAccel(e.radialAccel);
    system->setRadialAccelVar(e.radialAccelVar);
    system->setTangentialAccel(e.tangentialAccel);
    system->setTangentialAccelVar(e.tangentialAccelVar);
    system->setAngle(e.angle);
    system->setAngleVar(e.angleVar);
    system->setPosition(e.position);
    system->setPosVar(e.posVar);
    system->setLife(e.life);
    system->setLifeVar(e.lifeVar);
    system->setStartSize(e.startSize);
    system->setStartSizeVar(e.startSizeVar);
    // The same for every effect, which is why EffectSettings has a start size but no end size.
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    system->setEmissionRate(e.emissionRate);
    system->setStartColor(e.startColor);
    system->setStartColorVar(e.startColorVar);
    system->setEndColor(e.endColor);
    system->setEndColorVar(e.endColorVar);
    // The additive flag is set exactly once, either here or after the texture; blendFirst only
    // decides on which side of setTexture it falls.
    if (e.blendFirst)
        system->setBlendAdditive(e.additive);
    // Without a texture the system keeps whatever it had, and the remaining settings still apply.
    if (Texture2D* texture = getDefaultParticleTexture())
        system->setTexture(texture);
    if (!e.blendFirst)
        system->setBlendAdditive(e.additive);
}

// Shared by all the create functions. With withTotal false, total is ignored and the effect's own
// init chooses the count. The result is autoreleased, so a caller that wants to keep it must
// retain it or add it to a parent.
template <class T> T* createEffect(int total, bool withTotal) {
    auto* effect = new (std::nothrow) T();
    if (effect && (withTotal ? effect->initWithTotalParticles(total) : effect->init())) {
        effect->autorelease();
        return effect;
    }
    // Reached when the allocation or the init failed. Deleting null does nothing, and a failed
    // effect was never given to the autorelease pool, so it is freed only once.
    delete effect;
    return nullptr;
}

} // namespace

// Looks in the cache first, so the spot is normally decoded only once. If the cache has dropped
// it, the PNG bytes kept by spotPng are decoded again without redrawing. Returns null when there
// is no cache, or when the encoding, the image or the texture fails.
Texture2D* getDefaultParticleTexture() {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (!cache)
        return nullptr;
    if (Texture2D* texture = cache->getTextureForKey(kSpotKey))
        return texture;
    const std::vector<unsigned char>& png = spotPng();
    auto* image = new (std::nothrow) Image();
    Texture2D* texture = nullptr;
    if (image && !png.empty() && image->initWithImageData(png.data(), static_cast<ssize_t>(png.size())))
        texture = cache->addImage(image, kSpotKey);
    // Gives up the reference that new created, on success and failure alike.
    if (image)
        image->release();
    return texture;
}

// The 0 is only a filler: with false as second argument, init supplies the count.
ParticleFire* ParticleFire::create() {
    return createEffect<ParticleFire>(0, false);
}

ParticleFire* ParticleFire::createWithTotalParticles(int numberOfParticles) {
    return createEffect<ParticleFire>(numberOfParticles, true);
}

bool ParticleFire::init() {
    return initWithTotalParticles(250);
}

// The pattern the other effects follow: base class first, and on failure no setting is touched.
// The window size is read once, so the effect is placed for the size at this moment.
bool ParticleFire::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width;
    // This effect does not use h; the cast to void below keeps the compiler from warning about it.
    const float h = win.height;
    (void)w;
    (void)h;
    // Read from the system after the base init, not from the argument, so the emission rate
    // follows the count the system really holds.
    const float total = static_cast<float>(_totalParticles);
    (void)total;
    // A rate of total / 3 with a life of 3 emits about as many particles in one lifetime as the
    // system holds. With the default 250 that is 83.3 per second. The emitter sits 60 above the
    // bottom edge, and additive blending brightens places where particles overlap.
    applyEffect(this, {Vec2(0, 0),
                       60,
                       20,
                       0,
                       0,
                       0,
                       0,
                       90,
                       10,
                       Vec2(w / 2, 60),
                       Vec2(40, 20),
                       3,
                       0.25f,
                       54,
                       10,
                       total / 3.0f,
                       Color4F(0.76f, 0.25f, 0.12f, 1),
                       Color4F(0, 0, 0, 0),
                       Color4F(0, 0, 0, 1),
                       Color4F(0, 0, 0, 0),
                       true,
                       false,
                       -1});
    return true;
}

ParticleFireworks* ParticleFireworks::create() {
    return createEffect<ParticleFireworks>(0, false);
}

ParticleFireworks* ParticleFireworks::createWithTotalParticles(int numberOfParticles) {
    return createEffect<ParticleFireworks>(numberOfParticles, true);
}

bool ParticleFireworks::init() {
    return initWithTotalParticles(1500);
}

bool ParticleFireworks::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width;
    const float h = win.height;
    (void)w;
    (void)h;
    const float total = static_cast<float>(_totalParticles);
    (void)total;
    // Speed 180 against a gravity of -90 brings a particle launched straight up to a halt after 2
    // seconds, within its life of 3.5, so it is seen to rise and then fall. The default 1500
    // particles give a rate of 428.6.
    applyEffect(this, {Vec2(0, -90),
                       180,
                       50,
                       0,
                       0,
                       0,
                       0,
                       90,
                       20,
                       Vec2(w / 2, h / 2),
                       Vec2(0, 0),
                       3.5f,
                       1,
                       8,
                       2,
                       total / 3.5f,
                       Color4F(0.5f, 0.5f, 0.5f, 1),
                       Color4F(0.5f, 0.5f, 0.5f, 0.1f),
                       Color4F(0.1f, 0.1f, 0.1f, 0.2f),
                       Color4F(0.1f, 0.1f, 0.1f, 0.2f),
                       false,
                       false,
                       -1});
    return true;
}

ParticleSun* ParticleSun::create() {
    return createEffect<ParticleSun>(0, false);
}

ParticleSun* ParticleSun::createWithTotalParticles(int numberOfParticles) {
    return createEffect<ParticleSun>(numberOfParticles, true);
}

bool ParticleSun::init() {
    return initWithTotalParticles(350);
}

bool ParticleSun::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width;
    const float h = win.height;
    (void)w;
    (void)h;
    const float total = static_cast<float>(_totalParticles);
    (void)total;
    // Uses the fire's colours, but an angle variance of 360 sends the particles out in every
    // direction from one point. This is the one table with blendFirst true, so the additive flag
    // is set ahead of the texture. The life is 1, so the rate equals the total: 350 by default.
    applyEffect(this, {Vec2(0, 0),
                       20,
                       5,
                       0,
                       0,
                       0,
                       0,
                       90,
                       360,
                       Vec2(w / 2, h / 2),
                       Vec2(0, 0),
                       1,
                       0.5f,
                       30,
                       10,
                       total / 1.0f,
                       Color4F(0.76f, 0.25f, 0.12f, 1),
                       Color4F(0, 0, 0, 0),
                       Color4F(0, 0, 0, 1),
                       Color4F(0, 0, 0, 0),
                       true,
                       true,
                       -1});
    return true;
}

ParticleGalaxy* ParticleGalaxy::create() {
    return createEffect<ParticleGalaxy>(0, false);
}

ParticleGalaxy* ParticleGalaxy::createWithTotalParticles(int numberOfParticles) {
    return createEffect<ParticleGalaxy>(numberOfParticles, true);
}

bool ParticleGalaxy::init() {
    return initWithTotalParticles(200);
}

bool ParticleGalaxy::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width;
    const float h = win.height;
    (void)w;
    (void)h;
    const float total = static_cast<float>(_totalParticles);
    (void)total;
    // A radial acceleration of -80 pulls inwards while a tangential one of 80 pushes sideways,
    // which bends the paths into a swirl. The factor 0.25 is one over the life of 4, so 200
    // particles give a rate of 50.
    applyEffect(this, {Vec2(0, 0),
                       60,
                       10,
                       -80,
                       0,
                       80,
                       0,
                       90,
                       360,
                       Vec2(w / 2, h / 2),
                       Vec2(0, 0),
                       4,
                       1,
                       37,
                       10,
                       total * 0.25f,
                       Color4F(0.12f, 0.25f, 0.76f, 1),
                       Color4F(0, 0, 0, 0),
                       Color4F(0, 0, 0, 1),
                       Color4F(0, 0, 0, 0),
                       true,
                       false,
                       -1});
    return true;
}

ParticleFlower* ParticleFlower::create() {
    return createEffect<ParticleFlower>(0, false);
}

ParticleFlower* ParticleFlower::createWithTotalParticles(int numberOfParticles) {
    return createEffect<ParticleFlower>(numberOfParticles, true);
}

bool ParticleFlower::init() {
    return initWithTotalParticles(250);
}

bool ParticleFlower::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width;
    const float h = win.height;
    (void)w;
    (void)h;
    const float total = static_cast<float>(_totalParticles);
    (void)total;
    // Built like the galaxy, but the sideways push of 15 is weak beside the inward pull of -60, so
    // the paths curl less. The default 250 particles give a rate of 62.5.
    applyEffect(this, {Vec2(0, 0),
                       80,
                       10,
                       -60,
                       0,
                       15,
                       0,
                       90,
                       360,
                       Vec2(w / 2, h / 2),
                       Vec2(0, 0),
                       4,
                       1,
                       30,
                       10,
                       total * 0.25f,
                       Color4F(0.5f, 0.5f, 0.5f, 1),
                       Color4F(0.5f, 0.5f, 0.5f, 0.5f),
                       Color4F(0, 0, 0, 1),
                       Color4F(0, 0, 0, 0),
                       true,
                       false,
                       -1});
    return true;
}

ParticleMeteor* ParticleMeteor::create() {
    return createEffect<ParticleMeteor>(0, false);
}

ParticleMeteor* ParticleMeteor::createWithTotalParticles(int numberOfParticles) {
    return createEffect<ParticleMeteor>(numberOfParticles, true);
}

bool ParticleMeteor::init() {
    return initWithTotalParticles(150);
}

bool ParticleMeteor::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width;
    const float h = win.height;
    (void)w;
    (void)h;
    const float total = static_cast<float>(_totalParticles);
    (void)total;
    // The gravity of (-200, 200) far outweighs the launch speed of 15, so the particles trail off
    // up and to the left whatever their angle. With a life of 2 the factor is 0.5, which gives 75
    // for the default 150.
    applyEffect(this, {Vec2(-200, 200),
                       15,
                       5,
                       0,
                       0,
                       0,
                       0,
                       90,
                       360,
                       Vec2(w / 2, h / 2),
                       Vec2(0, 0),
                       2,
                       1,
                       60,
                       10,
                       total * 0.5f,
                       Color4F(0.2f, 0.4f, 0.7f, 1),
                       Color4F(0, 0, 0.2f, 0.1f),
                       Color4F(0, 0, 0, 1),
                       Color4F(0, 0, 0, 0),
                       true,
                       false,
                       -1});
    return true;
}

ParticleSpiral* ParticleSpiral::create() {
    return createEffect<ParticleSpiral>(0, false);
}

ParticleSpiral* ParticleSpiral::createWithTotalParticles(int numberOfParticles) {
    return createEffect<ParticleSpiral>(numberOfParticles, true);
}

bool ParticleSpiral::init() {
    return initWithTotalParticles(500);
}

bool ParticleSpiral::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width;
    const float h = win.height;
    (void)w;
    (void)h;
    const float total = static_cast<float>(_totalParticles);
    (void)total;
    // Speed, angle, life, size and position have no variance, so all particles follow the same
    // path one after another and form a single winding line; only their colours differ. Adding a
    // variance to any of these would blur it. The default 500 particles give a rate of 41.7.
    applyEffect(this, {Vec2(0, 0),
                       150,
                       0,
                       -380,
                       0,
                       45,
                       0,
                       90,
                       0,
                       Vec2(w / 2, h / 2),
                       Vec2(0, 0),
                       12,
                       0,
                       20,
                       0,
                       total / 12.0f,
                       Color4F(0.5f, 0.5f, 0.5f, 1),
                       Color4F(0.5f, 0.5f, 0.5f, 0),
                       Color4F(0.5f, 0.5f, 0.5f, 1),
                       Color4F(0.5f, 0.5f, 0.5f, 0),
                       false,
                       false,
                       -1});
    return true;
}

ParticleExplosion* ParticleExplosion::create() {
    return createEffect<ParticleExplosion>(0, false);
}

ParticleExplosion* ParticleExplosion::createWithTotalParticles(int numberOfParticles) {
    return createEffect<ParticleExplosion>(numberOfParticles, true);
}

bool ParticleExplosion::init() {
    return initWithTotalParticles(700);
}

bool ParticleExplosion::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width;
    const float h = win.height;
    (void)w;
    (void)h;
    const float total = static_cast<float>(_totalParticles);
    (void)total;
    // The one effect that ends by itself. A rate of total / 0.1 over a duration of 0.1 releases
    // the whole count in one burst: 700 particles at a rate of 7000. The two numbers belong
    // together, so a change to the duration needs the same change in the divisor.
    applyEffect(this, {Vec2(0, 0),
                       70,
                       40,
                       0,
                       0,
                       0,
                       0,
                       90,
                       360,
                       Vec2(w / 2, h / 2),
                       Vec2(0, 0),
                       5,
                       2,
                       15,
                       10,
                       total / 0.1f,
                       Color4F(0.7f, 0.1f, 0.2f, 1),
                       Color4F(0.5f, 0.5f, 0.5f, 0),
                       Color4F(0.5f, 0.5f, 0.5f, 0),
                       Color4F(0.5f, 0.5f, 0.5f, 0),
                       false,
                       false,
                       0.1f});
    return true;
}

ParticleSmoke* ParticleSmoke::create() {
    return createEffect<ParticleSmoke>(0, false);
}

ParticleSmoke* ParticleSmoke::createWithTotalParticles(int numberOfParticles) {
    return createEffect<ParticleSmoke>(numberOfParticles, true);
}

bool ParticleSmoke::init() {
    return initWithTotalParticles(200);
}

bool ParticleSmoke::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width;
    const float h = win.height;
    (void)w;
    (void)h;
    const float total = static_cast<float>(_totalParticles);
    (void)total;
    // Starts on the bottom edge of the window and stays in a narrow column, with an angle of 90
    // and a variance of 5. Blending is not additive, since overlapping grey would otherwise add up
    // to white.
    applyEffect(this, {Vec2(0, 0),
                       25,
                       10,
                       0,
                       0,
                       0,
                       0,
                       90,
                       5,
                       Vec2(w / 2, 0),
                       Vec2(20, 0),
                       4,
                       1,
                       60,
                       10,
                       total * 0.25f,
                       Color4F(0.8f, 0.8f, 0.8f, 1),
                       Color4F(0.02f, 0.02f, 0.02f, 0),
                       Color4F(0, 0, 0, 1),
                       Color4F(0, 0, 0, 0),
                       false,
                       false,
                       -1});
    return true;
}

ParticleSnow* ParticleSnow::create() {
    return createEffect<ParticleSnow>(0, false);
}

ParticleSnow* ParticleSnow::createWithTotalParticles(int numberOfParticles) {
    return createEffect<ParticleSnow>(numberOfParticles, true);
}

bool ParticleSnow::init() {
    return initWithTotalParticles(700);
}

bool ParticleSnow::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width;
    const float h = win.height;
    (void)w;
    (void)h;
    // Not used in this table, where the emission rate is a fixed number.
    const float total = static_cast<float>(_totalParticles);
    (void)total;
    // The emitter lies 10 above the top edge, so flakes appear out of sight, and a position
    // variance of w / 2 around the middle covers the full width. The rate is fixed at 10: over the
    // average life of 45 that is about 450 living flakes, below the default 700. Asking for a
    // larger total therefore does not make the snow denser.
    applyEffect(this, {Vec2(0, -1),
                       5,
                       1,
                       0,
                       1,
                       0,
                       1,
                       -90,
                       5,
                       Vec2(w / 2, h + 10),
                       Vec2(w / 2, 0),
                       45,
                       15,
                       10,
                       5,
                       10,
                       Color4F(1, 1, 1, 1),
                       Color4F(0, 0, 0, 0),
                       Color4F(1, 1, 1, 0),
                       Color4F(0, 0, 0, 0),
                       false,
                       false,
                       -1});
    return true;
}

ParticleRain* ParticleRain::create() {
    return createEffect<ParticleRain>(0, false);
}

ParticleRain* ParticleRain::createWithTotalParticles(int numberOfParticles) {
    return createEffect<ParticleRain>(numberOfParticles, true);
}

bool ParticleRain::init() {
    return initWithTotalParticles(1000);
}

bool ParticleRain::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width;
    const float h = win.height;
    (void)w;
    (void)h;
    const float total = static_cast<float>(_totalParticles);
    (void)total;
    // Also emits at a fixed rate, here 20 over a life of 4.5, or about 90 living drops, so the
    // default total of 1000 is far from reached. To make the rain heavier, raise the rate rather
    // than the count. The gravity's x of 10 makes the drops drift to the right.
    applyEffect(this, {Vec2(10, -10),
                       130,
                       30,
                       0,
                       1,
                       0,
                       1,
                       -90,
                       5,
                       Vec2(w / 2, h),
                       Vec2(w / 2, 0),
                       4.5f,
                       0,
                       4,
                       2,
                       20,
                       Color4F(0.7f, 0.8f, 1, 1),
                       Color4F(0, 0, 0, 0),
                       Color4F(0.7f, 0.8f, 1, 0.5f),
                       Color4F(0, 0, 0, 0),
                       false,
                       false,
                       -1});
    return true;
}

} // namespace gx
