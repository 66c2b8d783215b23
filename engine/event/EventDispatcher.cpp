#include "event/EventDispatcher.h"

#include <algorithm>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/FrameStep.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "event/EventCustom.h"
#include "event/EventListenerAcceleration.h"
#include "event/EventListenerCustom.h"
#include "event/EventListenerFocus.h"
#include "event/EventListenerKeyboard.h"
#include "event/EventListenerMouse.h"
#include "event/EventListenerTouch.h"
#include "event/EventTouch.h"

namespace gx {

namespace {

// Game-controller events are filed here; no listener kind of the system carries it.
const char* const kControllerListenerID = "__gx_controller";

EventListener::ListenerID listenerIdOf(Event* event) {
    switch (event->getType()) {
    case Event::Type::KEYBOARD:
        return EventListenerKeyboard::LISTENER_ID;
    case Event::Type::ACCELERATION:
        return EventListenerAcceleration::LISTENER_ID;
    case Event::Type::MOUSE:
        return EventListenerMouse::LISTENER_ID;
    case Event::Type::FOCUS:
        return EventListenerFocus::LISTENER_ID;
    case Event::Type::GAME_CONTROLLER:
        return kControllerListenerID;
    case Event::Type::CUSTOM:
        return static_cast<EventCustom*>(event)->getEventName();
    default:
        return EventListener::ListenerID();
    }
}

bool isEligible(EventListener* listener) {
    return listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

void releaseAll(std::vector<EventListener*>& listeners) {
    for (EventListener* listener : listeners)
        listener->release();
    listeners.clear();
}

} // namespace

// Bucket

std::size_t EventDispatcher::getListenerCount() const {
    std::size_t count = _toAddedListeners.size();
    for (const auto& entry : _listenerMap)
        count += entry.second->size();
    return count;
}

size_t EventDispatcher::EventListenerVector::size() const {
    size_t count = 0;
    if (_fixedListeners)
        count += _fixedListeners->size();
    if (_sceneGraphListeners)
        count += _sceneGraphListeners->size();
    return count;
}

bool EventDispatcher::EventListenerVector::empty() const {
    return (!_sceneGraphListeners || _sceneGraphListeners->empty()) &&
           (!_fixedListeners || _fixedListeners->empty());
}

void EventDispatcher::EventListenerVector::push_back(EventListener* listener) {
    if (listener->getFixedPriority() == 0) {
        if (!_sceneGraphListeners) {
            _sceneGraphListeners.reset(new std::vector<EventListener*>());
            _sceneGraphListeners->reserve(100);
        }
        _sceneGraphListeners->push_back(listener);
    } else {
        if (!_fixedListeners) {
            _fixedListeners.reset(new std::vector<EventListener*>());
            _fixedListeners->reserve(100);
        }
        _fixedListeners->push_back(listener);
    }
}

// Construction

EventDispatcher::EventDispatcher() {
    _toAddedListeners.reserve(50);
    _toRemovedListeners.reserve(50);
    _internalCustomListenerIDs.insert("event_come_to_foreground");
    _internalCustomListenerIDs.insert("event_come_to_background");
    _internalCustomListenerIDs.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher() {
    // Every listener goes, the reserved ones too.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
    for (auto& entry : _listenerMap)
        delete entry.second;
    _listenerMap.clear();
    for (auto& entry : _nodeListenersMap)
        delete entry.second;
    _nodeListenersMap.clear();
    releaseAll(_toAddedListeners);
}

void EventDispatcher::setRunningSceneProvider(std::function<Scene*()> provider) {
    _runningSceneProvider = std::move(provider);
}

Scene* EventDispatcher::getRunningScene() const {
    return _runningSceneProvider ? _runningSceneProvider() : nullptr;
}

// Node bindings

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener) {
    std::vector<EventListener*>*& listeners = _nodeListenersMap[node];
    if (!listeners)
        listeners = new std::vector<EventListener*>();
    listeners->push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener) {
    auto found = _nodeListenersMap.find(node);
    if (found == _nodeListenersMap.end())
        return;
    std::vector<EventListener*>* listeners = found->second;
    auto it = std::find(listeners->begin(), listeners->end(), listener);
    if (it != listeners->end())
        listeners->erase(it);
    if (listeners->empty()) {
        _nodeListenersMap.erase(found);
        delete listeners;
    }
}

// Adding

void EventDispatcher::addEventListener(EventListener* listener) {
    if (_inDispatch == 0)
        forceAddEventListener(listener);
    else
        _toAddedListeners.push_back(listener);
    listener->retain();
}

void EventDispatcher::forceAddEventListener(EventListener* listener) {
    const EventListener::ListenerID& listenerID = listener->getListenerID();
    EventListenerVector*& listeners = _listenerMap[listenerID];
    if (!listeners)
        listeners = new EventListenerVector();
    listeners->push_back(listener);

    if (listener->getFixedPriority() == 0) {
        setDirty(listenerID, SCENE_GRAPH_PRIORITY);
        Node* node = listener->getAssociatedNode();
        associateNodeAndEventListener(node, listener);
        if (node->isRunning())
            resumeEventListenersForTarget(node);
    } else {
        setDirty(listenerID, FIXED_PRIORITY);
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        log("EventDispatcher: a scene-graph listener needs a listener and a node");
        return;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher: the listener is registered already");
        return;
    }
    if (!listener->checkAvailable())
        return;
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener)
        return;
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is kept for scene-graph listeners");
        return;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher: the listener is registered already");
        return;
    }
    if (!listener->checkAvailable())
        return;
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom*
EventDispatcher::addCustomEventListener(const std::string& eventName,
                                        const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (listener)
        addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

// Dirty marks and sorting

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, int flag) {
    _priorityDirtyFlagMap[listenerID] |= flag;
}

void EventDispatcher::setDirtyForNode(Node* node) {
    if (!node)
        return;
    if (_nodeListenersMap.count(node))
        _dirtyNodes.insert(node);
    for (Node* child : node->getChildren()) {
        if (child)
            setDirtyForNode(child);
    }
}

void EventDispatcher::updateDirtyFlagForSceneGraph() {
    for (Node* node : _dirtyNodes) {
        auto found = _nodeListenersMap.find(node);
        if (found == _nodeListenersMap.end())
            continue;
        for (EventListener* listener : *found->second)
            setDirty(listener->getListenerID(), SCENE_GRAPH_PRIORITY);
    }
    _dirtyNodes.clear();
}

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID) {
    auto found = _priorityDirtyFlagMap.find(listenerID);
    if (found == _priorityDirtyFlagMap.end() || found->second == NONE)
        return;
    const int flag = found->second;
    found->second = NONE;

    if (flag & FIXED_PRIORITY)
        sortEventListenersOfFixedPriority(listenerID);
    if (flag & SCENE_GRAPH_PRIORITY) {
        Node* rootNode = getRunningScene();
        if (rootNode)
            sortEventListenersOfSceneGraphPriority(listenerID, rootNode);
        else
            _priorityDirtyFlagMap[listenerID] = SCENE_GRAPH_PRIORITY; // waits for a running scene
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID) {
    EventListenerVector* listeners = getListeners(listenerID);
    if (!listeners)
        return;
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    if (!fixed)
        return;
    std::stable_sort(fixed->begin(), fixed->end(), [](const EventListener* l1, const EventListener* l2) {
        return l1->getFixedPriority() < l2->getFixedPriority();
    });
    ssize_t index = 0;
    for (EventListener* listener : *fixed) {
        if (listener->getFixedPriority() >= 0)
            break;
        ++index;
    }
    listeners->setGt0Index(index);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID,
                                                             Node* rootNode) {
    EventListenerVector* listeners = getListeners(listenerID);
    if (!listeners)
        return;
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();
    if (!sceneGraph)
        return;

    _nodePriorityIndex = 0;
    _nodePriorityMap.clear();
    visitTarget(rootNode, true);

    auto orderOf = [this](const EventListener* listener) {
        auto found = _nodePriorityMap.find(listener->getAssociatedNode());
        return found == _nodePriorityMap.end() ? 0 : found->second;
    };
    std::stable_sort(
        sceneGraph->begin(), sceneGraph->end(),
        [&orderOf](const EventListener* l1, const EventListener* l2) { return orderOf(l1) > orderOf(l2); });
}

void EventDispatcher::visitTarget(Node* node, bool isRootNode) {
    node->sortAllChildren();

    auto record = [this](Node* n) {
        if (_nodeListenersMap.count(n))
            _visitedNodes.push_back(n);
    };

    const Vector<Node*>& children = node->getChildren();
    const ssize_t childrenCount = children.size();
    if (childrenCount > 0) {
        ssize_t i = 0;
        // Children drawn before the node (negative local z) come first.
        for (; i < childrenCount; ++i) {
            Node* child = children.at(i);
            if (child && child->getLocalZOrder() < 0)
                visitTarget(child, false);
            else
                break;
        }
        record(node);
        for (; i < childrenCount; ++i) {
            Node* child = children.at(i);
            if (child)
                visitTarget(child, false);
        }
    } else {
        record(node);
    }

    if (isRootNode) {
        // Ascending global z, visiting order within one value; a later number is asked earlier.
        std::stable_sort(_visitedNodes.begin(), _visitedNodes.end(),
                         [](Node* a, Node* b) { return a->getGlobalZOrder() < b->getGlobalZOrder(); });
        for (Node* n : _visitedNodes)
            _nodePriorityMap[n] = ++_nodePriorityIndex;
        _visitedNodes.clear();
    }
}

// Dispatch

EventDispatcher::EventListenerVector*
EventDispatcher::getListeners(const EventListener::ListenerID& listenerID) const {
    auto found = _listenerMap.find(listenerID);
    return found == _listenerMap.end() ? nullptr : found->second;
}

template <class Step>
void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners, const Step& onEvent) {
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();

    // Lists keep their length during a dispatch, so walking by index stays valid;
    // eligibility is tested at each turn.
    ssize_t i = 0;
    if (fixed) {
        for (; i < listeners->getGt0Index() && i < static_cast<ssize_t>(fixed->size()); ++i) {
            EventListener* listener = (*fixed)[static_cast<size_t>(i)];
            if (isEligible(listener) && onEvent(listener))
                return;
        }
    }
    if (sceneGraph) {
        const size_t count = sceneGraph->size();
        for (size_t j = 0; j < count && j < sceneGraph->size(); ++j) {
            EventListener* listener = (*sceneGraph)[j];
            if (isEligible(listener) && onEvent(listener))
                return;
        }
    }
    if (fixed) {
        const ssize_t size = static_cast<ssize_t>(fixed->size());
        for (; i < size && i < static_cast<ssize_t>(fixed->size()); ++i) {
            EventListener* listener = (*fixed)[static_cast<size_t>(i)];
            if (isEligible(listener) && onEvent(listener))
                return;
        }
    }
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!_isEnabled || !event)
        return;
    FrameStep::Scope step;
    if (!_isInputEnabled && event->getType() != Event::Type::CUSTOM)
        return;

    updateDirtyFlagForSceneGraph();
    ++_inDispatch;

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        endDispatch();
        return;
    }

    const EventListener::ListenerID listenerID = listenerIdOf(event);
    sortEventListeners(listenerID);

    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners) {
        auto onEvent = [event](EventListener* listener) -> bool {
            // Held, and its callback copied: the callback may remove the listener or set
            // another callback on it.
            RefPtr<EventListener> hold(listener);
            event->setCurrentTarget(listener->getAssociatedNode());
            if (listener->_onEvent)
                std::function<void(Event*)>(listener->_onEvent)(event);
            return event->isStopped();
        };
        if (event->getType() == Event::Type::MOUSE)
            dispatchTouchEventToListeners(listeners, onEvent);
        else
            dispatchEventToListeners(listeners, onEvent);
    }

    updateListeners(event);
    endDispatch();
}

