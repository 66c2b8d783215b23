#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "2d/Scene.h"
#include "director/DirectorStats.h"
#include "base/BindingAnnotations.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/SizeCaps.h"
#include "base/TrackedRef.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "math/Mat4.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace gx {

class ActionManager;
class EventCustom;
class EventDispatcher;
class GLView;
class Node;
class Renderer;
class Scheduler;
enum class SetIntervalReason : char;
class TextureCache;
class TransitionScene;
class Console;
namespace experimental {
class FrameBuffer;
}

// The one Director: it owns the main thread's engine services and draws every frame.
// Its main loop is also where it is torn down: end, restart and a soft restart
// (purification) only set a request that the next pass serves, also while the
// animation is stopped.
class Director : public Ref {
public:
    // The custom events the Director dispatches; all but the reset carry the Director.
    static const char* const EVENT_PROJECTION_CHANGED;
    static const char* const EVENT_BEFORE_SET_NEXT_SCENE;
    static const char* const EVENT_AFTER_SET_NEXT_SCENE;
    static const char* const EVENT_AFTER_DRAW;
    static const char* const EVENT_BEFORE_DRAW;
    static const char* const EVENT_AFTER_VISIT;
    static const char* const EVENT_BEFORE_UPDATE;
    static const char* const EVENT_AFTER_UPDATE;
    static const char* const EVENT_RESET;

    // How the projection matrix is built from the window size.
    enum class Projection { _2D = 0, _3D = 1, CUSTOM = 2, DEFAULT = _3D };
    // Any other value: the stack operations do nothing and getMatrix answers the model-view top.
    enum class MatrixStackType { MODELVIEW = 0, PROJECTION = 1, TEXTURE = 2 };

    // Created and initialised on first use.
    static Director* getInstance();
    // Whether a Director lives now; asks without creating one.
    static bool exists() { return s_sharedDirector != nullptr; }
    // The living Director's content scale factor; 1 without one, as in tools and tests.
    static float currentContentScaleFactor() {
        return s_sharedDirector ? s_sharedDirector->getContentScaleFactor() : 1.0f;
    }

    ~Director() override;

    // Frame loop (DirectorLoop.cpp)

    // One pass: stores the main-loop time, then serves a purge or restart request, or
    // draws a frame and clears the current autorelease pool unless the animation is stopped.
    GX_FRAME_STEP(Frame) void mainLoop();
    // The same with the caller's delta time; from then on the Director never measures time itself.
    void mainLoop(float dt);
    GX_FRAME_STEP(Frame) void drawScene();
    // Wall-clock milliseconds of the last pass, wrapped into a signed 32-bit int.
    int getMainLoopTime() const;
    // What getMainLoopTime answers until the next pass, for code that steps the scheduler
    // without the main loop (tests and tools driving a clock of their own).
    static void setMainLoopTime(int milliseconds);
    // A frame-skip advisor for optional work: true every other call, two calls out of
    // three once the frame rate stayed below 30 for 60 calls.
    bool checkSkipRender();

    // Animation control (Director.cpp)

    void startAnimation();
    virtual void startAnimation(SetIntervalReason reason);
    // Drawing stops; the main loop still runs and serves requests.
    void stopAnimation() { _invalid = true; }
    bool isValid() const { return !_invalid; }
    void setAnimationInterval(float interval);
    virtual void setAnimationInterval(float interval, SetIntervalReason reason);
    float getAnimationInterval() const { return _animationInterval; }
    // Four frames a second and no scheduler updates until resume.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }

    float getDeltaTime() const { return _deltaTime; }
    void setNextDeltaTimeZero(bool nextDeltaTimeZero) { _nextDeltaTimeZero = nextDeltaTimeZero; }
    bool isNextDeltaTimeZero() const { return _nextDeltaTimeZero; }
    float getFrameRate() const { return _frameRate; }
    unsigned int getTotalFrames() const { return _totalFrames; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }
    int getTargetPlatform() const { return 1; }

    // One touch each, handed to the GL view, so that scripts can feed touches in.
    GX_FRAME_STEP(Touch) virtual void handleTouchesBegin(intptr_t id, float x, float y);
    GX_FRAME_STEP(Touch) virtual void handleTouchesMove(intptr_t id, float x, float y);
    GX_FRAME_STEP(Touch) virtual void handleTouchesEnd(intptr_t id, float x, float y);
    GX_FRAME_STEP(Touch) virtual void handleTouchesCancel(intptr_t id, float x, float y);

    // Teardown requests (DirectorReset.cpp)

