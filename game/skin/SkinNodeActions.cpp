/*
 * Finds the clip file for a named action, plays it now or once its download arrives, and moves on
 * to a follow-up action when the clip ends. Requests enter through setAction or setActionWithNext,
 * may pass a wait step when the game file list is loaded, and reach playAction, which hands the
 * clip to a clip action built on first use. Both ways in share one clip listener, so a new wait
 * replaces the older one. playAction empties the next action, so callers store it after that call.
 */
#include "game/skin/SkinNode.h"

#include "game/skin/ClipAnimate3D.h"
#include "game/skin/SkinAnimation3D.h"
#include "game/skin/SkinPath.h"
#include "io/FileUtils.h"
#include "io/ResourceManager.h"

namespace {

bool skinFileExists(const std::string& file) {
    return gx::FileUtils::getInstance()->isFileExist(file);
}

} // namespace

// The name is stored before the model check, so a node without a model still remembers it. A clip
// under the model path is preferred to one in the model folder.
void SkinNode::setAction(const std::string& name, float blendTime) {
    _action = name;
    _nextAction.clear();
    if (!_hasModel || name.empty())
        return;
    // Ends an older wait, whose clip would otherwise start later and replace this action.
    removeListener(_clipListener);
    const std::string file = joinSkinPath(getModelPath(), name);
    gx::ResourceManager* resources = gx::ResourceManager::getInstance();
    if (resources->isLoadedGameFileList()) {
        waitForClip(resources->isFileExistGame(file) ? getModelPath() : getModelFolder(), name, blendTime);
        return;
    }
    playAction(skinFileExists(file) ? getModelPath() : getModelFolder(), name, blendTime);
}

void SkinNode::waitForClip(const std::string& folder, const std::string& name, float blendTime) {
    const std::string file = joinSkinPath(folder, name);
    if (skinFileExists(file)) {
        playAction(folder, name, blendTime);
        return;
    }
    waitForFile(file, _clipListener, [this, folder, name, blendTime] {
        removeListener(_clipListener);
        playAction(folder, name, blendTime);
    });
}

void SkinNode::playAction(const std::string& folder, const std::string& name, float blendTime) {
    _action = name;
    _nextAction.clear();
    if (!_hasModel || name.empty())
        return;
    // When no clip can be created the running one stays, though the action name has already
    // changed.
    if (SkinAnimation3D* clip = SkinAnimation3D::create(folder, name))
        playClip(clip, blendTime);
}

void SkinNode::playClip(SkinAnimation3D* clip, float blendTime) {
    if (!_clipAction) {
        _clipAction.reset(ClipAnimate3D::create(this));
        // A setLoop call made before the first clip reached only the field, so the flag is handed
        // over here.
        _clipAction->setLoop(_loop);
        _clipAction->setClipEndCallback([this] { onClipEnd(); });
    }
    _clipAction->playAnimation(clip, blendTime);
    updateClipQuality();
    _actionPending = true;
}

// Speeds below 0.98 get LOW: 0.97 does, 1.0 does not. Needed after a new clip as well as after a
// speed change.
void SkinNode::updateClipQuality() {
    if (_clipAction)
        _clipAction->setQuality(_speed < 0.98f ? gx::Animate3D::LOW : gx::Animate3D::NONE);
}

void SkinNode::setActionWithNext(const std::string& name, const std::string& next, float blendTime,
                                 float nextBlendTime) {
    // Copies: setSource hands in the node's own fields, which are emptied below.
    const std::string action = name;
    // Read before _action is overwritten: with "idle" as the action, ("attack", "") returns to
    // "idle" afterwards.
    const std::string nextAction = next.empty() ? _action : next;
    _nextAction = nextAction;
    _action = action;
    if (!_hasModel || action.empty())
        return;
    removeListener(_clipListener);
    _action.clear();
    _nextAction.clear();
    const std::string file = joinSkinPath(getModelPath(), action);
    gx::ResourceManager* resources = gx::ResourceManager::getInstance();
    if (!resources->isLoadedGameFileList()) {
        playAction(skinFileExists(file) ? getModelPath() : getModelFolder(), action, blendTime);
        _nextAction = nextAction;
        _nextBlendTime = nextBlendTime;
        return;
    }
    if (resources->isFileExistGame(file))
        waitForClipWithNext(getModelPath(), action, nextAction, blendTime, nextBlendTime);
    else if (resources->isFileExistGame(joinSkinPath(getModelFolder(), action)))
        waitForClipWithNext(getModelFolder(), action, nextAction, blendTime, nextBlendTime);
    else
        setAction(next, blendTime);
}

void SkinNode::waitForClipWithNext(const std::string& folder, const std::string& name,
                                   const std::string& next, float blendTime, float nextBlendTime) {
    gx::ResourceManager* resources = gx::ResourceManager::getInstance();
    const std::string nextInModel = joinSkinPath(getModelPath(), next);
    const std::string nextFile =
        resources->isFileExistGame(nextInModel) ? nextInModel : joinSkinPath(getModelFolder(), next);
    // The next clip is requested early but not listened for; onClipEnd looks for it again through
    // setAction.
    if (!skinFileExists(nextFile))
        resources->toDownloadRes(nextFile);

    const std::string file = joinSkinPath(folder, name);
    auto play = [this, folder, name, next, blendTime, nextBlendTime] {
        playAction(folder, name, blendTime);
        _nextAction = next;
        _nextBlendTime = nextBlendTime;
    };
    if (skinFileExists(file)) {
        play();
        return;
    }
    waitForFile(file, _clipListener, [this, play] {
        removeListener(_clipListener);
        play();
    });
}

void SkinNode::onClipEnd() {
    if (_nextAction.empty())
        return;
    // Moved to a local first, because setAction takes the name by reference and clears
    // _nextAction.
    const std::string next = std::move(_nextAction);
    _nextAction.clear();
    setAction(next, _nextBlendTime);
}

void SkinNode::advanceAnimation(float dt) {
    if (!_hasModel || !_clipAction)
        return;
    _actionPending = false;
    // Counts for one step only and is not scaled: speed 2, dt 0.5 and a skip of 3 give advance(1,
    // 3).
    const float extra = _extraTime;
    _extraTime = 0.0f;
    // The bones it poses mark the palettes themselves; an ended clip poses nothing.
    _clipAction->advance(_speed * dt, extra);
}

void SkinNode::setLoop(bool loop) {
    _loop = loop;
    if (_clipAction)
        _clipAction->setLoop(loop);
}

void SkinNode::setSpeed(float speed) {
    _speed = speed;
    updateClipQuality();
}

void SkinNode::replayAction() {
    if (_hasModel && _clipAction)
        _clipAction->restart();
}

float SkinNode::getActionTime() const {
    if (!_clipAction)
        return 0.0f;
    return _clipAction->getLastTime() * _clipAction->getDuration();
}
