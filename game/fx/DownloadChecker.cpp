/*
 * Finds out whether one effect can be shown, by collecting the files it needs that are not there
 * yet and waiting until they arrive. waitForEffectFile serves when the effect file itself is
 * awaited and leads on to checkContents, which fills two waiting lists. Arrival events then
 * shorten the lists, and finish answers true when both are empty, or false as soon as a file
 * cannot be had or read. Both request and finish can end the object, so code after them touches no
 * member unless request returned true.
 */
#include "game/fx/DownloadChecker.h"

#include <memory>

#include "director/Director.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "game/fx/EffectArchetype.h"
#include "game/fx/FxArchetypeCache.h"
#include "game/fx/ParticleArchetype.h"
#include "io/FileUtils.h"
#include "io/ResourceManager.h"

namespace gx {
namespace fx {

namespace {

bool checkedFileExists(const std::string& path) {
    return FileUtils::getInstance()->isFileExist(path);
}

// The material of a drawable layer; hang layers have none.
const EffectMaterial* layerMaterial(const LayerArchetype& layer) {
    switch (layer.type) {
    case ELayerTypeGeometry:
        return &static_cast<const GeometryLayerArchetype&>(layer).material;
    case ELayerTypeModel:
        return &static_cast<const ModelLayerArchetype&>(layer).material;
    case ELayerTypeParticle:
        return &static_cast<const ParticleLayerArchetype&>(layer).material;
    case ELayerTypeHang:
        break;
    }
    return nullptr;
}

// Swap-remove of the entry equal to text; false when none is.
bool removeWaited(std::vector<const std::string*>& list, const std::string& text) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (*list[i] == text) {
            list[i] = list.back();
            list.pop_back();
            return true;
        }
    }
    return false;
}

} // namespace

DownloadChecker::DownloadChecker(const std::string& name) : _name(name) {
    _missingFiles.reserve(30);
    _missingParticleFiles.reserve(10);
    _callbacks.reserve(4);
}

DownloadChecker::~DownloadChecker() {
    removeListener();
}

void DownloadChecker::addCallback(const Callback& callback) {
    if (callback)
        _callbacks.push_back(callback);
}

void DownloadChecker::removeListener() {
    // The member is emptied before the dispatcher is called, so a second call finds nothing to
    // remove. The destructor comes here too, and at shutdown the Director may already be gone,
    // hence the test with exists() before getInstance.
    EventListenerCustom* listener = _listener.get();
    _listener.reset();
    if (listener != nullptr && Director::exists())
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

void DownloadChecker::listen(const std::function<void(const std::string&)>& arrived) {
    removeListener();
    _listener.reset(Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        ResourceManager::EVENT_MISSING_RESOURCE_GET, [arrived](EventCustom* event) {
            const char* text = static_cast<const char*>(event->getUserData());
            if (text == nullptr)
                return;
            // A copy: the step may end the checker, and the listener with this closure.
            const std::function<void(const std::string&)> step = arrived;
            step(text);
        }));
}

bool DownloadChecker::request(const std::vector<const std::string*>& paths) {
    // Lives on the stack, so it can still be asked after the checker is deleted, when reading
    // _life or another member would be invalid.
    const std::weak_ptr<char> alive = _life;
    for (const std::string* path : paths) {
        // A copy: the name may live in this checker, which the handler may end.
        const std::string name = *path;
        ResourceManager::getInstance()->toDownloadRes(name);
        if (alive.expired())
            return false;
    }
    return true;
}

void DownloadChecker::waitForEffectFile() {
    if (!request({&_name}))
        return;
    listen([this](const std::string& text) {
        if (text != _name)
            return;
        removeListener();
        checkContents(_name);
    });
}

DownloadChecker::Need DownloadChecker::note(const std::string& path, std::vector<const std::string*>& list) {
    // Present also covers an empty path and one listed before: neither adds an entry, so a texture
    // shared by three layers is waited for once and its single arrival clears it.
    if (path.empty() || _listed.count(path) != 0 || checkedFileExists(path))
        return Need::Present;
    // Waiting for a file that no download brings would block this effect for the rest of
    // the run.
    if (!ResourceManager::getInstance()->isFileExistGame(path))
        return Need::Unavailable;
    // Keeps the address and not a copy, so path has to be a string that outlasts the wait, such as
    // an archetype's field; a temporary would leave a dangling pointer.
    list.push_back(&path);
    _listed.insert(path);
    return Need::Waiting;
}