    // Ends the process with status 0 at the next pass.
    void end();
    // Resets the Director in place and starts it again at the next pass.
    void restart();
    // At the next pass the Director is destroyed, the GL view kept, and the callback run
    // (it builds the game again). An empty callback changes nothing.
    void runPurification(const std::function<void()>& callback);

    // View and scenes (DirectorScenes.cpp)

    // A view is remembered for later Directors; null stands for the remembered view.
    // A new view gets the GPU information gathered, the GL defaults and the projection.
    GX_SCRIPT_REFUSED("the application's own wiring; the Director keeps the view the application gave it")
    void setOpenGLView(GLView* openGLView);
    GLView* getOpenGLView() const { return _openGLView; }

    // Each scene call only chooses the next scene: the switch happens at the next drawn frame.
    // Each refuses a null scene with a log line (scripts get an error naming the call).
    // The first scene; the animation starts.
    void runWithScene(GX_NOT_NULL Scene* scene);
    // The covered scene stays alive and keeps its state.
    void pushScene(GX_NOT_NULL Scene* scene);
    // Replaces the top of the stack; the leaving scene is cleaned up.
    void replaceScene(GX_NOT_NULL Scene* scene);
    // The scene below comes back; popping the last one ends the Director.
    void popScene();
    void popToRootScene() { popToSceneStackLevel(1); }
    // Level 0 ends the Director; a level at or above the stack's size does nothing.
    void popToSceneStackLevel(int level);
    Scene* getRunningScene() const { return _runningScene.get(); }
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    // Drawn after the scene every frame; entered at once.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return _notificationNode.get(); }
    // Frees what the caches can give back (low memory).
    void purgeCachedData();

    void setClearColor(const Color4F& clearColor);
    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);
    bool isDisplayStats() const { return _displayStats; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    // One statistics step; each frame runs it with true while the display is on.
    void showStats(bool show);

    // Projection and coordinates (DirectorProjection.cpp)

    // Sets the viewport and the projection for the window size, then dispatches
    // "director_projection_changed"; nothing while the window has a zero side.
    void setProjection(Projection projection);
    Projection getProjection() const { return _projection; }
    // The eye distance at which a 60 degree vertical field of view spans the window height.
    float getZEye() const;
    // The whole window, in points.
    void setViewport();

    const Size& getWinSize() const { return _winSizeInPoints; }
    Size getWinSizeInPixels() const;
    // Of the GL view; zero without one.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    void setContentScaleFactor(float scaleFactor);
    float getContentScaleFactor() const { return _contentScaleFactor; }

    // View points (origin top left) to GL coordinates and back, through the current
    // projection and model-view; without a GL view the point comes back unchanged.
    Vec2 convertToGL(const Vec2& point) const;
    Vec2 convertToUI(const Vec2& point) const;

    // The matrix stacks every drawing node reads. Popping refuses to empty a stack.
    void pushMatrix(MatrixStackType type);
    // A push that loads `mat` in the same step, as every node's visit does.
    void pushMatrix(MatrixStackType type, const Mat4& mat);
    void popMatrix(MatrixStackType type);
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& mat);
    void multiplyMatrix(MatrixStackType type, const Mat4& mat);
    Mat4 getMatrix(MatrixStackType type) const;
    // One identity on each stack and a single projection stack.
    void resetMatrixStack();
    // Projection stacks by view index; index 0 is the one the projection and the nodes use.
    // An index at or beyond the size is refused (getProjectionMatrix answers identity).
    GX_SCRIPT_SAFE("at most 64 stacks; every stack operation checks its index")
    void initProjectionMatrixStack(GX_AT_MOST(gx::SizeCaps::kProjectionStacks) size_t stackCount);
    size_t getProjectionMatrixStackSize() const { return _projectionMatrixStackList.size(); }
    void pushProjectionMatrix(size_t index);
    void popProjectionMatrix(size_t index);
    void loadProjectionIdentityMatrix(size_t index);
    void loadProjectionMatrix(const Mat4& mat, size_t index);
    void multiplyProjectionMatrix(const Mat4& mat, size_t index);
    Mat4 getProjectionMatrix(size_t index) const;

    // Services

    // Every frame needs the three services: null is refused with a log line.
    Scheduler* getScheduler() const { return _scheduler.get(); }
    GX_SCRIPT_SAFE("the frames update the new scheduler, with the Director's action manager moved onto it; "
                   "what runs on the old one stops until a script steps it")
    void setScheduler(GX_NOT_NULL Scheduler* scheduler);
    ActionManager* getActionManager() const { return _actionManager.get(); }
    GX_SCRIPT_SAFE("the Director's scheduler steps the new action manager in place of the old one; the "
                   "actions on the old one stop until a script steps it")
    void setActionManager(GX_NOT_NULL ActionManager* actionManager);
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }
    GX_SCRIPT_REFUSED("the Director's own wiring: the listeners on its dispatcher would go quiet; turn input "
                      "off with dispatcher:setInputEnabled(false)")
    void setEventDispatcher(GX_NOT_NULL EventDispatcher* dispatcher);
    Renderer* getRenderer() const { return _renderer.get(); }
    TextureCache* getTextureCache() const { return _textureCache; }
    // The debug console; null when the build leaves it out.
    Console* getConsole() const { return _console.get(); }

