/*
 * Files listeners by id, keeps the lists of each id in calling order and delivers events to them.
 * Changes of order only set dirty marks; the next send under that id sorts before it walks. The
 * depth counter _inDispatch governs whatever alters the lists: at zero, adds and removals act at
 * once; above zero, adds wait in _toAddedListeners and removed listeners keep their slots, marked
 * as leaving, until an outermost dispatch takes them out. Each filed or waiting entry stands for
 * one reference to its listener.
 */
#include "event/EventDispatcher.h"

#include <algorithm>
#include <string>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/FramePass.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "base/ScopeExit.h"
#include "base/ScriptRefusal.h"
#include "event/EventAcceleration.h"
#include "event/EventController.h"
#include "event/EventCustom.h"
#include "event/EventFocus.h"
#include "event/EventKeyboard.h"
#include "event/EventMouse.h"
#include "event/EventListenerAcceleration.h"
#include "event/EventListenerCustom.h"
#include "event/EventListenerFocus.h"
#include "event/EventListenerKeyboard.h"
#include "event/EventListenerMouse.h"
#include "event/EventListenerTouch.h"
#include "event/EventTouch.h"

namespace gx {

namespace {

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
        return EventListener::CONTROLLER_LISTENER_ID;
    case Event::Type::CUSTOM:
        return static_cast<EventCustom*>(event)->getEventName();
    // Touch has no single id: dispatchEvent sends it down its own path before asking here, and
    // updateListeners names both touch ids itself.
    default:
        return EventListener::ListenerID();
    }
}

// The listeners of each kind read the event as its kind's class: an event reaches them only
// when it is one (a script may build a plain gx.Event that claims any type).
bool isOfItsClass(Event* event) {
    switch (event->getType()) {
    case Event::Type::TOUCH:
        return dynamic_cast<EventTouch*>(event) != nullptr;
    case Event::Type::KEYBOARD:
        return dynamic_cast<EventKeyboard*>(event) != nullptr;
    case Event::Type::ACCELERATION:
        return dynamic_cast<EventAcceleration*>(event) != nullptr;
    case Event::Type::MOUSE:
        return dynamic_cast<EventMouse*>(event) != nullptr;
    case Event::Type::FOCUS:
        return dynamic_cast<EventFocus*>(event) != nullptr;
    case Event::Type::GAME_CONTROLLER:
        return dynamic_cast<EventController*>(event) != nullptr;
    case Event::Type::CUSTOM:
        return dynamic_cast<EventCustom*>(event) != nullptr;
    }
    // Reached only by a value outside the enumeration, which a cast can produce; such an event is
    // refused as well.
    return false;
}

// Whether the event may be sent, with a log line and the script's error when not.
bool maySend(Event* event) {
    if (!isOfItsClass(event)) {
        log("EventDispatcher::dispatchEvent: an event of type %d that is not an event of that kind "
            "is refused; its listeners read it as one",
            static_cast<int>(event->getType()));
        ScriptRefusal::note("the event is not of the kind its type names (build it with its kind's "
                            "constructor, or send a gx.EventCustom)");
        return false;
    }
    // Must follow the class check above: only then is the static_cast to EventCustom valid for an
    // event that says it is CUSTOM.
    if (event->getType() == Event::Type::CUSTOM &&
        EventListener::isEngineKindID(static_cast<EventCustom*>(event)->getEventName())) {
        const std::string& name = static_cast<EventCustom*>(event)->getEventName();
        log("EventDispatcher::dispatchEvent: the custom event \"%s\" is refused; the engine files "
            "a kind of its own under that name",
            name.c_str());
        ScriptRefusal::note("\"" + name +
                            "\" is the engine's name for a kind of its own events, not a "
                            "custom event name");
        return false;
    }
    return true;
}

// Every live dispatcher, for the nodes that go (main thread, as the dispatchers). Never
// destroyed: nodes destroyed at exit still ask it.
std::vector<EventDispatcher*>& liveDispatchers() {
    // Made on first use, so a dispatcher built during static initialisation finds it ready.
    static auto* live = new std::vector<EventDispatcher*>();
    return *live;
}