void DownloadChecker::checkContents(const std::string& name) {
    FxArchetypeCache* cache = FxArchetypeCache::getInstance();
    const EffectArchetype* effect = cache->getEffectArchetype(name, 0);
    if (effect == nullptr) {
        finish(false);
        return;
    }
    for (const std::unique_ptr<LayerArchetype>& layer : effect->layers) {
        const EffectMaterial* material = layerMaterial(*layer);
        if (material == nullptr)
            continue;
        bool available = true;
        if (layer->type == ELayerTypeModel) {
            available = note(static_cast<const ModelLayerArchetype&>(*layer).modelPath, _missingFiles) !=
                        Need::Unavailable;
        } else if (layer->type == ELayerTypeParticle) {
            const std::string& particlePath = static_cast<const ParticleLayerArchetype&>(*layer).particlePath;
            // A particle file listed by an earlier layer is skipped here, since its mesh is looked
            // up when the file arrives. One that is already there is read at once for its mesh
            // path.
            const bool fresh = !particlePath.empty() && _listed.count(particlePath) == 0;
            if (fresh && !checkedFileExists(particlePath)) {
                // Kept apart from the other files because its arrival is not the end:
                // onContentArrived must still read it to learn its mesh.
                available = note(particlePath, _missingParticleFiles) != Need::Unavailable;
            } else if (fresh) {
                const ParticleArchetype* particle = cache->getParticleArchetype(particlePath, 0);
                if (particle == nullptr) {
                    finish(false);
                    return;
                }
                available = note(particle->meshPath, _missingFiles) != Need::Unavailable;
            }
        }
        // The && stops at the first unavailable path, so nothing more is noted once the answer is
        // certain to be false.
        for (const std::string* path :
             {&material->texturePath, &material->secondTexturePath, &material->maskTexturePath})
            available = available && note(*path, _missingFiles) != Need::Unavailable;
        if (!available) {
            finish(false);
            return;
        }
    }
    if (_missingFiles.empty() && _missingParticleFiles.empty()) {
        finish(true);
        return;
    }
    // Walks a copy: the lists are this checker's, which a download handler may end.
    std::vector<const std::string*> requests(_missingParticleFiles);
    requests.insert(requests.end(), _missingFiles.begin(), _missingFiles.end());
    if (!request(requests))
        return;
    listen([this](const std::string& text) { onContentArrived(text); });
}

// With only a particle file P waited for, whose mesh M is missing, P's arrival empties the
// particle list and puts M into _missingFiles; M's arrival then empties that list too and the
// answer is true.
void DownloadChecker::onContentArrived(const std::string& text) {
    if (removeWaited(_missingParticleFiles, text)) {
        const ParticleArchetype* particle = FxArchetypeCache::getInstance()->getParticleArchetype(text, 0);
        if (particle == nullptr) {
            finish(false);
            return;
        }
        switch (note(particle->meshPath, _missingFiles)) {
        case Need::Unavailable:
            finish(false);
            return;
        case Need::Waiting:
            // The new mesh now holds the answer back. The result of request is not needed, because
            // nothing of the checker is used after it.
            request({&particle->meshPath});
            return;
        case Need::Present:
            // Already waited for: the check goes on waiting for it.
            if (!particle->meshPath.empty() && !checkedFileExists(particle->meshPath))
                return;
            break;
        }
    } else if (!removeWaited(_missingFiles, text)) {
        return;
    }
    if (_missingFiles.empty() && _missingParticleFiles.empty())
        finish(true);
}

void DownloadChecker::finish(bool result) {
    removeListener();
    // Moved into a local, so a callback added while these run cannot grow the vector being walked.
    std::vector<Callback> callbacks = std::move(_callbacks);
    _callbacks.clear();
    // Owns this checker from here: it goes when the callbacks have run.
    std::unique_ptr<DownloadChecker> self =
        FxArchetypeCache::getInstance()->takeFinishedChecker(_name, result);
    for (const Callback& callback : callbacks)
        callback(result);
}

} // namespace fx
} // namespace gx