void EventDispatcher::endDispatch() {
    --_inDispatch;
    if (_inDispatch != 0 || _toRemovedListeners.empty())
        return;
    std::vector<EventListener*> leftovers;
    leftovers.swap(_toRemovedListeners);
    for (EventListener* listener : leftovers)
        removeEventListener(listener);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

bool EventDispatcher::hasEventListener(const EventListener::ListenerID& listenerID) const {
    return getListeners(listenerID) != nullptr;
}

// Deferred changes

void EventDispatcher::updateListeners(Event* event) {
    if (_inDispatch > 1)
        return; // the outermost dispatch applies them

    // Released only once the lists are consistent again: a destructor may call back.
    std::vector<EventListener*> released;

    auto dropUnregistered = [this, &released](const EventListener::ListenerID& listenerID) {
        EventListenerVector* listeners = getListeners(listenerID);
        if (!listeners)
            return;
        auto drop = [this, &released](std::vector<EventListener*>* list) {
            if (!list)
                return false;
            for (auto it = list->begin(); it != list->end();) {
                EventListener* listener = *it;
                if (!listener->isRegistered()) {
                    it = list->erase(it);
                    auto pending =
                        std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener);
                    if (pending != _toRemovedListeners.end())
                        _toRemovedListeners.erase(pending);
                    released.push_back(listener);
                } else {
                    ++it;
                }
            }
            return list->empty();
        };
        if (drop(listeners->getSceneGraphPriorityListeners()))
            listeners->clearSceneGraphListeners();
        if (drop(listeners->getFixedPriorityListeners()))
            listeners->clearFixedPriorityListeners();
    };

    if (event->getType() == Event::Type::TOUCH) {
        dropUnregistered(EventListenerTouchOneByOne::LISTENER_ID);
        dropUnregistered(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        dropUnregistered(listenerIdOf(event));
    }

    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        if (it->second->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            delete it->second;
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
    }

    if (!_toAddedListeners.empty()) {
        std::vector<EventListener*> added;
        added.swap(_toAddedListeners);
        for (EventListener* listener : added)
            forceAddEventListener(listener);
    }

    if (!_toRemovedListeners.empty())
        cleanToRemovedListeners();

    releaseAll(released);
}

void EventDispatcher::cleanToRemovedListeners() {
    std::vector<EventListener*> pending;
    pending.swap(_toRemovedListeners);
    std::vector<EventListener*> released;

    for (EventListener* listener : pending) {
        auto found = _listenerMap.find(listener->getListenerID());
        if (found == _listenerMap.end())
            continue;
        EventListenerVector* listeners = found->second;
        auto takeOut = [listener, &released](std::vector<EventListener*>* list) {
            if (!list)
                return false;
            auto it = std::find(list->begin(), list->end(), listener);
            if (it != list->end()) {
                list->erase(it);
                released.push_back(listener);
            }
            return list->empty();
        };
        if (takeOut(listeners->getSceneGraphPriorityListeners()))
            listeners->clearSceneGraphListeners();
        if (takeOut(listeners->getFixedPriorityListeners()))
            listeners->clearFixedPriorityListeners();
    }
    releaseAll(released);
}

// Removing

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener)
        return;
    if (std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener) !=
        _toRemovedListeners.end())
        return;

    bool isFound = false;
    bool release = false;

    auto removeFrom = [&](std::vector<EventListener*>* list) {
        if (!list)
            return;
        auto it = std::find(list->begin(), list->end(), listener);
        if (it == list->end())
            return;
        isFound = true;
        listener->setRegistered(false);
        if (Node* node = listener->getAssociatedNode()) {
            dissociateNodeAndEventListener(node, listener);
            listener->setAssociatedNode(nullptr);
        }
        if (_inDispatch == 0) {
            list->erase(it);
            release = true;
        } else {
            _toRemovedListeners.push_back(listener);
        }
    };

    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        const EventListener::ListenerID listenerID = it->first;
        EventListenerVector* listeners = it->second;

        removeFrom(listeners->getSceneGraphPriorityListeners());
        if (isFound) {
            setDirty(listenerID, SCENE_GRAPH_PRIORITY);
        } else {
            removeFrom(listeners->getFixedPriorityListeners());
            if (isFound)
                setDirty(listenerID, FIXED_PRIORITY);
        }

        if (listeners->empty()) {
            _priorityDirtyFlagMap.erase(listenerID);
            delete listeners;
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
        if (isFound)
            break;
    }

    if (isFound) {
        if (release)
            listener->release();
        return;
    }

    auto pending = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
    if (pending != _toAddedListeners.end()) {
        listener->setRegistered(false);
        _toAddedListeners.erase(pending);
        listener->release();
    }
}

