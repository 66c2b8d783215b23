#include "2d/Node.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "2d/CalloutHold.h"
#include "2d/Component.h"
#include "2d/ComponentContainer.h"
#include "2d/Scene.h"
#include "actions/ActionManager.h"
#include "base/FrameHold.h"
#include "base/FramePass.h"
#include "base/Log.h"
#include "base/NamePattern.h"
#include "base/RefPtr.h"
#include "base/ScopeExit.h"
#include "base/ScriptEngineHolder.h"
#include "base/ScriptRefusal.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "scheduler/Scheduler.h"

namespace gx {

namespace {

std::uint32_t s_globalOrderOfArrival = 0;
int s_attachedNodeCount = 0;

ScriptEngineProtocol* scriptEngine() {
    return ScriptEngineHolder::getInstance()->getScriptEngine();
}

// A path pattern's levels, each compiled once for the whole walk, and whether a match ran past
// its bound (which ends the walk).
struct PathWalk {
    std::vector<NamePattern> levels;
    const std::function<bool(Node*)>& callback;
    bool pastBound = false;
};

bool matchChildrenByPath(const Node* node, PathWalk& walk, std::size_t level);

// Each level walks a held copy of the node's children, and skips one that has left the node by
// its turn: a callback may add children (the list reallocates), remove them, or drop the last
// reference to any node of the walk.
bool isStillChildOf(const Node* child, const Node* node) {
    return child->getParent() == node;
}

// Depth first: this level, then each child's subtree in order.
bool matchChildrenRecursively(const Node* node, PathWalk& walk) {
    if (matchChildrenByPath(node, walk, 0))
        return true;
    const Vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (isStillChildOf(child, node) && matchChildrenRecursively(child, walk))
            return true;
    }
    return false;
}

bool matchChildrenByPath(const Node* node, PathWalk& walk, std::size_t level) {
    const bool last = level + 1 == walk.levels.size();
    const Vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (!isStillChildOf(child, node))
            continue;
        const NamePattern::Match match = walk.levels[level].matchWhole(child->getName());
        if (match == NamePattern::Match::PastBound) {
            walk.pastBound = true;
            return true;
        }
        if (match == NamePattern::Match::No)
            continue;
        if (!last) {
            if (matchChildrenByPath(child, walk, level + 1))
                return true;
        } else if (walk.callback(child)) {
            return true;
        }
    }
    return false;
}
} // namespace

Node* Node::create() {
    return createAutoreleased<Node>();
}

int Node::getAttachedNodeCount() {
    return s_attachedNodeCount;
}

Node::Node() {
    ScriptEngineProtocol* engine = scriptEngine();
    _scriptType = engine ? engine->getScriptType() : kScriptTypeNone;
    // Asked without creating a Director: nodes made before (or between) Directors get none.
    if (Director::exists()) {
        Director* director = Director::getInstance();
        setScheduler(director->getScheduler());
        setActionManager(director->getActionManager());
        setEventDispatcher(director->getEventDispatcher());
    }
}

Node::~Node() {
    if (_updateScriptHandler != 0) {
        if (ScriptEngineProtocol* engine = scriptEngine())
            engine->removeScriptHandler(_updateScriptHandler);
        _updateScriptHandler = 0;
    }
    if (_userObject) {
        _userObject->release();
        _userObject = nullptr;
    }
    if (_glProgramState) {
        _glProgramState->release();
        _glProgramState = nullptr;
    }

    // Children are not told; they only lose their parent, and go with the vector.
    for (Node* child : _children)
        child->_parent = nullptr;
    _children.clear();

    // Components are detached while the scheduler can still unschedule the update.
    removeAllComponents();
    delete _componentContainer;
    _componentContainer = nullptr;

    if (_actionManager) {
        _actionManager->removeAllActionsFromTarget(this);
        _actionManager.reset();
    }
    if (_scheduler) {
        _scheduler->unscheduleAllForTarget(this);
        _scheduler.reset();
    }
    // Every dispatcher forgets the node, not only its own: a listener for it may have been
    // added through another.
    EventDispatcher::forgetNode(this);
    if (_eventDispatcher) {
        _eventDispatcher->release();
        _eventDispatcher = nullptr;
    }
    delete[] _additionalTransform;
    _additionalTransform = nullptr;
}

std::string Node::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof(text), "<Node | Tag = %d", _tag);
    return text;
}

// Ordering