void releaseAll(std::vector<EventListener*>& listeners) {
    for (EventListener* listener : listeners)
        listener->release();
    listeners.clear();
}

} // namespace

// Bucket

std::size_t EventDispatcher::getListenerCount() const {
    // Waiting listeners count as well as filed ones. One that is leaving still holds its slot, so
    // it counts until it is taken out.
    std::size_t count = _toAddedListeners.size();
    for (const auto& entry : _listenerMap)
        count += entry.second->size();
    return count;
}

// Emptied slots are subtracted instead of counted by a walk: a list of 10 slots with 3 emptied
// gives 7. This holds only while whoever nulls a slot also raises that list's empty counter.
size_t EventDispatcher::EventListenerVector::size() const {
    size_t count = 0;
    if (_fixedListeners)
        count += _fixedListeners->size() - _fixedEmpty;
    if (_sceneGraphListeners)
        count += _sceneGraphListeners->size() - _sceneGraphEmpty;
    return count;
}

bool EventDispatcher::EventListenerVector::empty() const {
    return size() == 0;
}

// Priority 0 is what marks a scene-graph listener, so the priority must be set before filing. The
// slot is the list's length before the push: the third listener gets slot 2. Order is not kept
// here; the caller marks the id dirty.
void EventDispatcher::EventListenerVector::push_back(EventListener* listener) {
    std::unique_ptr<std::vector<EventListener*>>& list =
        listener->getFixedPriority() == 0 ? _sceneGraphListeners : _fixedListeners;
    if (!list) {
        list.reset(new std::vector<EventListener*>());
        list->reserve(100);
    }
    listener->_slot = static_cast<std::uint32_t>(list->size());
    listener->_filed = true;
    list->push_back(listener);
}

// Finds the list in constant time from the slot the listener remembers. The slot alone proves
// nothing, since the listener may be filed under another dispatcher, so the pointer standing there
// is compared too. Whatever moves entries must therefore renumber their slots, or a filed listener
// would no longer be found.
std::vector<EventListener*>*
EventDispatcher::EventListenerVector::listHolding(const EventListener* listener) const {
    if (!listener->_filed)
        return nullptr;
    for (std::vector<EventListener*>* list : {_sceneGraphListeners.get(), _fixedListeners.get()}) {
        if (list && listener->_slot < list->size() && (*list)[listener->_slot] == listener)
            return list;
    }
    return nullptr;
}

// Empties the slot without releasing: the reference the slot stood for passes to the caller. As it
// may close up the list and shift indexes, it must not run on a list that is being walked.
void EventDispatcher::EventListenerVector::takeOut(EventListener* listener) {
    std::vector<EventListener*>* list = listHolding(listener);
    if (!list)
        return;
    (*list)[listener->_slot] = nullptr;
    listener->_filed = false;
    // The count of leaving listeners has to drop with the mark, because takeOutLeaving trusts a
    // zero count to skip its scan.
    if (listener->_leaving != EventListener::Leaving::NO) {
        listener->_leaving = EventListener::Leaving::NO;
        --_leaving;
    }
    // With 10 slots, the fifth removal gives 5 * 2 = 10, which is not above 10, so the gaps stay;
    // the sixth gives 12 and closes them.
    size_t& emptySlots = list == _fixedListeners.get() ? _fixedEmpty : _sceneGraphEmpty;
    // Closing up only once half the list is empty keeps many removals in a row linear.
    if (++emptySlots * 2 > list->size())
        compact();
}

// Counts a listener once however often it is marked: going from WITH_ITS_ID to AT_DISPATCH_END
// changes the time it leaves, not the number leaving.
void EventDispatcher::EventListenerVector::markLeaving(EventListener* listener, EventListener::Leaving when) {
    if (listener->_leaving == EventListener::Leaving::NO)
        ++_leaving;
    listener->_leaving = when;
}