void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& listenerID) {
    std::vector<EventListener*> released;

    auto found = _listenerMap.find(listenerID);
    if (found != _listenerMap.end()) {
        EventListenerVector* listeners = found->second;
        auto removeAll = [this, &released](std::vector<EventListener*>* list) {
            if (!list)
                return;
            for (auto it = list->begin(); it != list->end();) {
                EventListener* listener = *it;
                listener->setRegistered(false);
                if (Node* node = listener->getAssociatedNode()) {
                    dissociateNodeAndEventListener(node, listener);
                    listener->setAssociatedNode(nullptr);
                }
                // During a dispatch they stay, unregistered, until the id is dispatched again.
                if (_inDispatch == 0) {
                    it = list->erase(it);
                    released.push_back(listener);
                } else {
                    ++it;
                }
            }
        };
        removeAll(listeners->getSceneGraphPriorityListeners());
        removeAll(listeners->getFixedPriorityListeners());

        _priorityDirtyFlagMap.erase(listenerID);
        if (_inDispatch == 0) {
            delete listeners;
            _listenerMap.erase(found);
        }
    }

    for (auto it = _toAddedListeners.begin(); it != _toAddedListeners.end();) {
        if ((*it)->getListenerID() == listenerID) {
            (*it)->setRegistered(false);
            released.push_back(*it);
            it = _toAddedListeners.erase(it);
        } else {
            ++it;
        }
    }
    releaseAll(released);
}