void Node::updateOrderOfArrival() {
    _orderOfArrival = ++s_globalOrderOfArrival;
}

void Node::setLocalZOrder(int localZOrder) {
    if (getLocalZOrder() == localZOrder)
        return;
    _setLocalZOrder(localZOrder);
    if (_parent)
        _parent->reorderChild(this, localZOrder);
    if (_eventDispatcher)
        _eventDispatcher->setDirtyForNode(this);
}

void Node::setGlobalZOrder(float globalZOrder) {
    if (_globalZOrder == globalZOrder)
        return;
    _globalZOrder = globalZOrder;
    if (_eventDispatcher)
        _eventDispatcher->setDirtyForNode(this);
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child)
        return;
    _reorderChildDirty = true;
    child->updateOrderOfArrival();
    child->_setLocalZOrder(localZOrder);
}

void Node::sortAllChildren() {
    if (!_reorderChildDirty)
        return;
    // Keys of siblings are unique, so an unstable sort gives one order.
    std::sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        return a->localZOrderAndArrival() < b->localZOrderAndArrival();
    });
    _reorderChildDirty = false;
    if (_eventDispatcher)
        _eventDispatcher->setDirtyForNode(this);
}

// Children

void Node::addChild(Node* child) {
    if (!child)
        return;
    addChild(child, child->_localZOrder, child->_name);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child)
        return;
    addChild(child, localZOrder, child->_name);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    addChildInternal(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    addChildInternal(child, localZOrder, -1, name, false);
}

// The add's own holds keep the child to the frame's end when a handler took it away again.
bool Node::tryAddChild(Node* child) {
    if (!child)
        return false;
    addChild(child);
    return isInTreeOf(child);
}

bool Node::tryAddChild(Node* child, int localZOrder) {
    if (!child)
        return false;
    addChild(child, localZOrder);
    return isInTreeOf(child);
}

bool Node::tryAddChild(Node* child, int localZOrder, int tag) {
    if (!child)
        return false;
    addChild(child, localZOrder, tag);
    return isInTreeOf(child);
}

bool Node::tryAddChild(Node* child, int localZOrder, const std::string& name) {
    if (!child)
        return false;
    addChild(child, localZOrder, name);
    return isInTreeOf(child);
}

bool Node::isInTreeOf(const Node* child) const {
    // A few levels at most: an override puts the child into a container of its own.
    constexpr int kInnerLevels = 4;
    int levels = 0;
    for (const Node* above = child->_parent; above != nullptr && levels < kInnerLevels;
         above = above->_parent, ++levels)
        if (above == this)
            return true;
    return false;
}

bool Node::mayTakeChild(const Node* child, const char* call) const {
    if (!child) {
        log("%s: the child is null", call);
        return false;
    }
    // A second parent would leave the first one holding a child that points elsewhere.
    if (child->_parent) {
        log("%s: the child already has a parent", call);
        return false;
    }
    if (!child->canBeChild()) {
        log("%s: a transition runs as the Director's scene, not as a child", call);
        return false;
    }
    // What the child holds reaches this node: through this node's ancestors, or what the
    // child's subtree keeps beside its children.
    if (childWouldCloseLoop(this, child)) {
        log("%s: the child is this node or holds it (an ancestor, or through what it keeps); it would "
            "hold itself",
            call);
        return false;
    }
    return fitsTreeDepth(child, false, call);
}

void Node::addChildInternal(Node* child, int localZOrder, int tag, const std::string& name, bool setTag) {
    if (!mayTakeChild(child, "Node::addChild"))
        return;
    if (_children.empty())
        _children.reserve(4);
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->_setLocalZOrder(localZOrder);
    if (setTag)
        child->setTag(tag);
    else
        child->setName(name);
    child->setParent(this);
    child->updateOrderOfArrival();

    // Held: an enter handler may remove this node or the child, dropping the last reference.
    const CalloutHold keep(this);
    const CalloutHold hold(child);
    // A parent still entering enters the child at once: its pass to enter has its list already.
    if (hasEntered(this)) {
        child->onEnter();
        if (_isTransitionFinished && child->_parent == this && child->_running)
            child->onEnterTransitionDidFinish();
    }
    if (_cascadeColorEnabled)
        updateCascadeColor();
    if (_cascadeOpacityEnabled)
        updateCascadeOpacity();
    // A child takes over its new parent's camera mask, for its whole subtree.
    if (child->getCameraMask() != _cameraMask)
        child->setCameraMask(_cameraMask, true);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children) {
        if (child->_tag == tag)
            return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    const std::size_t hash = std::hash<std::string>()(name);
    for (Node* child : _children) {
        if (child->_hashOfName == hash && child->_name == name)
            return child;
    }
    return nullptr;
}