// Moves the leaving listeners of both lists into released, each with the reference its slot held,
// and leaves the releasing to the caller. With none leaving it returns at once, so an ordinary
// dispatch pays nothing for it.
void EventDispatcher::EventListenerVector::takeOutLeaving(std::vector<EventListener*>* released) {
    if (_leaving == 0)
        return;
    for (auto* list : {_sceneGraphListeners.get(), _fixedListeners.get()}) {
        if (!list)
            continue;
        size_t& emptySlots = list == _fixedListeners.get() ? _fixedEmpty : _sceneGraphEmpty;
        for (EventListener*& listener : *list) {
            if (!listener || listener->_leaving == EventListener::Leaving::NO)
                continue;
            listener->_filed = false;
            listener->_leaving = EventListener::Leaving::NO;
            released->push_back(listener);
            listener = nullptr;
            ++emptySlots;
        }
    }
    // Slots were only nulled so far, so the loops above ran over lists of constant length; closing
    // up once at the end moves each remaining entry a single time.
    _leaving = 0;
    compact();
}

void EventDispatcher::EventListenerVector::compact() {
    // For example, slots [-2, empty, 1, empty, 5] with _gt0Index 2 become [-2, 1, 5]: one kept
    // entry stood below index 2, so _gt0Index becomes 1. Left at 2, it would have the listener of
    // priority 1 called before the scene-graph ones.
    if (_fixedEmpty != 0) {
        std::vector<EventListener*>& list = *_fixedListeners;
        // The leading negative priorities keep their place, less the empty slots among them.
        ssize_t negatives = 0;
        size_t kept = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i])
                continue;
            if (static_cast<ssize_t>(i) < _gt0Index)
                ++negatives;
            list[i]->_slot = static_cast<std::uint32_t>(kept);
            list[kept++] = list[i];
        }
        list.resize(kept);
        _gt0Index = negatives;
        _fixedEmpty = 0;
    }
    if (_sceneGraphEmpty != 0) {
        std::vector<EventListener*>& list = *_sceneGraphListeners;
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        renumber(list);
        _sceneGraphEmpty = 0;
    }
}

// Needed after whatever reorders a list, since listHolding looks a listener up by its slot. It
// reads every entry, so the list must have no empty slots.
void EventDispatcher::EventListenerVector::renumber(std::vector<EventListener*>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->_slot = static_cast<std::uint32_t>(i);
}

// Construction

EventDispatcher::EventDispatcher() {
    liveDispatchers().push_back(this);
    _toAddedListeners.reserve(50);
    _toRemovedListeners.reserve(50);
    // Listeners under these ids survive removeAllEventListeners, which skips them; removing by id
    // or by listener still works on them.
    _internalCustomListenerIDs.insert("event_come_to_foreground");
    _internalCustomListenerIDs.insert("event_come_to_background");
    _internalCustomListenerIDs.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher() {
    std::vector<EventDispatcher*>& live = liveDispatchers();
    // Off the live list before anything is released: a listener let go below may end a node, and
    // forgetNode must not take a reference to a dispatcher that is being destroyed.
    live.erase(std::find(live.begin(), live.end(), this));
    // Every listener goes, the reserved ones too. (No dispatch runs: each holds the dispatcher.)
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
    for (auto& entry : _listenerMap)
        delete entry.second;
    _listenerMap.clear();
    for (auto& entry : _nodeListenersMap)
        delete entry.second;
    _nodeListenersMap.clear();
    // The removal above goes through the ids that have filed lists, so a listener waiting under
    // another id is still here. Clearing its registered flag lets another dispatcher accept it if
    // someone still holds it.
    for (EventListener* listener : _toAddedListeners)
        listener->setRegistered(false);
    releaseAll(_toAddedListeners);
}

void EventDispatcher::forgetNode(Node* node) {
    // Letting a listener go may end a dispatcher (one a script made): those asked are held.
    std::vector<RefPtr<EventDispatcher>> knowing;
    // Collecting comes first and removing second, because a removal may end a dispatcher and so
    // change the live list during this loop.
    for (EventDispatcher* dispatcher : liveDispatchers()) {
        if (dispatcher->knowsNode(node))
            knowing.emplace_back(dispatcher);
    }
    for (const RefPtr<EventDispatcher>& dispatcher : knowing)
        dispatcher->removeEventListenersForTarget(node);
}

bool EventDispatcher::knowsNode(Node* node) const {
    if (_nodeListenersMap.count(node) != 0 || _nodePriorityMap.count(node) != 0 ||
        _dirtyNodes.count(node) != 0)
        return true;
    // A waiting listener is bound to its node in the maps only when it is filed, so until then
    // this scan is the one way to find it.
    for (const EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == node)
            return true;
    }
    return false;
}

