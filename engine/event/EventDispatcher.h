#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/BindingAnnotations.h"
#include "base/Ref.h"
#include "event/EventListener.h"

namespace gx {

class Event;
class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;
class Scene;

// Delivers every engine event to the listeners filed under its listener id, ordered by
// fixed priority or by the place of their node in the running scene. Callbacks may add,
// remove, pause and dispatch again: every change of the lists waits for a safe point.
// Main thread only.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // The Director's running scene, asked when scene-graph order and touch cameras are needed.
    void setRunningSceneProvider(std::function<Scene*()> provider);

    // Ordered by the node's place in the running scene.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Lower runs earlier; 0 is refused (it marks scene-graph listeners).
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Filed at fixed priority 1. Autoreleased.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    // Touch, keyboard, mouse and acceleration kinds; other types are ignored.
    void removeEventListenersForType(EventListener::Type listenerType);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& customEventName);
    // Keeps the listeners of the reserved custom ids.
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    // Un-pauses and marks the node for re-sorting.
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    void setPriority(EventListener* listener, int fixedPriority);

    // Listeners filed and waiting to be filed, for the run's statistics.
    std::size_t getListenerCount() const;

    // While disabled, dispatchEvent does nothing at all.
    void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
    bool isEnabled() const { return _isEnabled; }
    // While input is off, touch, keyboard, mouse, acceleration, controller and focus events
    // are dropped; custom events keep flowing (a scene transition holds input back this way).
    void setInputEnabled(bool isInputEnabled) { _isInputEnabled = isInputEnabled; }
    bool isInputEnabled() const { return _isInputEnabled; }

    // A script may send any event but an input event of a kind this dispatcher is dispatching
    // now (GX_FRAME_STEP); custom events nest.
    void dispatchEvent(GX_FRAME_STEP(Dispatch) Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    // A bucket exists for the id (its listeners may all be waiting to leave).
    bool hasEventListener(const EventListener::ListenerID& listenerID) const;

    // Marks the node and its descendants for re-sorting.
    void setDirtyForNode(Node* node);

private:
    friend class Node;
    // Every live dispatcher drops the node's listeners: called by the node's destructor, as
    // a listener may have been added for it through any dispatcher, not only its own.
    static void forgetNode(Node* node);
    bool knowsNode(Node* node) const;

    // Pauses or resumes the target's listeners (and its subtree's when recursive).
    void setPausedForTarget(Node* target, bool paused, bool recursive);
    // The listeners of one id. Each knows its slot, so a removal takes it out without a
    // search; a removal outside a dispatch empties the slot, and the lists close up once half
    // of one is empty slots, or before a walk or a sort (the walks never see an empty slot).
    class EventListenerVector {
    public:
        // Listeners in the lists, empty slots not counted.
        size_t size() const;
        bool empty() const;
        void push_back(EventListener* listener);
        // The list whose slot holds the listener, else null.
        std::vector<EventListener*>* listHolding(const EventListener* listener) const;
        // Empties the slot of a listener the bucket holds.
        void takeOut(EventListener* listener);
        // Marks a listener the bucket holds as leaving its slot later.
        void markLeaving(EventListener* listener, EventListener::Leaving when);
        // Takes out every listener leaving its slot, into `released`.
        void takeOutLeaving(std::vector<EventListener*>* released);
        void compact();
        // Slots follow a list's order again after a sort.
        static void renumber(std::vector<EventListener*>& list);
        void clearSceneGraphListeners() {
            _sceneGraphListeners.reset();
            _sceneGraphEmpty = 0;
        }
        void clearFixedPriorityListeners() {
            _fixedListeners.reset();
            _fixedEmpty = 0;
        }
        std::vector<EventListener*>* getFixedPriorityListeners() const { return _fixedListeners.get(); }
        std::vector<EventListener*>* getSceneGraphPriorityListeners() const {
            return _sceneGraphListeners.get();
        }
        ssize_t getGt0Index() const { return _gt0Index; }
        void setGt0Index(ssize_t index) { _gt0Index = index; }

        // Marks the lists walked while it lives: they are neither sorted nor closed up then.
        class WalkScope {
        public:
            explicit WalkScope(EventListenerVector* listeners) : _listeners(listeners) {
                ++_listeners->_walks;
            }
            ~WalkScope() { --_listeners->_walks; }
            WalkScope(const WalkScope&) = delete;
            WalkScope& operator=(const WalkScope&) = delete;

        private:
            EventListenerVector* _listeners;
        };
        bool isWalked() const { return _walks != 0; }

    private:
        std::unique_ptr<std::vector<EventListener*>> _fixedListeners;
        std::unique_ptr<std::vector<EventListener*>> _sceneGraphListeners;
        // Leading fixed listeners with a negative priority after the last fixed sort.
        ssize_t _gt0Index = 0;
        size_t _fixedEmpty = 0;
        size_t _sceneGraphEmpty = 0;
        size_t _leaving = 0;
        // Walks of these lists under way.
        int _walks = 0;
    };

    enum DirtyFlag {
        NONE = 0,
        FIXED_PRIORITY = 1 << 0,
        SCENE_GRAPH_PRIORITY = 1 << 1,
        ALL = FIXED_PRIORITY | SCENE_GRAPH_PRIORITY,
    };

    // Enabled, not paused, registered and not leaving its slot.
    static bool isEligible(const EventListener* listener) {
        return listener->_isEnabled && !listener->_paused && listener->_isRegistered &&
               listener->_leaving == EventListener::Leaving::NO;
    }

    // A per-listener step; true ends the walk.
    typedef std::function<bool(EventListener*)> ListenerStep;

    // Not registered, and not leaving the list of another dispatcher that dispatches (one
    // that does not lets it go at once); complete.
    bool mayRegister(EventListener* listener);
    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    EventListenerVector* getListeners(const EventListener::ListenerID& listenerID) const;
    void removeEventListenersForListenerID(const EventListener::ListenerID& listenerID);

    void setDirty(const EventListener::ListenerID& listenerID, int flag);
    void updateDirtyFlagForSceneGraph();
    void sortEventListeners(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID, Node* rootNode);
    void visitTarget(Node* node, bool isRootNode);
    Scene* getRunningScene() const;

    // The generic walk; the step is inlined, as every non-touch event takes this path.
    template <class Step> void dispatchEventToListeners(EventListenerVector* listeners, const Step& onEvent);
    void dispatchTouchEventToListeners(EventListenerVector* listeners, const ListenerStep& onEvent);
    void dispatchTouchEvent(EventTouch* event);
    void updateListeners(Event* event);
    // Takes out the listeners removed alone during a dispatch, once no walk runs, into
    // `released`.
    void cleanToRemovedListeners(std::vector<EventListener*>* released);
    void endDispatch();

    std::unordered_map<EventListener::ListenerID, EventListenerVector*> _listenerMap;
    std::unordered_map<EventListener::ListenerID, int> _priorityDirtyFlagMap;
    std::unordered_map<Node*, std::vector<EventListener*>*> _nodeListenersMap;
    // Order numbers of the last scene-graph sort; higher is asked earlier.
    std::unordered_map<Node*, int> _nodePriorityMap;
    // Working list of a scene-graph sort: nodes with listeners in visiting order.
    std::vector<Node*> _visitedNodes;
    std::vector<EventListener*> _toAddedListeners;
    // Listeners removed alone during a dispatch; they still stand in their lists.
    std::vector<EventListener*> _toRemovedListeners;
    std::set<Node*> _dirtyNodes;
    int _inDispatch = 0;
    bool _isEnabled = false;
    bool _isInputEnabled = true;
    int _nodePriorityIndex = 0;
    std::set<std::string> _internalCustomListenerIDs;
    std::function<Scene*()> _runningSceneProvider;
};

} // namespace gx
