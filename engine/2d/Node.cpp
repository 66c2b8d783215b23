#include "2d/Node.h"

#include <algorithm>

#include "2d/Component.h"
#include "2d/ComponentContainer.h"
#include "2d/Scene.h"
#include "actions/ActionManager.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "base/ScriptEngineHolder.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "scheduler/Scheduler.h"

namespace gx {

namespace {
std::uint32_t s_globalOrderOfArrival = 0;
int s_attachedNodeCount = 0;
} // namespace

Node* Node::create() {
    return createAutoreleased<Node>();
}

int Node::getAttachedNodeCount() {
    return s_attachedNodeCount;
}

Node::Node() {
    ScriptEngineProtocol* engine = ScriptEngineHolder::getInstance()->getScriptEngine();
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
    // Components are detached while the scheduler can still unschedule the update.
    removeAllComponents();
    delete _componentContainer;
    _componentContainer = nullptr;

    // Children are not told; they only lose their parent, and go with the vector.
    for (Node* child : _children)
        child->_parent = nullptr;
    _children.clear();

    if (_actionManager) {
        _actionManager->removeAllActionsFromTarget(this);
        _actionManager->release();
        _actionManager = nullptr;
    }
    if (_scheduler) {
        _scheduler->unscheduleAllForTarget(this);
        _scheduler->release();
        _scheduler = nullptr;
    }
    if (_eventDispatcher) {
        _eventDispatcher->removeEventListenersForTarget(this);
        _eventDispatcher->release();
        _eventDispatcher = nullptr;
    }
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
    std::sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        if (a->_localZOrder != b->_localZOrder)
            return a->_localZOrder < b->_localZOrder;
        return a->_orderOfArrival < b->_orderOfArrival;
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

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) {
        log("Node::addChild: the child is null");
        return;
    }
    if (child->_parent) {
        log("Node::addChild: the child already has a parent");
        return;
    }
    addChildHelper(child, localZOrder, name);
}

void Node::addChildHelper(Node* child, int localZOrder, const std::string& name) {
    if (_children.empty())
        _children.reserve(4);
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->_setLocalZOrder(localZOrder);
    child->setName(name);
    child->setParent(this);
    child->updateOrderOfArrival();

    if (_running) {
        child->onEnter();
        if (_isTransitionFinished)
            child->onEnterTransitionDidFinish();
    }
    // A child takes over its new parent's camera mask, for its whole subtree.
    if (child->getCameraMask() != _cameraMask)
        child->setCameraMask(_cameraMask, true);
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : _children) {
        if (child->_name == name)
            return child;
    }
    return nullptr;
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent)
        _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (_children.empty())
        return;
    const ssize_t index = _children.getIndex(child);
    if (index >= 0)
        detachChild(child, index, cleanup);
}

void Node::detachChild(Node* child, ssize_t childIndex, bool doCleanup) {
    (void)childIndex;
    // Held: an exit callback may remove the child from this node meanwhile.
    child->retain();
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup)
        child->cleanup();
    child->setParent(nullptr);
    const ssize_t index = _children.getIndex(child);
    if (index >= 0)
        _children.erase(index);
    child->release();
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!_visible)
        return;
    sortAllChildren();
    // Nodes have no transform of their own yet: children draw in the parent's space. By
    // index: a visit may change the children.
    for (ssize_t i = 0; i < _children.size(); ++i)
        _children.at(i)->visit(renderer, parentTransform, parentFlags);
}

// Life cycle

bool Node::sendScriptEventBefore(int eventCode) {
    return _scriptType == kScriptTypeManaged &&
           ScriptEngineHolder::sendNodeEventToScriptChecked(this, eventCode);
}

void Node::sendScriptEventAfter(int eventCode) {
    if (_scriptType == kScriptTypeLua)
        ScriptEngineHolder::sendNodeEventToScript(this, eventCode);
}

void Node::onEnter() {
    if (!_running)
        ++s_attachedNodeCount;
    if (sendScriptEventBefore(kNodeOnEnter))
        return;

    _isTransitionFinished = false;
    if (_componentContainer && !_componentContainer->isEmpty())
        _componentContainer->onEnter();
    for (ssize_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onEnter();
    resume();
    _running = true;

    sendScriptEventAfter(kNodeOnEnter);
}

void Node::onEnterTransitionDidFinish() {
    if (sendScriptEventBefore(kNodeOnEnterTransitionDidFinish))
        return;
    _isTransitionFinished = true;
    for (ssize_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onEnterTransitionDidFinish();
    sendScriptEventAfter(kNodeOnEnterTransitionDidFinish);
}

void Node::onExitTransitionDidStart() {
    if (sendScriptEventBefore(kNodeOnExitTransitionDidStart))
        return;
    for (ssize_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onExitTransitionDidStart();
    sendScriptEventAfter(kNodeOnExitTransitionDidStart);
}

void Node::onExit() {
    if (_running)
        --s_attachedNodeCount;
    if (sendScriptEventBefore(kNodeOnExit))
        return;

    pause();
    _running = false;
    if (_componentContainer && !_componentContainer->isEmpty())
        _componentContainer->onExit();
    for (ssize_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onExit();

    sendScriptEventAfter(kNodeOnExit);
}

void Node::cleanup() {
    stopAllActions();
    if (_scheduler)
        _scheduler->unscheduleAllForTarget(this);

    if (_scriptType == kScriptTypeLua) {
        ScriptEngineHolder::sendNodeEventToScript(this, kNodeOnCleanup);
    } else if (_scriptType == kScriptTypeManaged) {
        if (ScriptEngineHolder::sendNodeEventToScriptChecked(this, kNodeOnCleanup))
            return;
    }
    for (ssize_t i = 0; i < _children.size(); ++i)
        _children.at(i)->cleanup();
}

Scene* Node::getScene() const {
    if (!_parent)
        return nullptr;
    const Node* top = _parent;
    while (top->_parent)
        top = top->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(top));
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
    if (scheduler == _scheduler)
        return;
    if (_scheduler)
        _scheduler->unscheduleAllForTarget(this);
    if (scheduler)
        scheduler->retain();
    if (_scheduler)
        _scheduler->release();
    _scheduler = scheduler;
}

// Actions

void Node::setActionManager(ActionManager* actionManager) {
    if (actionManager == _actionManager)
        return;
    if (_actionManager)
        _actionManager->removeAllActionsFromTarget(this);
    if (actionManager)
        actionManager->retain();
    if (_actionManager)
        _actionManager->release();
    _actionManager = actionManager;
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

void Node::unscheduleUpdate() {
    if (_scheduler)
        _scheduler->unscheduleUpdate(this);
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
