#include "director/Director.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "2d/Scene.h"
#include "actions/ActionManager.h"
#include "3d/Camera.h"
#include "3d/Sprite3DCache.h"
#include "scheduler/AsyncTaskPool.h"
#include "renderer/Configuration.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "base/Log.h"
#include "base/ScriptEngineHolder.h"
#include "event/Touch.h"
#include "io/ResourceManager.h"
#include "network/Console.h"
#include "platform/AccelerometerDispatcher.h"
#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/GLView.h"
#include "renderer/FrameBuffer.h"
#include "renderer/Material.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/VisitingCamera.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerFunctionQueue.h"

namespace gx {

const char* const Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* const Director::EVENT_BEFORE_SET_NEXT_SCENE = "director_before_set_next_scene";
const char* const Director::EVENT_AFTER_SET_NEXT_SCENE = "director_after_set_next_scene";
const char* const Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* const Director::EVENT_BEFORE_DRAW = "director_before_draw";
const char* const Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* const Director::EVENT_BEFORE_UPDATE = "director_before_update";
const char* const Director::EVENT_AFTER_UPDATE = "director_after_update";
const char* const Director::EVENT_RESET = "director_reset";

Director* Director::s_sharedDirector = nullptr;
int Director::s_mainLoopTime = 0;
bool Director::s_purification = false;
std::function<void()> Director::s_purificationCallback;
TrackedRef<GLView> Director::s_rememberedView;

namespace {

constexpr int kDefaultFPS = 60;

// Objects a script may hold that other threads let go are let go through this scheduler's
// queue, on the main thread; null takes none.
void handScriptReleasesTo(Scheduler* scheduler) {
    ScriptEngineHolder::ScriptThreadQueue queue;
    if (scheduler)
        queue = [functions = scheduler->getFunctionQueue()](std::function<void()> function) {
            functions->push(std::move(function));
        };
    ScriptEngineHolder::setScriptThreadQueue(std::move(queue));
}

RefPtr<EventCustom> directorEvent(const char* name, void* userData) {
    auto event = RefPtr<EventCustom>::adopt(new EventCustom(name));
    event->setUserData(userData);
    return event;
}

// Touches ask for GL coordinates through the Director of the moment; none converts nothing.
Vec2 touchViewToGL(const Vec2& point) {
    return Director::exists() ? Director::getInstance()->convertToGL(point) : point;
}

// What the renderer reads of the visiting camera.
int visitingCameraFlag() {
    const Camera* camera = Camera::getVisitingCamera();
    return camera ? camera->getCameraFlag() : -1;
}

float depthInVisitingView(const Mat4& transform) {
    const Camera* camera = Camera::getVisitingCamera();
    return camera ? camera->getDepthInView(transform) : 0.0f;
}

bool isDefaultCameraVisiting() {
    const Camera* camera = Camera::getVisitingCamera();
    const Scene* scene = Director::exists() ? Director::getInstance()->getRunningScene() : nullptr;
    return camera && scene && scene->getDefaultCamera() == camera;
}

Vec2 projectThroughVisitingCamera(const Vec3& point) {
    const Camera* camera = Camera::getVisitingCamera();
    return camera ? camera->projectGL(point) : Vec2();
}

Rect directorVisibleRect() {
    Director* director = Director::getInstance();
    return Rect(director->getVisibleOrigin(), director->getVisibleSize());
}

} // namespace

void Director::announceMissingResource(const std::string& name) {
    EventDispatcher* dispatcher = s_sharedDirector ? s_sharedDirector->getEventDispatcher() : nullptr;
    if (dispatcher == nullptr) {
        log("ResourceManager: no event dispatcher to announce %s", name.c_str());
        return;
    }
    // Each announcement owns its text, so a listener that announces again cannot change it.
    std::string arrived = name;
    dispatcher->dispatchCustomEvent(ResourceManager::EVENT_MISSING_RESOURCE_GET, &arrived[0]);
}

Director* Director::getInstance() {
    if (!s_sharedDirector) {
        s_sharedDirector = new Director();
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

bool Director::init() {
    setDefaultValues();
    _scenesStack.reserve(15);
    _lastUpdate = std::chrono::steady_clock::now();
    _secondsPerFrame = 1.0f;
    _paused = false;
    _purgeDirectorInNextLoop = false;
    _restartDirectorInNextLoop = false;
    _invalid = false;
    _winSizeInPoints = Size();
    _openGLView = nullptr;
    _contentScaleFactor = 1.0f;
    resetMatrixStack();

    _scheduler = RefPtr<Scheduler>::adopt(new Scheduler());
    _actionManager = RefPtr<ActionManager>::adopt(new ActionManager());
    noteActionManagerUsed(_actionManager.get());
    // Actions step before every other per-frame update.
    _scheduler->scheduleUpdate(_actionManager.get(), Scheduler::PRIORITY_SYSTEM, false);

    _eventDispatcher = RefPtr<EventDispatcher>::adopt(new EventDispatcher());
    _eventDispatcher->setRunningSceneProvider([this] { return _runningScene.get(); });
    _beforeSetNextScene = directorEvent(EVENT_BEFORE_SET_NEXT_SCENE, this);
    _afterSetNextScene = directorEvent(EVENT_AFTER_SET_NEXT_SCENE, this);
    _eventAfterDraw = directorEvent(EVENT_AFTER_DRAW, this);
    _eventBeforeDraw = directorEvent(EVENT_BEFORE_DRAW, this);
    _eventAfterVisit = directorEvent(EVENT_AFTER_VISIT, this);
    _eventBeforeUpdate = directorEvent(EVENT_BEFORE_UPDATE, this);
    _eventAfterUpdate = directorEvent(EVENT_AFTER_UPDATE, this);
    _eventProjectionChanged = directorEvent(EVENT_PROJECTION_CHANGED, this);
    _eventResetDirector = directorEvent(EVENT_RESET, nullptr);

    _renderer.reset(new (std::nothrow) Renderer());
    RenderState::initialize();
    _textureCache = new TextureCache();
    // Texts for textures are the platform's system-font text.
    Texture2D::setTextRenderer(&Device::getTextureDataForText);
    // Group and primitive commands reach this renderer; the renderer reads the cameras.
    Renderer::setProvider([] { return s_sharedDirector ? s_sharedDirector->getRenderer() : nullptr; });
    // A material pass without a program of its own draws with its target node's.
    Material::setNodeProgramStateProvider([](Node* node) { return node->getGLProgramState(); });
    VisitingCamera::Hooks hooks;
    hooks.cameraFlag = visitingCameraFlag;
    hooks.depthInView = depthInVisitingView;
    hooks.isDefaultCamera = isDefaultCameraVisiting;
    hooks.projectGL = projectThroughVisitingCamera;
    hooks.visibleRect = directorVisibleRect;
    VisitingCamera::setHooks(hooks);

    s_mainLoopTime = 0;
    s_purification = false;
    s_purificationCallback = nullptr;

    // Worker results and missing-resource announcements go to this Director's services.
    AsyncTaskPool::setCompletionScheduler(_scheduler.get());
    Scheduler::setMain(_scheduler.get());
    handScriptReleasesTo(_scheduler.get());
    ResourceManager::setMissingResourceHook(announceMissingResource);
    AccelerometerDispatcher::getInstance()->setEventDispatcher(_eventDispatcher.get());
    Touch::setViewToGLConverter(touchViewToGL);
    createConsole();
    return true;
}

void Director::setDefaultValues() {
    Configuration* conf = Configuration::getInstance();

    const double fps = conf->getValue("gx.fps", Value(kDefaultFPS)).asDouble();
    _animationInterval = static_cast<float>(1.0 / fps);
    _oldAnimationInterval = _animationInterval;

    _displayStats = conf->getValue("gx.display_fps", Value(false)).asBool();
    _stats = std::make_unique<DirectorStats>();

    const std::string projection = conf->getValue("gx.gl.projection", Value("3d")).asString();
    if (projection == "3d") {
        _projection = Projection::_3D;
    } else if (projection == "2d") {
        _projection = Projection::_2D;
    } else if (projection == "custom") {
        _projection = Projection::CUSTOM;
    } else {
        log("Director: unknown projection \"%s\", using 3d", projection.c_str());
        _projection = Projection::DEFAULT;
    }
    const std::string pixelFormat =
        conf->getValue("gx.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pixelFormat == "rgba8888")
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
    else if (pixelFormat == "rgba4444")
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    else if (pixelFormat == "rgba5551")
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGB5A1);
    Image::setPVRImagesHavePremultipliedAlpha(
        conf->getValue("gx.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
}

Director::~Director() {
    destroyConsole();
    // Released in this order, not in member order: the scheduler goes after the scenes
    // that may unschedule from it, the dispatcher last.
    _stats.reset();
    _runningScene.reset();
    _notificationNode.reset();
    // Cached models hold GL buffers: freed while the context still stands.
    Sprite3DCache::destroyInstance();
    AsyncTaskPool::setCompletionScheduler(nullptr);
    handScriptReleasesTo(nullptr);
    // What waits in the queue never runs now; dropped first, since a waiting function may
    // hold an object that holds this scheduler (a model loaded for a sprite), and neither
    // would ever go.
    // A timer's handle may keep the scheduler past this Director: the lower layers find none,
    // also in what the closed queue's functions do as they are destroyed.
    if (Scheduler::getMain() == _scheduler.get())
        Scheduler::setMain(nullptr);
    if (_scheduler)
        _scheduler->getFunctionQueue()->close();
    _scheduler.reset();
    // Entries hold their nodes and nodes hold the manager: with no more frames to free
    // them, the entries are emptied here or the two keep each other alive.
    if (_actionManager)
        _actionManager->removeAllActions();
    _actionManager.reset();
    // Those it had before too: its nodes may still hold one (a node keeps the manager it was
    // made with). Each is held while it lets go of its nodes, which may hold its last reference.
    for (const TrackedRef<ActionManager>& used :
         std::vector<TrackedRef<ActionManager>>(std::move(_actionManagersUsed))) {
        const RefPtr<ActionManager> manager(used.get());
        if (manager)
            manager->removeAllActions();
    }
    RefPtr<EventCustom>* events[] = {&_eventProjectionChanged, &_eventBeforeDraw,    &_eventAfterDraw,
                                     &_eventAfterVisit,        &_eventBeforeUpdate,  &_eventAfterUpdate,
                                     &_eventResetDirector,     &_beforeSetNextScene, &_afterSetNextScene};
    for (RefPtr<EventCustom>* event : events)
        event->reset();
    if (_defaultFBO)
        _defaultFBO->release();
    _renderer.reset();
    RenderState::finalize();
    if (_textureCache) {
        _textureCache->waitForQuit();
        _textureCache->release();
    }
    if (_eventDispatcher) {
        _eventDispatcher->setRunningSceneProvider(nullptr);
        // Readings must not reach a dispatcher that belongs to no Director.
        AccelerometerDispatcher* accelerometer = AccelerometerDispatcher::getInstance();
        if (accelerometer->getEventDispatcher() == _eventDispatcher.get())
            accelerometer->setEventDispatcher(nullptr);
        _eventDispatcher.reset();
    }
    Configuration::destroyInstance();
    s_sharedDirector = nullptr;
    // The scenes left in the stack and the matrix stacks go with the members.
}

void Director::startAnimation() {
    startAnimation(SetIntervalReason::BY_ENGINE);
}

void Director::setAnimationInterval(float interval) {
    setAnimationInterval(interval, SetIntervalReason::BY_GAME);
}

void Director::startAnimation(SetIntervalReason reason) {
    _lastUpdate = std::chrono::steady_clock::now();
    _invalid = false;
    _animationThreadId = std::this_thread::get_id();
    if (Application* application = Application::getInstance())
        application->setAnimationInterval(_animationInterval, reason);
    _nextDeltaTimeZero = true;
}

void Director::setAnimationInterval(float interval, SetIntervalReason reason) {
    _animationInterval = interval;
    // While stopped only the stored value changes; the next start applies it.
    if (!_invalid) {
        stopAnimation();
        startAnimation(reason);
    }
}

void Director::pause() {
    if (_paused)
        return;
    _oldAnimationInterval = _animationInterval;
    setAnimationInterval(0.25f, SetIntervalReason::BY_DIRECTOR_PAUSE);
    _paused = true;
}

void Director::resume() {
    if (!_paused)
        return;
    setAnimationInterval(_oldAnimationInterval, SetIntervalReason::BY_ENGINE);
    _paused = false;
    _deltaTime = 0.0f;
    setNextDeltaTimeZero(true);
}

void Director::handleTouchesBegin(intptr_t id, float x, float y) {
    if (_openGLView)
        _openGLView->handleTouchesBegin(1, &id, &x, &y);
}

void Director::handleTouchesMove(intptr_t id, float x, float y) {
    if (_openGLView)
        _openGLView->handleTouchesMove(1, &id, &x, &y);
}

void Director::handleTouchesEnd(intptr_t id, float x, float y) {
    if (_openGLView)
        _openGLView->handleTouchesEnd(1, &id, &x, &y);
}

void Director::handleTouchesCancel(intptr_t id, float x, float y) {
    if (_openGLView)
        _openGLView->handleTouchesCancel(1, &id, &x, &y);
}

void Director::setActionManager(ActionManager* actionManager) {
    if (!actionManager) {
        log("Director::setActionManager: a null action manager is refused");
        return;
    }
    if (_actionManager.get() == actionManager)
        return;
    // The scheduler steps the Director's action manager: the old one leaves the schedule before
    // it may be freed, and the new one takes its place, before every other update.
    if (_scheduler) {
        if (_actionManager)
            _scheduler->unscheduleUpdate(_actionManager.get());
        _scheduler->scheduleUpdate(actionManager, Scheduler::PRIORITY_SYSTEM, false);
    }
    _actionManager.reset(actionManager);
    noteActionManagerUsed(actionManager);
}

void Director::noteActionManagerUsed(ActionManager* actionManager) {
    // Those gone meanwhile leave the list, so swapping managers keeps it short.
    _actionManagersUsed.erase(
        std::remove_if(_actionManagersUsed.begin(), _actionManagersUsed.end(),
                       [](const TrackedRef<ActionManager>& used) { return !used.get(); }),
        _actionManagersUsed.end());
    for (const TrackedRef<ActionManager>& used : _actionManagersUsed)
        if (used.isSetTo(actionManager))
            return;
    _actionManagersUsed.emplace_back(actionManager);
}

void Director::setScheduler(Scheduler* scheduler) {
    if (!scheduler) {
        log("Director::setScheduler: a null scheduler is refused");
        return;
    }
    if (_scheduler.get() == scheduler)
        return;
    // The Director's action manager moves to the scheduler that runs the frames.
    if (_actionManager) {
        if (_scheduler)
            _scheduler->unscheduleUpdate(_actionManager.get());
        scheduler->scheduleUpdate(_actionManager.get(), Scheduler::PRIORITY_SYSTEM, false);
    }
    // What was handed to the main thread through the old scheduler reaches it through the new
    // one, which forwards nowhere (it may be an old one given back).
    scheduler->getFunctionQueue()->forwardTo(nullptr);
    if (_scheduler)
        _scheduler->getFunctionQueue()->forwardTo(scheduler->getFunctionQueue());
    _scheduler.reset(scheduler);
    // Worker results go to the scheduler that runs the frames.
    AsyncTaskPool::setCompletionScheduler(_scheduler.get());
    Scheduler::setMain(_scheduler.get());
    handScriptReleasesTo(_scheduler.get());
}

void Director::setEventDispatcher(EventDispatcher* dispatcher) {
    if (!dispatcher) {
        log("Director::setEventDispatcher: a null event dispatcher is refused");
        return;
    }
    if (_eventDispatcher.get() == dispatcher)
        return;
    if (_eventDispatcher)
        _eventDispatcher->setRunningSceneProvider(nullptr);
    _eventDispatcher.reset(dispatcher);
    if (_eventDispatcher)
        _eventDispatcher->setRunningSceneProvider([this] { return _runningScene.get(); });
    AccelerometerDispatcher::getInstance()->setEventDispatcher(_eventDispatcher.get());
}

} // namespace gx