protected:
    // The GL view's design resolution sets the window size and re-applies the projection.
    friend class GLView;

    Director() = default;
    bool init();
    void setDefaultValues();

    void calculateDeltaTime();
    void setNextScene();
    // The scene a transition entered, when the transition leaves before that scene took
    // over: it leaves too, or it stays on stage with its updates and listeners for good.
    void leaveInSceneOf(const TransitionScene* transition, bool cleanup);
    // The stack the type names, or null for an unknown type.
    std::vector<Mat4>* matrixStack(MatrixStackType type);
    const std::vector<Mat4>* matrixStack(MatrixStackType type) const;
    std::vector<Mat4>* projectionStack(size_t index, const char* operation);

    void purgeDirector();
    void restartDirector();
    void reset();

    // DirectorConsole.cpp: the console is made with the Director, listening only when the
    // settings enable it, and stopped before the services its commands reach go away.
    void createConsole();
    void destroyConsole();
    // A paused frame skips the scheduler's timers, but the functions queued for the main
    // thread still run: a console "director resume" arrives through that queue.
    void runQueuedFunctionsWhilePaused();
    void noteActionManagerUsed(ActionManager* actionManager);

    bool _purgeDirectorInNextLoop = false;
    bool _restartDirectorInNextLoop = false;

    // Never empty once initialised: each holds at least the matrix on top.
    std::vector<Mat4> _modelViewMatrixStack;
    std::vector<std::vector<Mat4>> _projectionMatrixStackList;
    std::vector<Mat4> _textureMatrixStack;

    RefPtr<Scheduler> _scheduler;
    RefPtr<ActionManager> _actionManager;
    // Every manager this Director made or was given, still alive: each is emptied at its end,
    // as nothing steps them after it (their entries and nodes would keep each other).
    std::vector<TrackedRef<ActionManager>> _actionManagersUsed;
    RefPtr<EventDispatcher> _eventDispatcher;

    RefPtr<EventCustom> _eventProjectionChanged;
    RefPtr<EventCustom> _eventBeforeDraw;
    RefPtr<EventCustom> _eventAfterDraw;
    RefPtr<EventCustom> _eventAfterVisit;
    RefPtr<EventCustom> _eventBeforeUpdate;
    RefPtr<EventCustom> _eventAfterUpdate;
    RefPtr<EventCustom> _eventResetDirector;
    RefPtr<EventCustom> _beforeSetNextScene;
    RefPtr<EventCustom> _afterSetNextScene;

    float _deltaTime = 0.0f;
    bool _deltaTimePassedByCaller = false;

    GLView* _openGLView = nullptr;
    TextureCache* _textureCache = nullptr;

    float _animationInterval = 0.0f;
    float _oldAnimationInterval = 0.0f;

    bool _displayStats = false;
    std::unique_ptr<DirectorStats> _stats;
    float _frameRate = 0.0f;
    bool _paused = false;

    unsigned int _totalFrames = 0;
    float _secondsPerFrame = 1.0f;

    RefPtr<Scene> _runningScene;
    // Not retained: the scene stack holds it.
    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;

    std::chrono::steady_clock::time_point _lastUpdate;
    bool _nextDeltaTimeZero = false;

    Projection _projection = Projection::DEFAULT;
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;

    RefPtr<Node> _notificationNode;
    std::unique_ptr<Renderer> _renderer;
    RefPtr<Console> _console;
    // Retained: the frame buffer that adopted the view's framebuffer.
    experimental::FrameBuffer* _defaultFBO = nullptr;

    std::thread::id _animationThreadId;
    // True while the animation is stopped: drawing is skipped.
    bool _invalid = true;

private:
    // Process-wide: they outlive the Director a soft restart destroys.
    static Director* s_sharedDirector;
    static int s_mainLoopTime;
    static bool s_purification;
    static std::function<void()> s_purificationCallback;
    // Not retained: found again through RefTracker by address and id.
    static TrackedRef<GLView> s_rememberedView;

    // The resource manager's announcements go out on this Director's event dispatcher.
    static void announceMissingResource(const std::string& name);

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;
};

} // namespace gx
