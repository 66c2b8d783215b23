/*
 * Forwards a simple music and effects interface to the audio manager, its effect engine and a
 * buffer manager that maps files to sound ids. Operations that load or play a file go through
 * manager(), which creates the lower layers and sets s_inUse. The others test s_inUse first,
 * because calling manager() merely to pause or read a volume would bring those layers up. end()
 * tears everything down, after which the next load or play builds it again.
 */
#include "audio/SimpleAudioEngine.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "audio/CDAudioManager.h"
#include "audio/CDBufferManager.h"
#include "audio/CDLongAudioSource.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDSoundSource.h"
#include "io/FileUtils.h"
#include "io/MissingFile.h"

namespace gxsound {

namespace {

SimpleAudioEngine* s_instance = nullptr;
// The layers below have been used since the last end.
bool s_inUse = false;
// Holds the loaded effects by file. It is made by manager(), so code here calls manager() or
// soundEngine() before using it.
std::unique_ptr<CDBufferManager> s_bufferManager;

// A null name is looked up as an empty one.
std::string fullPath(const char* filePath) {
    return gx::FileUtils::getInstance()->fullPathForFilename(filePath != nullptr ? filePath : "");
}

// The full path of a sound to play or load; a name not found is noted for the asker.
std::string soundPath(const char* filePath, const char* asker) {
    const std::string path = fullPath(filePath);
    if (path.empty())
        gx::MissingFile::note(filePath != nullptr ? filePath : "", "sound", asker);
    return path;
}

// The manager and the buffer manager over its effect engine, made on first use.
CDAudioManager* manager() {
    // Set on every call, which is what opens the gate for the operations that only act on layers
    // in use.
    s_inUse = true;
    CDAudioManager* shared = CDAudioManager::sharedManager();
    // Built over the manager's effect engine, so it must not outlive that engine; after end() the
    // pointer is empty and the next call makes a new one.
    if (!s_bufferManager)
        s_bufferManager.reset(new CDBufferManager(*shared->soundEngine()));
    return shared;
}

CDSoundEngine* soundEngine() {
    return manager()->soundEngine();
}

// Limits a volume to the range both setters promise: 1.7 becomes 1, -0.2 becomes 0 and 0.4 stays
// as it is.
float clamped(float volume) {
    return std::min(1.0f, std::max(0.0f, volume));
}

} // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    // If the allocation fails the caller gets null, and the next call tries again.
    if (s_instance == nullptr)
        s_instance = new (std::nothrow) SimpleAudioEngine();
    return s_instance;
}

void SimpleAudioEngine::end() {
    // The mute and enabled flags live in the instance, so the next getInstance() starts unmuted
    // and enabled.
    delete s_instance;
    s_instance = nullptr;
    if (s_inUse) {
        // The buffer manager goes first, because it was built on the effect engine that belongs to
        // the audio manager.
        s_bufferManager.reset();
        CDAudioManager::end();
    }
    s_inUse = false;
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath) {
    // A name that is not found is noted but does not stop the call: the empty path is still passed
    // down.
    const std::string path = soundPath(filePath, "SimpleAudioEngine::preloadBackgroundMusic");
    manager()->preloadBackgroundMusic(path);
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
    const std::string path = soundPath(filePath, "SimpleAudioEngine::playBackgroundMusic");
    manager()->playBackgroundMusic(path, loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool) {
    if (s_inUse)
        manager()->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    if (s_inUse)
        manager()->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    if (s_inUse)
        manager()->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    if (s_inUse)
        manager()->rewindBackgroundMusic();
}

bool SimpleAudioEngine::willPlayBackgroundMusic() {
    // The order of the test matters: when nothing is in use, && answers false without reaching
    // manager().
    return s_inUse && manager()->willPlayBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    return s_inUse && manager()->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume() {
    // Before first use the answer is 0, which does not mean that the music was turned down.
    return s_inUse ? manager()->backgroundMusic()->volume() : 0.0f;
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    if (s_inUse)
        manager()->backgroundMusic()->setVolume(clamped(volume));
}

float SimpleAudioEngine::getEffectsVolume() {
    return s_inUse ? soundEngine()->masterGain() : 0.0f;
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    if (s_inUse)
        soundEngine()->setMasterGain(clamped(volume));
}

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan,
                                           float gain) {
    const std::string path = soundPath(filePath, "SimpleAudioEngine::playEffect");
    // Must come before the next line, since this call makes sure that s_bufferManager exists.
    CDSoundEngine* engine = soundEngine();
    // Gives the id of the file's sound, or -1 when there is none to play, which is turned into
    // kNoSound for the caller.
    const int soundId = s_bufferManager->bufferForFile(path, true);
    if (soundId == -1)
        return CDSoundEngine::kNoSound;
    // The value returned is the one that pauseEffect(), resumeEffect() and stopEffect() take; it
    // is not the buffer's soundId used here.
    return engine->playSound(soundId, 0, pitch, pan, gain, loop);
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId) {
    if (s_inUse)
        soundEngine()->pauseSound(soundId);
}

void SimpleAudioEngine::pauseAllEffects() {
    if (s_inUse)
        soundEngine()->pauseAllSounds();
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId) {
    if (s_inUse)
        soundEngine()->resumeSound(soundId);
}

void SimpleAudioEngine::resumeAllEffects() {
    if (s_inUse)
        soundEngine()->resumeAllSounds();
}

void SimpleAudioEngine::stopEffect(unsigned int soundId) {
    if (s_inUse)
        soundEngine()->stopSound(soundId);
}

void SimpleAudioEngine::stopAllEffects() {
    if (s_inUse)
        soundEngine()->stopAllSounds();
}

void SimpleAudioEngine::preloadEffect(const char* filePath) {
    const std::string path = soundPath(filePath, "SimpleAudioEngine::preloadEffect");
    // Called only for its effect of creating the buffer manager; the returned engine is not
    // needed.
    soundEngine();
    // The id is dropped: a later playEffect() asks for the same path again.
    s_bufferManager->bufferForFile(path, true);
}

void SimpleAudioEngine::unloadEffect(const char* filePath) {
    // Resolved without a note, unlike loading, so unloading a name that is not found goes
    // unreported.
    const std::string path = fullPath(filePath);
    if (s_inUse) {
        manager();
        s_bufferManager->releaseBufferForFile(path);
    }
}

std::unique_ptr<CDSoundSource> SimpleAudioEngine::soundSourceForFile(const char* filePath) {
    const std::string path = soundPath(filePath, "SimpleAudioEngine::soundSourceForFile");
    CDSoundEngine* engine = soundEngine();
    // The same lookup as in playEffect(), but the sound gets a source of its own that the caller
    // owns and steers, and a failed load gives null in place of a sound number.
    const int soundId = s_bufferManager->bufferForFile(path, true);
    if (soundId == -1)
        return nullptr;
    return engine->soundSourceForSound(soundId, 0);
}

void SimpleAudioEngine::setMute(bool mute) {
    if (mute == _mute)
        return;
    _mute = mute;
    if (s_inUse)
        manager()->setMute(mute);
}

void SimpleAudioEngine::setEnabled(bool enabled) {
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    if (s_inUse)
        manager()->setEnabled(enabled);
}

} // namespace gxsound
