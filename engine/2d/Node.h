#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Mat4.h"
#include "math/Vec2.h"

namespace gx {

class Action;
class ActionManager;
class Component;
class ComponentContainer;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

// The scene-graph node every visible object derives from: children ordered by local z
// order then arrival, a running flag between enter and exit, a camera mask, and its own
// scheduling and event listeners through the scheduler and event dispatcher it holds.
class Node : public Ref {
public:
    // Autoreleased; null when init fails.
    static Node* create();
    // Nodes whose tree is in the running scene.
    static int getAttachedNodeCount();

    Node();
    ~Node() override;

    virtual bool init() { return true; }

    // Ordering
    virtual void setLocalZOrder(int localZOrder);
    // Only stores; the parent's order is left alone.
    virtual void _setLocalZOrder(int z) { _localZOrder = z; }
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }
    // Stamps the node with the next arrival number.
    void updateOrderOfArrival();

    virtual void setVisible(bool visible) { _visible = visible; }
    virtual bool isVisible() const { return _visible; }

    // Position in the parent's space.
    virtual void setPosition(const Vec2& position) { _position = position; }
    virtual void setPosition(float x, float y) { _position = Vec2(x, y); }
    virtual const Vec2& getPosition() const { return _position; }

    // Children
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual Node* getChildByName(const std::string& name) const;
    virtual Vector<Node*>& getChildren() { return _children; }
    virtual const Vector<Node*>& getChildren() const { return _children; }
    virtual ssize_t getChildrenCount() const { return _children.size(); }
    virtual void setParent(Node* parent) { _parent = parent; }
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void reorderChild(Node* child, int localZOrder);
    // When marked, sorts the children by local z order, then arrival.
    virtual void sortAllChildren();

    virtual const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name) { _name = name; }

    // Queues the render commands of the node and its visible children, in child order.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags);

    // Life cycle
    virtual bool isRunning() const { return _running; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops everything the node scheduled, then cleans the children.
    virtual void cleanup();
    // The topmost ancestor when it is a scene; null for a node without parent.
    virtual Scene* getScene() const;

    // Services: the Director's when one exists at construction. Each is retained;
    // replacing one first removes what the node had there.
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() const { return _scheduler; }

    // Actions, through the action manager with this node as target. The manager is the
    // Director's when one exists at construction; replacing it drops the node's actions
    // from the old one.
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() const { return _actionManager; }
    // Added paused while the node is not running; returns the action.
    virtual Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    void stopActionsByFlags(unsigned int flags);
    Action* getActionByTag(int tag);
    ssize_t getNumberOfRunningActions() const;
    ssize_t getNumberOfRunningActionsByTag(int tag) const;

    // Pause and resume the node's scheduling, actions and listeners (not its children's).
    virtual void resume();
    virtual void pause();
    // The per-frame update, called once scheduled with scheduleUpdate.
    virtual void update(float delta);
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();

    unsigned short getCameraMask() const { return _cameraMask; }
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);

    // Components. The first addComponent makes the container and schedules the node's
    // update (paused while the node is not running); false when the name is taken.
    virtual bool addComponent(Component* component);
    virtual Component* getComponent(const std::string& name);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    virtual void removeAllComponents();

protected:
    void addChildHelper(Node* child, int localZOrder, const std::string& name);
    void detachChild(Node* child, ssize_t childIndex, bool doCleanup);
    // Sends a node event the way the installed script engine wants it; true when the
    // engine took it over and the node's own work must be skipped.
    bool sendScriptEventBefore(int eventCode);
    void sendScriptEventAfter(int eventCode);

    std::uint32_t _orderOfArrival = 0;
    int _localZOrder = 0;
    float _globalZOrder = 0.0f;

    Vector<Node*> _children;
    Node* _parent = nullptr; // not retained

    std::string _name;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;

    bool _running = false;
    bool _visible = true;
    Vec2 _position;
    bool _reorderChildDirty = false;
    bool _isTransitionFinished = false;
    int _scriptType = 0;

    unsigned short _cameraMask = 1;

    ComponentContainer* _componentContainer = nullptr; // owned, made on first use

private:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

} // namespace gx