bool Node::enumerateChildren(const std::string& name, std::function<bool(Node*)> callback) const {
    std::string pattern = name;
    bool recursive = false;
    if (pattern.size() >= 3 && pattern.compare(0, 2, "//") == 0) {
        recursive = true;
        pattern = pattern.substr(2);
    }
    if (pattern.size() >= 4 && pattern.compare(pattern.size() - 3, 3, "/..") == 0) {
        pattern.resize(pattern.size() - 3);
        pattern = "[[:alnum:]]+/" + pattern;
    }
    PathWalk walk{{}, callback};
    for (std::size_t start = 0;;) {
        const std::size_t slash = pattern.find('/', start);
        walk.levels.emplace_back(pattern.substr(start, slash == std::string::npos ? slash : slash - start));
        if (!walk.levels.back().isValid()) {
            log("Node::enumerateChildren: invalid pattern \"%s\": %s", name.c_str(),
                walk.levels.back().error().c_str());
            return false;
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // Held: a callback may take this node away too.
    const RefPtr<Node> hold(const_cast<Node*>(this));
    const bool stopped =
        recursive ? matchChildrenRecursively(this, walk) : matchChildrenByPath(this, walk, 0);
    if (walk.pastBound) {
        char bound[320];
        std::snprintf(bound, sizeof(bound),
                      "the pattern \"%.60s\" took more than %u backtracking steps on one name (the bound of "
                      "patterns with backreferences or lookarounds)",
                      name.c_str(), unsigned(NamePattern::kStepBound));
        log("Node::enumerateChildren: %s; the search stopped there", bound);
        ScriptRefusal::note(bound);
        return false;
    }
    return stopped;
}

void Node::setParent(Node* parent) {
    if (_holdersBelow != 0)
        for (Node* above = _parent; above != nullptr; above = above->_parent)
            above->_holdersBelow -= _holdersBelow;
    _parent = parent;
    // Holds taken before it joined (a part made by its initialiser) count from here on.
    if (parent != nullptr && !_holdsBeyondTree && holdsBeyondTree()) {
        _holdsBeyondTree = true;
        ++_holdersBelow;
    }
    if (_holdersBelow != 0)
        for (Node* above = _parent; above != nullptr; above = above->_parent)
            above->_holdersBelow += _holdersBelow;
    // Up only as far as a bound grows: a leaf added to a tall tree stops at its parent.
    std::uint32_t height = _heightBound + 1;
    for (Node* above = _parent; above != nullptr && above->_heightBound < height;
         above = above->_parent, ++height)
        above->_heightBound = height;
    _transformUpdated = _transformDirty = _inverseDirty = true;
}

void Node::setName(const std::string& name) {
    _name = name;
    _hashOfName = std::hash<std::string>()(name);
}

bool Node::setUserObject(Ref* userObject) {
    if (holdWouldCloseLoop(this, userObject)) {
        log("Node::setUserObject: an object that is this node or holds it is refused; neither would "
            "be freed");
        return false;
    }
    if (!mayHoldPart(dynamic_cast<const Node*>(userObject), "Node::setUserObject"))
        return false;
    // Retained first, so setting the same object again is safe.
    if (userObject)
        userObject->retain();
    if (_userObject)
        _userObject->release();
    _userObject = userObject;
    return true;
}

void Node::listHolds(std::vector<const Ref*>& holds) const {
    if (!listsBeyondTreeOnly())
        holds.insert(holds.end(), _children.begin(), _children.end());
    if (_userObject)
        holds.push_back(_userObject);
}

void Node::listTreeHolders(std::vector<const Ref*>& holders) const {
    holders.push_back(this);
    // Only into subtrees that hold beyond the tree somewhere: a plain subtree costs nothing.
    static std::vector<const Node*> pending;
    pending.clear();
    const auto descend = [](const Node* node) {
        for (const Vector<Node*>* list : {&node->_children, node->ownChildList()})
            if (list != nullptr)
                for (const Node* child : *list)
                    if (child->_holdersBelow != 0)
                        pending.push_back(child);
    };
    descend(this);
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        if (node->_holdsBeyondTree)
            holders.push_back(node);
        descend(node);
    }
}

void Node::noteHoldBeyondTree() const {
    if (_holdsBeyondTree)
        return;
    auto* self = const_cast<Node*>(this);
    self->_holdsBeyondTree = true;
    for (Node* node = self; node != nullptr; node = node->_parent)
        ++node->_holdersBelow;
}

bool Node::holdsBeyondTree() const {
    static std::vector<const Ref*> holds;
    holds.clear();
    listHoldsBeyondTree(this, holds);
    for (const Ref* held : holds)
        if (held != nullptr && treeParentOf(held) != this)
            return true;
    return false;
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent)
        _parent->removeOwnChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (_children.empty())
        return;
    const ssize_t index = _children.getIndex(child);
    if (index >= 0)
        detachChild(child, index, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name))
        removeChild(child, cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Held: exit and cleanup handlers may change the list while we walk it, or remove this node.
    const CalloutHold keep(this);
    const Vector<Node*> children = _children;
    std::vector<Node*> detached;
    detached.reserve(static_cast<std::size_t>(children.size()));
    for (Node* child : children) {
        // Skips a child that an earlier handler took away already (and told of), and one whose
        // removal is under way (a handler of its own asking for all of them).
        if (child->_parent != this || !sendChildOff(child, cleanup))
            continue;
        child->setParent(nullptr);
        ++_childRemovals;
        detached.push_back(child);
    }
    if (detached.size() == static_cast<std::size_t>(_children.size())) {
        _children.clear();
    } else {
        // A handler added a child meanwhile, or one is on its way out elsewhere: it stays.
        Vector<Node*> kept;
        for (Node* child : _children)
            if (child->_parent == this)
                kept.pushBack(child);
        _children = std::move(kept);
    }
    // The copy above still holds each of them.
    for (Node* child : detached)
        forgetChild(child);
}