void EventDispatcher::setRunningSceneProvider(std::function<Scene*()> provider) {
    _runningSceneProvider = std::move(provider);
}

// Null when no provider is set or it has no scene to give; scene-graph sorting then waits, with
// its dirty mark kept.
Scene* EventDispatcher::getRunningScene() const {
    return _runningSceneProvider ? _runningSceneProvider() : nullptr;
}

// Node bindings

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener) {
    // The lookup makes a null entry for a new node, and it is filled at once. Together with
    // dissociateNodeAndEventListener this keeps a rule others rely on: a node is in this map
    // exactly while it has filed listeners bound to it.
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
    // An emptied entry goes at once, since setDirtyForNode and visitTarget take a node's mere
    // presence in the map to mean that it has listeners. The vector may thus be deleted here, so
    // no caller may be iterating over it.
    if (listeners->empty()) {
        _nodeListenersMap.erase(found);
        delete listeners;
    }
}

// Adding

void EventDispatcher::addEventListener(EventListener* listener) {
    // A list must not grow under a walk, so during a dispatch the listener only waits;
    // updateListeners files it when the outermost dispatch ends, and it does not receive the
    // current event.
    if (_inDispatch == 0)
        forceAddEventListener(listener);
    else
        _toAddedListeners.push_back(listener);
    // Taken for the filed or waiting entry. Filing may already have released the reference of an
    // old slot, so the caller has to hold the listener across this call, as both public add
    // methods do.
    listener->retain();
}

void EventDispatcher::forceAddEventListener(EventListener* listener) {
    const EventListener::ListenerID& listenerID = listener->getListenerID();
    EventListenerVector*& listeners = _listenerMap[listenerID];
    if (!listeners)
        listeners = new EventListenerVector();
    // Removed and added again while it still stood in its list: it leaves its old slot now
    // (the add took a reference of its own, so this release does not end it).
    if (listeners->listHolding(listener)) {
        listeners->takeOut(listener);
        listener->release();
    }
    listeners->push_back(listener);

    // Either branch marks the id dirty because push_back only appends; the next send puts the
    // listener in its place.
    if (listener->getFixedPriority() == 0) {
        setDirty(listenerID, SCENE_GRAPH_PRIORITY);
        Node* node = listener->getAssociatedNode();
        associateNodeAndEventListener(node, listener);
        // On a running node the listener is resumed now, which also marks the node's subtree for
        // ordering. On any other node it keeps the paused state it came with until that node's
        // listeners are resumed.
        if (node->isRunning())
            resumeEventListenersForTarget(node);
    } else {
        setDirty(listenerID, FIXED_PRIORITY);
    }
}

bool EventDispatcher::mayRegister(EventListener* listener) {
    // The flag is set from the add on, even while the listener waits, so adding it twice in one
    // dispatch is refused. Removal clears it at once, so a listener removed in a callback may be
    // added again there.
    if (listener->isRegistered()) {
        log("EventDispatcher: the listener is registered already");
        return false;
    }
    // Removed during a dispatch, it may still stand in its list: here it leaves its old slot
    // when it is filed again; another dispatcher lets it go now, unless it dispatches.
    const EventListener::ListenerID& listenerID = listener->getListenerID();
    EventListenerVector* here = getListeners(listenerID);
    if (listener->_filed && !(here && here->listHolding(listener))) {
        for (EventDispatcher* other : liveDispatchers()) {
            EventListenerVector* there = other != this ? other->getListeners(listenerID) : nullptr;
            if (!there || !there->listHolding(listener))
                continue;
            // Taking it out could close up a list that the other dispatcher is walking by index,
            // and listeners would be skipped, so the add is refused instead.
            if (other->_inDispatch != 0) {
                log("EventDispatcher: the listener still leaves a dispatcher that dispatches");
                return false;
            }
            there->takeOut(listener);
            listener->release(); // the caller holds it
            break;
        }
    }
    return listener->checkAvailable();
}