void EventDispatcher::removeEventListenersForType(EventListener::Type listenerType) {
    switch (listenerType) {
    case EventListener::Type::TOUCH_ONE_BY_ONE:
        removeEventListenersForListenerID(EventListenerTouchOneByOne::LISTENER_ID);
        break;
    case EventListener::Type::TOUCH_ALL_AT_ONCE:
        removeEventListenersForListenerID(EventListenerTouchAllAtOnce::LISTENER_ID);
        break;
    case EventListener::Type::KEYBOARD:
        removeEventListenersForListenerID(EventListenerKeyboard::LISTENER_ID);
        break;
    case EventListener::Type::MOUSE:
        removeEventListenersForListenerID(EventListenerMouse::LISTENER_ID);
        break;
    case EventListener::Type::ACCELERATION:
        removeEventListenersForListenerID(EventListenerAcceleration::LISTENER_ID);
        break;
    default:
        break;
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName) {
    removeEventListenersForListenerID(customEventName);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target)
        return;
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        const std::vector<EventListener*> listeners = *found->second;
        for (EventListener* listener : listeners)
            removeEventListener(listener);
    }

    std::vector<EventListener*> released;
    for (auto it = _toAddedListeners.begin(); it != _toAddedListeners.end();) {
        EventListener* listener = *it;
        if (listener->getAssociatedNode() == target) {
            listener->setAssociatedNode(nullptr);
            listener->setRegistered(false);
            released.push_back(listener);
            it = _toAddedListeners.erase(it);
        } else {
            ++it;
        }
    }
    releaseAll(released);

    if (recursive) {
        for (Node* child : target->getChildren()) {
            if (child)
                removeEventListenersForTarget(child, true);
        }
    }
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener::ListenerID> ids;
    for (const auto& entry : _listenerMap) {
        if (_internalCustomListenerIDs.count(entry.first) == 0)
            ids.push_back(entry.first);
    }
    for (const EventListener::ListenerID& id : ids)
        removeEventListenersForListenerID(id);
}

// Pausing and priorities

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, true, recursive);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, false, recursive);
}

void EventDispatcher::setPausedForTarget(Node* target, bool paused, bool recursive) {
    if (!target)
        return;
    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        for (EventListener* listener : *found->second)
            listener->setPaused(paused);
    }
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target)
            listener->setPaused(paused);
    }
    // A resumed node takes part in ordering again.
    if (!paused)
        setDirtyForNode(target);
    if (recursive) {
        for (Node* child : target->getChildren()) {
            if (child)
                setPausedForTarget(child, paused, true);
        }
    }
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener)
        return;
    for (auto& entry : _listenerMap) {
        std::vector<EventListener*>* fixed = entry.second->getFixedPriorityListeners();
        if (!fixed)
            continue;
        if (std::find(fixed->begin(), fixed->end(), listener) == fixed->end())
            continue;
        if (listener->getFixedPriority() != fixedPriority) {
            listener->setFixedPriority(fixedPriority);
            setDirty(listener->getListenerID(), FIXED_PRIORITY);
        }
        return;
    }
}

} // namespace gx