void Node::detachChild(Node* child, ssize_t childIndex, bool doCleanup) {
    (void)childIndex;
    detachFromList(_children, child, doCleanup);
}

void Node::detachFromList(Vector<Node*>& list, Node* child, bool cleanup) {
    // Held: an exit handler may remove the child from this node meanwhile, or this node from
    // its parent. The child goes at the end as ever when the list held it alone.
    const CalloutHold keep(this);
    const RefPtr<Node> hold(child);
    if (!sendChildOff(child, cleanup))
        return;
    const ssize_t index = list.getIndex(child);
    if (index < 0)
        return; // a handler took it away already, and told of it
    child->setParent(nullptr);
    ++_childRemovals;
    list.erase(index);
    forgetChild(child);
}

bool Node::sendChildOff(Node* child, bool cleanup) {
    // Asked again from the child's own exit or cleanup calls (a handler that removes its node
    // on every event): the removal under way finishes it, where each new one called the
    // handler again.
    if (child->_detaching)
        return false;
    child->_detaching = true;
    // Cleared however the calls end: a script error unwinding through them would leave the
    // child exited, attached, and never removable.
    ScopeExit detached([child] { child->_detaching = false; });
    // Whether the child itself has entered, not this node: one taken away while this node
    // still enters has entered already, and leaves as it came.
    if (hasEntered(child)) {
        child->onExitTransitionDidStart();
        if (hasEntered(child))
            child->onExit();
    }
    if (cleanup)
        child->cleanup();
    return true;
}

void Node::forgetChild(Node* child) {
    // A pass walking this node's lists still names it in its copy.
    if (_listWalks != 0)
        FrameHold::keep(child);
    else
        keepForDrawing(child);
    onChildDetached(child);
    // A part the class keeps after it left the tree is a hold beyond it now.
    if (!_holdsBeyondTree && holdsBeyondTree())
        noteHoldBeyondTree();
}

void Node::keepForDrawing(Ref* object) {
    if (object == nullptr)
        return;
    // To the render, not to the pool's clear: a script's visit made after the frame's render
    // (from the after-draw event) queues commands that the next frame's render reads, and the
    // pool is cleared before it.
    Renderer* renderer = Director::exists() ? Director::getInstance()->getRenderer() : nullptr;
    const bool drawing = FramePass::isRunning(FramePass::Draw);
    if (renderer && (drawing || renderer->hasQueuedCommands()))
        renderer->keepUntilRendered(object);
    else if (drawing)
        FrameHold::keep(object);
}

void Node::onChildDetached(Node* /*child*/) {}

// Life cycle