// Binds the listener to a node, whose place in the scene then decides when it is called. A null
// argument, a listener registered already or one that fails checkAvailable leaves everything as it
// was registered before.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        log("EventDispatcher: a scene-graph listener needs a listener and a node");
        return;
    }
    RefPtr<EventListener> hold(listener);
    if (!mayRegister(listener))
        return;
    // Node and priority come before the add: filing picks the list by the priority and binds the
    // listener to this node.
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener)
        return;
    // push_back sorts listeners into the two lists by whether the priority is 0, so a fixed
    // listener with 0 would land among the scene-graph ones without a node.
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is kept for scene-graph listeners");
        return;
    }
    RefPtr<EventListener> hold(listener);
    if (!mayRegister(listener))
        return;
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    // Resuming works through a node, and a fixed listener has none, so a paused state left from an
    // earlier use is cleared here.
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom*
EventDispatcher::addCustomEventListener(const std::string& eventName,
                                        const std::function<void(EventCustom*)>& callback) {
    // Priority 1 puts the callback after the negative priorities and the scene-graph listeners.
    // The listener is returned so that the caller can remove it later.
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (listener)
        addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

// Dirty marks and sorting

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, int flag) {
    // Flags add up, so an id may wait for both sorts at once; a new entry starts at zero.
    _priorityDirtyFlagMap[listenerID] |= flag;
}

// A node's move shifts its whole subtree, so the children are visited even when the node itself
// has no listeners. Only nodes with listeners are noted, and turning them into dirty ids waits for
// the next dispatch.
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

// Turns the noted nodes into dirty marks on the ids of their listeners. Running once per dispatch,
// it charges a node that moved many times between two events only once.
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
    if (EventListenerVector* listeners = getListeners(listenerID)) {
        // A walk of these lists is under way (a listener sending its own event again): its
        // order stays as it started, and the sort waits for the next send after it.
        if (listeners->isWalked())
            return;
        // Before the sorts and the walk after them: neither meets an empty slot.
        listeners->compact();
    }
    auto found = _priorityDirtyFlagMap.find(listenerID);
    if (found == _priorityDirtyFlagMap.end() || found->second == NONE)
        return;
    // The mark is cleared before sorting so that the branch without a running scene can set its
    // own bit again; clearing it afterwards would lose that.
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

// Sorts ascending and finds where the negatives end: priorities [5, -1, 1, -3] become [-3, -1, 1,
// 5] with index 2. The sort is stable, so equal priorities keep their order. It reads every entry,
// which is why sortEventListeners closes up the list first.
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
    EventListenerVector::renumber(*fixed);
    ssize_t index = 0;
    for (EventListener* listener : *fixed) {
        if (listener->getFixedPriority() >= 0)
            break;
        ++index;
    }
    listeners->setGt0Index(index);
}

// Numbers the nodes of the running scene that have listeners, then sorts descending by that
// number, so what is drawn later is asked earlier. Several listeners on one node keep their order.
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

    // Numbers start at 1, so a listener whose node is outside the running scene gets 0 and stands
    // behind those inside it.
    auto orderOf = [this](const EventListener* listener) {
        auto found = _nodePriorityMap.find(listener->getAssociatedNode());
        return found == _nodePriorityMap.end() ? 0 : found->second;
    };
    std::stable_sort(
        sceneGraph->begin(), sceneGraph->end(),
        [&orderOf](const EventListener* l1, const EventListener* l2) { return orderOf(l1) > orderOf(l2); });
    EventListenerVector::renumber(*sceneGraph);
}

// Records the nodes in drawing order. A node with children of local z -1 and 2 gives: child -1,
// the node, child 2. With equal global z they get the numbers 1, 2 and 3, so child 2 is asked
// first. Sorting the children first matters, because the loop for negative z stops at the first
// child that is not negative.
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

    // Numbering waits for the root call, since global z can place a node before or after others
    // anywhere in the tree, so the whole tree must be recorded first.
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

// Walks negative fixed priorities, then scene-graph listeners, then the other fixed ones, until
// onEvent returns true, which ends the whole walk and not just its stage. With fixed priorities
// [-3, -1, 1, 5] and index 2, slots 0 and 1 come before the scene graph, slots 2 and 3 after it.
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
    // The index goes on from where the first loop stopped, so no fixed listener is called twice.
    if (fixed) {
        const ssize_t size = static_cast<ssize_t>(fixed->size());
        for (; i < size && i < static_cast<ssize_t>(fixed->size()); ++i) {
            EventListener* listener = (*fixed)[static_cast<size_t>(i)];
            if (isEligible(listener) && onEvent(listener))
                return;
        }
    }
}

// Checks that the event may go out, brings the order up to date, walks the listeners and then
// applies what callbacks changed. Calls may nest, as a callback may send events; only the
// outermost applies the deferred changes. With input disabled, custom events still pass.
void EventDispatcher::dispatchEvent(Event* event) {
    if (!_isEnabled || !event)
        return;
    if (!_isInputEnabled && event->getType() != Event::Type::CUSTOM)
        return;
    if (!maySend(event))
        return;
    const FramePass::Scope pass(FramePass::Dispatch, this, static_cast<int>(event->getType()));

    // Held for the dispatch: a callback may let the dispatcher go (the Director given
    // another). The listeners need no hold of their own: one removed meanwhile stays in its
    // list, held, until the outermost dispatch ends.
    RefPtr<EventDispatcher> hold(this);
    // Before the sort, which looks only at the marks on ids: a node that moved since the last
    // event would otherwise keep its old place for this one.
    updateDirtyFlagForSceneGraph();
    ++_inDispatch;
    // A script error unwinding through a listener's call still ends this dispatch's count; the
    // listeners it removed meanwhile go at the end of the next outermost dispatch.
    ScopeExit unwound([this] { --_inDispatch; });

    if (event->getType() == Event::Type::TOUCH) {
        const FramePass::Scope touches(FramePass::Touch, this);
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        unwound.dismiss();
        endDispatch();
        return;
    }

    const EventListener::ListenerID listenerID = listenerIdOf(event);
    sortEventListeners(listenerID);

    // Null when no listener is filed under the id; the deferred changes below are still applied,
    // since other ids may have some.
    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners) {
        // A listener sending this event again walks the order this walk started with.
        const EventListenerVector::WalkScope walk(listeners);
        auto onEvent = [event](EventListener* listener) -> bool {
            event->setCurrentTarget(listener->getAssociatedNode());
            // The kind's own call, set once when the listener was made and never replaced, so
            // it is called in place; the callbacks a script replaces are the kind's members
            // that this call reads.
            if (listener->_onEvent)
                listener->_onEvent(event);
            return event->isStopped();
        };
        if (event->getType() == Event::Type::MOUSE)
            dispatchTouchEventToListeners(listeners, onEvent);
        else
            dispatchEventToListeners(listeners, onEvent);
    }

    // Runs after the walk's scope has closed but with the depth still counted, so a listener
    // destructor that adds or removes others has its changes deferred, not applied in the middle
    // of this clean-up.
    updateListeners(event);
    // Dismissed first because endDispatch lowers the depth itself; with both, it would drop twice
    // and later changes would no longer be deferred correctly.
    unwound.dismiss();
    endDispatch();
}

void EventDispatcher::endDispatch() {
    --_inDispatch;
    // Removed after the outermost dispatch took out the others (from a listener's destructor).
    if (_inDispatch == 0 && !_toRemovedListeners.empty()) {
        // The depth is zero by now, so a destructor run by these releases changes the lists
        // directly. The local vector keeps the listeners apart from the lists while that happens.
        std::vector<EventListener*> released;
        cleanToRemovedListeners(&released);
        releaseAll(released);
    }
}

// The event lives on the stack for this call only, so a native listener must not keep its pointer.
// The payload is passed on as it is and stays the caller's.
void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