bool Node::sendScriptEventBefore(int eventCode) {
    return _scriptType == kScriptTypeManaged &&
           ScriptEngineHolder::sendNodeEventToScriptChecked(this, eventCode);
}

void Node::sendScriptEventAfter(int eventCode) {
    if (_scriptType == kScriptTypeLua)
        ScriptEngineHolder::sendNodeEventToScript(this, eventCode);
}

bool Node::beginPass(LifeCyclePass pass) {
    const auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(pass));
    if (_passesUnderWay & bit)
        return false;
    _passesUnderWay |= bit;
    return true;
}

void Node::endPass(LifeCyclePass pass) {
    _passesUnderWay &= static_cast<std::uint8_t>(~(1u << static_cast<unsigned>(pass)));
}

void Node::onEnter() {
    // Held through the callouts below: a script may drop the last other reference.
    const CalloutHold keep(this);
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    const std::uint32_t call = ++_lifeCycleCall;
    _entering = true;
    // A new enter ends an exit under way (a handler that took the node away and added it back).
    endPass(LifeCyclePass::Exit);
    if (_onEnterCallback) {
        const std::function<void()> callback = _onEnterCallback; // a copy: it may set another
        callback();
    }
    if (isCurrentLifeCycleCall(call) && _componentContainer && !_componentContainer->isEmpty())
        _componentContainer->onEnter();
    // Taken away meanwhile: its exit (or a new enter) finished the node.
    if (!isCurrentLifeCycleCall(call))
        return;
    _isTransitionFinished = false;
    passToList(_children, LifeCyclePass::Enter, call);
    if (!isCurrentLifeCycleCall(call))
        return;
    resume();
    if (!_running)
        ++s_attachedNodeCount;
    _running = true;
    _entering = false;
    sendScriptEventAfter(kNodeOnEnter);
    if (isCurrentLifeCycleCall(call))
        passToParts(LifeCyclePass::Enter, call);
}

void Node::onEnterTransitionDidFinish() {
    const CalloutHold keep(this);
    if (sendScriptEventBefore(kNodeOnEnterTransitionDidFinish) ||
        !beginPass(LifeCyclePass::EnterTransitionDidFinish))
        return;
    ScopeExit passEnds([this] { endPass(LifeCyclePass::EnterTransitionDidFinish); });
    const std::uint32_t call = _lifeCycleCall;
    if (_onEnterTransitionDidFinishCallback) {
        const std::function<void()> callback = _onEnterTransitionDidFinishCallback;
        callback();
    }
    if (isCurrentLifeCycleCall(call)) {
        _isTransitionFinished = true;
        passToList(_children, LifeCyclePass::EnterTransitionDidFinish, call);
    }
    passEnds.runNow();
    if (isCurrentLifeCycleCall(call))
        sendScriptEventAfter(kNodeOnEnterTransitionDidFinish);
    if (isCurrentLifeCycleCall(call))
        passToParts(LifeCyclePass::EnterTransitionDidFinish, call);
}

void Node::onExitTransitionDidStart() {
    const CalloutHold keep(this);
    if (sendScriptEventBefore(kNodeOnExitTransitionDidStart) ||
        !beginPass(LifeCyclePass::ExitTransitionDidStart))
        return;
    ScopeExit passEnds([this] { endPass(LifeCyclePass::ExitTransitionDidStart); });
    const std::uint32_t call = _lifeCycleCall;
    if (_onExitTransitionDidStartCallback) {
        const std::function<void()> callback = _onExitTransitionDidStartCallback;
        callback();
    }
    if (isCurrentLifeCycleCall(call))
        passToList(_children, LifeCyclePass::ExitTransitionDidStart, call);
    passEnds.runNow();
    if (isCurrentLifeCycleCall(call))
        sendScriptEventAfter(kNodeOnExitTransitionDidStart);
    if (isCurrentLifeCycleCall(call))
        passToParts(LifeCyclePass::ExitTransitionDidStart, call);
}