// Asks only whether a list exists for the id; a listener still waiting for the dispatch to end
// does not make one.
bool EventDispatcher::hasEventListener(const EventListener::ListenerID& listenerID) const {
    return getListeners(listenerID) != nullptr;
}

// Deferred changes

void EventDispatcher::updateListeners(Event* event) {
    if (_inDispatch > 1)
        return; // the outermost dispatch applies them

    // Released only once the lists are consistent again: a destructor may call back.
    std::vector<EventListener*> released;
    // Clears one id's lists of everything leaving, whichever way it was marked.
    auto takeOutLeaving = [this, &released](const EventListener::ListenerID& listenerID) {
        if (EventListenerVector* listeners = getListeners(listenerID))
            listeners->takeOutLeaving(&released);
    };
    if (event->getType() == Event::Type::TOUCH) {
        takeOutLeaving(EventListenerTouchOneByOne::LISTENER_ID);
        takeOutLeaving(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        // Only the lists of this event's id are cleared here. Listeners marked WITH_ITS_ID under
        // another id stay until an event of their own id ends.
        takeOutLeaving(listenerIdOf(event));
    }

    // Lists left empty are dropped before the waiting adds are filed, which make new ones as
    // needed. The dirty mark goes first because its key is read from the map entry erased after
    // it.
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
        // Swapped out first, so the loop runs over a vector that nothing else can change, and the
        // member is empty for new adds.
        std::vector<EventListener*> added;
        added.swap(_toAddedListeners);
        for (EventListener* listener : added)
            forceAddEventListener(listener);
    }

    if (!_toRemovedListeners.empty())
        cleanToRemovedListeners(&released);
    releaseAll(released);
}

// Takes out the listeners that removeEventListener queued, including those under ids other than
// the dispatched one. Their references move to released, so the caller can let them go once the
// lists are settled.
void EventDispatcher::cleanToRemovedListeners(std::vector<EventListener*>* released) {
    std::vector<EventListener*> pending;
    pending.swap(_toRemovedListeners);
    // Each still lives: what took one out already (with its id, or filed again) released it
    // into `released` or kept a reference of its own.
    for (EventListener* listener : pending) {
        // The queue may be out of date: a listener taken out with its id's lists, or filed again
        // by a waiting add, no longer has this mark and must stay where it is now.
        if (listener->_leaving != EventListener::Leaving::AT_DISPATCH_END)
            continue;
        EventListenerVector* listeners = getListeners(listener->getListenerID());
        if (listeners && listeners->listHolding(listener)) {
            listeners->takeOut(listener);
            released->push_back(listener);
        }
    }
}

// Removing

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener)
        return;
    using Leaving = EventListener::Leaving;
    const EventListener::ListenerID& listenerID = listener->getListenerID();
    auto found = _listenerMap.find(listenerID);
    EventListenerVector* listeners = found != _listenerMap.end() ? found->second : nullptr;
    std::vector<EventListener*>* list = listeners ? listeners->listHolding(listener) : nullptr;
    // Found in its list, unless it leaves it when the dispatch ends already, or was added
    // again while it leaves (then the waiting add is what goes).
    const Leaving leaving = listener->_leaving;
    if (list && leaving != Leaving::AT_DISPATCH_END &&
        !(leaving != Leaving::NO && listener->isRegistered())) {
        // One marked WITH_ITS_ID has been unregistered and unbound already; it only needs taking
        // out, or the earlier leaving time.
        if (leaving == Leaving::NO) {
            listener->setRegistered(false);
            if (Node* node = listener->getAssociatedNode()) {
                dissociateNodeAndEventListener(node, listener);
                listener->setAssociatedNode(nullptr);
            }
            setDirty(listenerID, list == listeners->getSceneGraphPriorityListeners() ? SCENE_GRAPH_PRIORITY
                                                                                     : FIXED_PRIORITY);
        }
        if (_inDispatch == 0) {
            listeners->takeOut(listener);
            if (listeners->empty()) {
                // The key is read through the map entry, so the dirty mark is erased before the
                // entry itself.
                _priorityDirtyFlagMap.erase(found->first);
                delete listeners;
                _listenerMap.erase(found);
            }
            // The slot's reference goes last, after the lists and maps are done with the listener,
            // because this may destroy it.
            listener->release();
        } else {
            listeners->markLeaving(listener, Leaving::AT_DISPATCH_END);
            // Queued without a new reference: the one its slot holds keeps it alive until
            // cleanToRemovedListeners.
            _toRemovedListeners.push_back(listener);
        }
        return;
    }

    // Added during a dispatch and waiting to be filed.
    auto pending = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
    // If a callback removes a listener, adds it again and removes it once more, the first removal
    // has marked its old slot and this one cancels just the waiting add.
    if (pending != _toAddedListeners.end()) {
        listener->setRegistered(false);
        _toAddedListeners.erase(pending);
        listener->release();
    }
}