void Node::onExit() {
    const CalloutHold keep(this);
    // Asked again from its own exit handlers (its removal from there): the exit under way
    // finishes it.
    if (sendScriptEventBefore(kNodeOnExit) || !beginPass(LifeCyclePass::Exit))
        return;
    const std::uint32_t call = ++_lifeCycleCall;
    // Ended here unless an enter came meanwhile (which ended it), on every way out.
    ScopeExit passEnds([this, call] {
        if (isCurrentLifeCycleCall(call))
            endPass(LifeCyclePass::Exit);
    });
    _entering = false;
    if (_onExitCallback) {
        const std::function<void()> callback = _onExitCallback;
        callback();
    }
    if (isCurrentLifeCycleCall(call) && _componentContainer && !_componentContainer->isEmpty())
        _componentContainer->onExit();
    // Entered again meanwhile (taken away and added back): that enter finished the node.
    if (!isCurrentLifeCycleCall(call))
        return;
    pause();
    if (_running)
        --s_attachedNodeCount;
    _running = false;
    passToList(_children, LifeCyclePass::Exit, call);
    if (!isCurrentLifeCycleCall(call))
        return;
    sendScriptEventAfter(kNodeOnExit);
    if (isCurrentLifeCycleCall(call))
        passToParts(LifeCyclePass::Exit, call);
}

void Node::cleanup() {
    const CalloutHold keep(this);
    if (!beginPass(LifeCyclePass::Cleanup))
        return;
    ScopeExit passEnds([this] { endPass(LifeCyclePass::Cleanup); });
    const std::uint32_t call = _lifeCycleCall;
    stopAllActions();
    if (_scheduler)
        _scheduler->unscheduleAllForTarget(this);

    bool takenOver = false;
    if (_scriptType == kScriptTypeLua)
        ScriptEngineHolder::sendNodeEventToScript(this, kNodeOnCleanup);
    else if (_scriptType == kScriptTypeManaged)
        takenOver = ScriptEngineHolder::sendNodeEventToScriptChecked(this, kNodeOnCleanup);
    if (!takenOver) {
        passToList(_children, LifeCyclePass::Cleanup, call);
        passToParts(LifeCyclePass::Cleanup, call);
    }
}

void Node::passToParts(LifeCyclePass /*pass*/, std::uint32_t /*call*/) {}

void Node::passToList(const Vector<Node*>& list, LifeCyclePass pass, std::uint32_t call) {
    if (list.empty())
        return;
    // A copy: a handler may take any child away, which forgetChild then keeps to the frame's
    // end while this walk goes on.
    const VisitList children(this, list);
    ++_listWalks;
    ScopeExit walked([this] { --_listWalks; });
    for (ssize_t i = 0; i < children.size(); ++i) {
        if (!isCurrentLifeCycleCall(call))
            break;
        if (Node* child = children.at(i))
            passToKept(child, pass);
    }
}

void Node::passTo(Node* node, LifeCyclePass pass) {
    const CalloutHold hold(node);
    passToKept(node, pass);
}

void Node::passToKept(Node* node, LifeCyclePass pass) {
    switch (pass) {
    case LifeCyclePass::Enter:
        if (!hasEntered(node))
            node->onEnter();
        break;
    case LifeCyclePass::EnterTransitionDidFinish:
        node->onEnterTransitionDidFinish();
        break;
    case LifeCyclePass::ExitTransitionDidStart:
        node->onExitTransitionDidStart();
        break;
    case LifeCyclePass::Exit:
        if (hasEntered(node))
            node->onExit();
        break;
    case LifeCyclePass::Cleanup:
        node->cleanup();
        break;
    }
}

Scene* Node::getScene() const {
    if (!_parent)
        return nullptr;
    const Node* top = _parent;
    while (top->_parent)
        top = top->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(top));
}

// Program state

void Node::setGLProgramState(GLProgramState* state) {
    if (state == _glProgramState)
        return;
    if (_glProgramState)
        _glProgramState->release();
    _glProgramState = state;
    if (_glProgramState) {
        _glProgramState->retain();
        _glProgramState->setNodeBinding(this);
    }
}

void Node::setGLProgram(GLProgram* program) {
    if (_glProgramState && _glProgramState->getGLProgram() == program)
        return;
    if (_glProgramState)
        _glProgramState->release();
    _glProgramState = GLProgramState::getOrCreateWithGLProgram(program);
    if (_glProgramState) {
        _glProgramState->retain();
        _glProgramState->setNodeBinding(this);
    }
}

GLProgram* Node::getGLProgram() const {
    return _glProgramState ? _glProgramState->getGLProgram() : nullptr;
}