// Removes filed and waiting listeners of one id. Outside a dispatch the lists are deleted whole,
// so no slot is emptied one by one; during one, each is marked and stays in place.
void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& listenerID) {
    using Leaving = EventListener::Leaving;
    std::vector<EventListener*> released;

    auto found = _listenerMap.find(listenerID);
    if (found != _listenerMap.end()) {
        EventListenerVector* listeners = found->second;
        auto removeAll = [this, listeners, &released](std::vector<EventListener*>* list) {
            if (!list)
                return;
            for (EventListener* listener : *list) {
                if (!listener)
                    continue;
                if (listener->_leaving == Leaving::NO) {
                    listener->setRegistered(false);
                    if (Node* node = listener->getAssociatedNode()) {
                        dissociateNodeAndEventListener(node, listener);
                        listener->setAssociatedNode(nullptr);
                    }
                }
                // During a dispatch they stay, unregistered, until their id is dispatched again.
                if (_inDispatch == 0) {
                    // The list is about to be deleted, so the listener must forget its slot, or
                    // mayRegister would later search other dispatchers for it.
                    listener->_filed = false;
                    listener->_leaving = Leaving::NO;
                    released.push_back(listener);
                } else if (listener->_leaving == Leaving::NO) {
                    listeners->markLeaving(listener, Leaving::WITH_ITS_ID);
                }
            }
        };
        removeAll(listeners->getSceneGraphPriorityListeners());
        removeAll(listeners->getFixedPriorityListeners());

        // The mark may go even while the lists stay, since taking listeners out leaves the others
        // in order.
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
    // Released after the map entry and the waiting entries are gone, so a destructor that calls
    // back finds none of these listeners.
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
    // Custom listeners have no id in common, as each event name is one; they are removed by name.
    default:
        break;
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName) {
    removeEventListenersForListenerID(customEventName);
}

// Unbinds filed and waiting listeners from the node, and from its descendants when recursive.
// forgetNode relies on it to leave no pointer to a node that is going.
void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target)
        return;
    // These two hold bare node pointers, so they are cleared even when the node has no listeners.
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        // Held: letting one go may run a destructor that removes another.
        const std::vector<RefPtr<EventListener>> listeners(found->second->begin(), found->second->end());
        for (const RefPtr<EventListener>& listener : listeners)
            removeEventListener(listener.get());
    }

    std::vector<EventListener*> released;
    // Waiting listeners are not in the node map yet, so they are dropped straight from the queue,
    // with their node cleared before it can dangle.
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

// The ids are copied first, because removing by id erases entries from the map this loop reads.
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

// Sets the flag on filed and waiting listeners alike, so a pause during a dispatch also reaches
// those added in it. No list changes, so a callback may call this.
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

// Applies only to a listener filed in the fixed list; waiting and scene-graph ones are left alone.
// The listener keeps its slot until the next sort: going from 5 to -1 during a walk does not move
// it in that walk.
void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener)
        return;
    EventListenerVector* listeners = getListeners(listener->getListenerID());
    if (!listeners || !listeners->getFixedPriorityListeners() ||
        listeners->listHolding(listener) != listeners->getFixedPriorityListeners())
        return;
    if (listener->getFixedPriority() != fixedPriority) {
        listener->setFixedPriority(fixedPriority);
        setDirty(listener->getListenerID(), FIXED_PRIORITY);
    }
}

} // namespace gx