// Services

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher == _eventDispatcher)
        return;
    if (_eventDispatcher)
        _eventDispatcher->removeEventListenersForTarget(this);
    if (dispatcher)
        dispatcher->retain();
    if (_eventDispatcher)
        _eventDispatcher->release();
    _eventDispatcher = dispatcher;
}

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == _scheduler.get())
        return;
    // Its timers go with the move: the old scheduler keeps no pointer to a node that may go.
    if (_scheduler)
        _scheduler->unscheduleAllForTarget(this);
    _scheduler.reset(scheduler);
}

// Actions

void Node::setActionManager(ActionManager* actionManager) {
    if (actionManager == _actionManager.get())
        return;
    if (_actionManager)
        _actionManager->removeAllActionsFromTarget(this);
    _actionManager.reset(actionManager);
}

Action* Node::runAction(Action* action) {
    if (_actionManager)
        _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() {
    if (_actionManager)
        _actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (_actionManager)
        _actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (_actionManager)
        _actionManager->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    if (_actionManager)
        _actionManager->removeAllActionsByTag(tag, this);
}

void Node::stopActionsByFlags(unsigned int flags) {
    if (_actionManager && flags != 0)
        _actionManager->removeActionsByFlags(flags, this);
}

Action* Node::getActionByTag(int tag) {
    return _actionManager ? _actionManager->getActionByTag(tag, this) : nullptr;
}

ssize_t Node::getNumberOfRunningActions() const {
    return _actionManager ? _actionManager->getNumberOfRunningActionsInTarget(this) : 0;
}

ssize_t Node::getNumberOfRunningActionsByTag(int tag) const {
    return _actionManager ? _actionManager->getNumberOfRunningActionsInTargetByTag(this, tag) : 0;
}

// Pause and resume

void Node::resume() {
    if (_scheduler)
        _scheduler->resumeTarget(this);
    if (_actionManager)
        _actionManager->resumeTarget(this);
    if (_eventDispatcher)
        _eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::pause() {
    if (_scheduler)
        _scheduler->pauseTarget(this);
    if (_actionManager)
        _actionManager->pauseTarget(this);
    if (_eventDispatcher)
        _eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::update(float delta) {
    // The script may remove this node, dropping its last reference.
    const CalloutHold keep(this);
    if (_updateScriptHandler != 0) {
        if (ScriptEngineProtocol* engine = scriptEngine()) {
            SchedulerScriptData data(_updateScriptHandler, delta, nullptr);
            ScriptEvent event(kScheduleEvent, &data);
            engine->sendEvent(event);
        }
    }
    if (_componentContainer && !_componentContainer->isEmpty())
        _componentContainer->visit(delta);
}

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    if (_scheduler)
        _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::scheduleUpdateWithPriorityLua(int handler, int priority) {
    unscheduleUpdate();
    _updateScriptHandler = handler;
    scheduleUpdateWithPriority(priority);
}

void Node::unscheduleUpdate() {
    if (_scheduler)
        _scheduler->unscheduleUpdate(this);
    if (_updateScriptHandler != 0) {
        if (ScriptEngineProtocol* engine = scriptEngine())
            engine->removeScriptHandler(_updateScriptHandler);
        _updateScriptHandler = 0;
    }
}

bool Node::isScheduled(const std::string& key) {
    return _scheduler && _scheduler->isScheduled(key, this);
}

void Node::schedule(SEL_SCHEDULE selector) {
    schedule(selector, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval) {
    if (_scheduler && selector)
        _scheduler->schedule(selector, this, interval, Scheduler::REPEAT_FOREVER, 0.0f, !_running);
}

void Node::unschedule(SEL_SCHEDULE selector) {
    if (_scheduler && selector)
        _scheduler->unschedule(selector, this);
}

void Node::setCameraMask(unsigned short mask, bool applyChildren) {
    _cameraMask = mask;
    if (applyChildren) {
        for (Node* child : _children)
            child->setCameraMask(mask, applyChildren);
    }
}

// Components

bool Node::addComponent(Component* component) {
    if (!_componentContainer)
        _componentContainer = new ComponentContainer(this);
    scheduleUpdate();
    return _componentContainer->add(component);
}

Component* Node::getComponent(const std::string& name) {
    return _componentContainer ? _componentContainer->get(name) : nullptr;
}

bool Node::removeComponent(const std::string& name) {
    return _componentContainer && _componentContainer->remove(name);
}

bool Node::removeComponent(Component* component) {
    return _componentContainer && _componentContainer->remove(component);
}

void Node::removeAllComponents() {
    if (_componentContainer)
        _componentContainer->removeAll();
}

} // namespace gx
