#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/BindingAnnotations.h"
#include "base/NestingWalk.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "math/AffineTransform.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "scheduler/Timer.h"

namespace gx {

class Action;
class ActionManager;
class Camera;
class Component;
class ComponentContainer;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class Renderer;
class Scene;
class Scheduler;
class Touch;

// The scene-graph node every visible object derives from: children ordered by local z
// order then arrival, a running flag between enter and exit, a local transform built from
// position, anchor, rotation, scale and skew, a camera mask, cascading colour and opacity,
// and its own scheduling and event listeners through the scheduler and event dispatcher it
// holds.
//
// Node.cpp holds the tree, life cycle and services; NodeTransform.cpp the transforms and
// the visit; NodeColor.cpp opacity and colour; NodeDepth.cpp the cap on the levels of a tree.
class Node : public Ref {
public:
    // Visit flags handed down the tree.
    enum {
        FLAGS_TRANSFORM_DIRTY = 1,
        FLAGS_CONTENT_SIZE_DIRTY = 2,
        FLAGS_RENDER_AS_3D = 8,
        FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY,
    };

    // Autoreleased; null when init fails.
    static Node* create();
    // Nodes whose tree is in the running scene.
    static int getAttachedNodeCount();

    Node();
    ~Node() override;

    virtual std::string getDescription() const;

    // Ordering
    virtual void setLocalZOrder(int localZOrder);
    virtual void setZOrder(int localZOrder) { setLocalZOrder(localZOrder); }
    // Only stores; the parent's order is left alone.
    virtual void _setLocalZOrder(int z) { _localZOrder = z; }
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual int getZOrder() const { return getLocalZOrder(); }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }
    // Stamps the node with the next arrival number.
    GX_SCRIPT_SAFE("stamps the node with the next arrival number; ordering only") void updateOrderOfArrival();
    std::uint32_t getOrderOfArrival() const { return _orderOfArrival; }

    // Geometry (NodeTransform.cpp). Setters do nothing for an equal value.
    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return _scaleZ; }
    virtual void setScale(float scale);
    virtual float getScale() const { return _scaleX; }
    virtual void setScale(float scaleX, float scaleY);
    virtual void setPosition(const Vec2& position);
    virtual void setPositionNormalized(const Vec2& position);
    virtual void setNormalizedPosition(const Vec2& position) { setPositionNormalized(position); }
    virtual const Vec2& getPosition() const { return _position; }
    virtual const Vec2& getPositionNormalized() const { return _normalizedPosition; }
    virtual const Vec2& getNormalizedPosition() const { return getPositionNormalized(); }
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return _position.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const { return Vec3(_position.x, _position.y, _positionZ); }
    virtual void setPositionZ(float positionZ);
    virtual void setVertexZ(float vertexZ) { setPositionZ(vertexZ); }
    virtual float getPositionZ() const { return _positionZ; }
    virtual float getVertexZ() const { return getPositionZ(); }
    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return _skewX; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return _skewY; }
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }
    // Only becoming visible marks the transform dirty.
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }
    // Rotation about z, degrees clockwise; the same angle on both rotation-skew axes.
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return _rotationZ_X; }
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const { return Vec3(_rotationX, _rotationY, _rotationZ_X); }
    // Also sets the three angles from the quaternion.
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion getRotationQuat() const { return _rotationQuat; }
    virtual void setRotationSkewX(float rotationX);
    virtual void setRotationX(float rotationX) { setRotationSkewX(rotationX); }
    virtual float getRotationSkewX() const { return _rotationZ_X; }
    virtual float getRotationX() const { return getRotationSkewX(); }
    virtual void setRotationSkewY(float rotationY);
    virtual void setRotationY(float rotationY) { setRotationSkewY(rotationY); }
    virtual float getRotationSkewY() const { return _rotationZ_Y; }
    virtual float getRotationY() const { return getRotationSkewY(); }
    // The position then places the node's origin instead of its anchor point.
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual void ignoreAnchorPointForPosition(bool ignore) { setIgnoreAnchorPointForPosition(ignore); }
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    // Children
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // For the engine's own callers: addChild (an override's too), then whether the child is in
    // this node's tree now. The add may refuse it (the depth cap, a loop, a second parent) and
    // an enter handler may take it away again; a caller that keeps the child, or a record of
    // it, keeps it only on true.
    [[nodiscard]] bool tryAddChild(Node* child);
    [[nodiscard]] bool tryAddChild(Node* child, int localZOrder);
    [[nodiscard]] bool tryAddChild(Node* child, int localZOrder, int tag);
    [[nodiscard]] bool tryAddChild(Node* child, int localZOrder, const std::string& name);
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Hands each child that matches the name or path to the callback until it answers true.
    // "//name" searches every descendant, "a/b" walks levels, a trailing "/.." puts one
    // level of any alphanumeric name in front, and each level is a regular expression
    // matched against the whole name. A pattern that is not a valid expression logs and
    // answers false.
    virtual bool enumerateChildren(const std::string& name, std::function<bool(Node*)> callback) const;
    virtual Vector<Node*>& getChildren() { return _children; }
    virtual const Vector<Node*>& getChildren() const { return _children; }
    virtual ssize_t getChildrenCount() const { return _children.size(); }
    GX_SCRIPT_REFUSED("the scene graph's own wiring; use parent:addChild(node) or node:removeFromParent()")
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    // When marked, sorts the children by local z order, then arrival.
    virtual void sortAllChildren();

    virtual int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name);
    virtual void* getUserData() { return _userData; }
    virtual const void* getUserData() const { return _userData; }
    // Not owned.
    virtual void setUserData(void* userData) { _userData = userData; }
    virtual Ref* getUserObject() { return _userObject; }
    virtual const Ref* getUserObject() const { return _userObject; }
    // Retained. An object that is this node or holds it (one above it, a node or action holding
    // it, at any depth) would never be freed: refused with a log line, and false.
    virtual bool setUserObject(Ref* userObject);

    // Program state: shared per program unless a private one was given.
    virtual void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const;
    virtual void setGLProgramState(GLProgramState* state);
    GLProgramState* getGLProgramState() const { return _glProgramState; }

    // Life cycle. Each pass reaches the children (and what a subclass adds: protected
    // children, a stencil) through a held copy of the list taken as it starts, skipping a child
    // that left meanwhile; a child added while its parent enters is entered at once. A handler
    // that takes the node away in its enter or exit ends that pass there: the exit (or the new
    // enter) it caused finishes the node.
    virtual bool isRunning() const { return _running; }
    GX_SCRIPT_REFUSED("the scene graph's own wiring; a node enters and exits as it is added to and removed "
                      "from the running scene: use parent:addChild(node) or node:removeFromParent()")
    virtual void onEnter();
    GX_SCRIPT_REFUSED("the scene graph's own wiring; a node enters and exits as it is added to and removed "
                      "from the running scene: use parent:addChild(node) or node:removeFromParent()")
    virtual void onEnterTransitionDidFinish();
    GX_SCRIPT_REFUSED("the scene graph's own wiring; a node enters and exits as it is added to and removed "
                      "from the running scene: use parent:addChild(node) or node:removeFromParent()")
    virtual void onExit();
    GX_SCRIPT_REFUSED("the scene graph's own wiring; a node enters and exits as it is added to and removed "
                      "from the running scene: use parent:addChild(node) or node:removeFromParent()")
    virtual void onExitTransitionDidStart();
    // Stops everything the node scheduled, then cleans the children.
    GX_SCRIPT_SAFE(
        "stops the node's actions and timers and tells its handlers, as a removal with cleanup does")
    virtual void cleanup();
    void setOnEnterCallback(const std::function<void()>& callback) { _onEnterCallback = callback; }
    void setOnExitCallback(const std::function<void()>& callback) { _onExitCallback = callback; }
    void setonEnterTransitionDidFinishCallback(const std::function<void()>& callback) {
        _onEnterTransitionDidFinishCallback = callback;
    }
    void setonExitTransitionDidStartCallback(const std::function<void()>& callback) {
        _onExitTransitionDidStartCallback = callback;
    }

    // Drawing (NodeTransform.cpp). draw queues the node's own render commands.
    virtual void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags);
    // With the Director's renderer, the model-view transform and flags 1. Not virtual: it
    // reaches a subclass through the draw above, which subclasses override under this name.
    GX_SCRIPT_SAFE("queues the node's own commands into the frame being drawn, as between a render texture's "
                   "begin and end")
    void draw();
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags);
    // With the Director's renderer, its model-view matrix and flags 1; not virtual, as draw().
    GX_SCRIPT_SAFE("queues the node and its children into the frame being drawn, as between a render "
                   "texture's begin and end")
    void visit();

    // The topmost ancestor when it is a scene; null for a node without parent.
    virtual Scene* getScene() const;
    // The content rectangle in the parent's space.
    virtual Rect getBoundingBox() const;
    virtual Rect boundingBox() const { return getBoundingBox(); }

    // Services: the Director's when one exists at construction. Each is held; replacing one
    // first removes what the node had there (its timers and update, its actions, its
    // listeners), so the old one keeps nothing of a node that may go.
    GX_SCRIPT_REFUSED("the node's own wiring; a node's listeners go through director:getEventDispatcher()")
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    GX_SCRIPT_SAFE("puts the node on another scheduler, which it holds (one a script made runs where the "
                   "script steps it); its timers and update on the old one are unscheduled")
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return _scheduler.get(); }
    virtual const Scheduler* getScheduler() const { return _scheduler.get(); }

    // Actions, through the action manager with this node as target. The manager is the
    // Director's when one exists at construction; replacing it drops the node's actions
    // from the old one.
    GX_SCRIPT_SAFE("puts the node's actions on another action manager, which it holds (one a script made "
                   "runs where the script steps it); its actions on the old one are removed")
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() const { return _actionManager.get(); }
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
    // The per-frame update: the script update handler, then the components.
    GX_SCRIPT_SAFE("the node's own per-frame step (its update handler and components, or its particles, "
                   "scrolling or trail), once more")
    virtual void update(float delta);
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    // Replaces the script update handler (releasing the old one) and schedules the update.
    void scheduleUpdateWithPriorityLua(int handler, int priority);
    // Also releases the script update handler.
    void unscheduleUpdate();
    bool isScheduled(const std::string& key);
    // A selector timer of this node, endless, every interval seconds (0: every frame),
    // paused while the node is not running; a selector already scheduled only takes the
    // new interval. A null selector does nothing.
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void unschedule(SEL_SCHEDULE selector);

    // Transforms (NodeTransform.cpp)
    GX_SCRIPT_SAFE("writes the node's batched quads again from its own state") virtual void updateTransform();
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    // Up to (not including) ancestor; null goes to the root.
    virtual Mat4 getNodeToParentTransform(Node* ancestor) const;
    virtual AffineTransform getNodeToParentAffineTransform(Node* ancestor) const;
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform nodeToParentTransform() const { return getNodeToParentAffineTransform(); }
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform parentToNodeTransform() const { return getParentToNodeAffineTransform(); }
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform nodeToWorldTransform() const { return getNodeToWorldAffineTransform(); }
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform worldToNodeTransform() const { return getWorldToNodeAffineTransform(); }
    // An extra transform applied after the local one; null removes it.
    void setAdditionalTransform(const Mat4* additionalTransform);
    void setAdditionalTransform(const AffineTransform& additionalTransform);
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // A null touch logs and answers the origin.
    Vec2 convertTouchToNodeSpace(GX_NOT_NULL Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(GX_NOT_NULL Touch* touch) const;

    // Components. The first addComponent makes the container and schedules the node's
    // update (paused while the node is not running); false when the name is taken.
    virtual bool addComponent(Component* component);
    virtual Component* getComponent(const std::string& name);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    virtual void removeAllComponents();

    // Opacity and colour (NodeColor.cpp)
    virtual std::uint8_t getOpacity() const { return _realOpacity; }
    virtual std::uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setOpacity(std::uint8_t opacity);
    GX_SCRIPT_SAFE("pushes an opacity into the node and, cascading, its children")
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool enabled);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setColor(const Color3B& color);
    GX_SCRIPT_SAFE("pushes a colour into the node and, cascading, its children")
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool enabled);
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    unsigned short getCameraMask() const { return _cameraMask; }
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    // True when no camera visits or the visiting camera's flag is in the mask.
    bool isVisitableByVisitingCamera() const;

    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new") virtual bool init() { return true; }

    // Keeps an object that leaves the tree (a child, a replaced stencil or grid target, the
    // notification node), or the root of a script's visit, while visits under way and queued
    // commands may still read it: until the renderer has drawn them (Renderer::keepUntilRendered),
    // while the frame draws (FramePass::Draw) or commands are queued (a script visited a node to
    // draw it into a render texture, between frames too). Nothing while neither holds, and
    // nothing on an object being destroyed.
    static void keepForDrawing(Ref* object);

protected:
    // The children (left out while the loop check lists: listsBeyondTreeOnly) and the user object.
    void listHolds(std::vector<const Ref*>& holds) const override;
    // The loop check's view of the tree (base/Ref.h): the parent holds the node; the nodes of
    // the subtree that hold beyond it are found through the counts of each subtree's holders.
    const Ref* treeParent() const override { return _parent; }
    void listTreeHolders(std::vector<const Ref*>& holders) const override;
    void noteHoldBeyondTree() const override;
    // Whether listHolds names anything beyond the tree now.
    bool holdsBeyondTree() const;
    // A list of children of a class's own (a protected node's), part of its tree; null when none.
    virtual const Vector<Node*>* ownChildList() const { return nullptr; }

    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Subclasses push the displayed colour and opacity into their vertices here.
    virtual void updateColor() {}

    // From the start of its enter to its exit: what decides whether a node leaving its parent
    // gets exit calls, and whether a pass to enter reaches it.
    static bool hasEntered(const Node* node) { return node->_running || node->_entering; }

    // A walk's copy of a child list (a visit's, a life-cycle pass's): a child's call may change
    // the list. The copies lie one after another in one buffer that grows to the deepest walk
    // and is kept, as walks nest. Not retained: a node taken out of a list while the frame draws,
    // or while a pass walks that list, lives to the frame's end (forgetChild). at() answers null
    // for a child that has left the owner since.
    class VisitList {
    public:
        VisitList(const Node* owner, const Vector<Node*>& list);
        ~VisitList();
        VisitList(const VisitList&) = delete;
        VisitList& operator=(const VisitList&) = delete;
        ssize_t size() const { return _size; }
        Node* at(ssize_t index) const {
            Node* child = raw(index);
            // The child's own field is read only once a child has left: a frame's visit reads
            // no more of each child than before.
            if (_owner->_childRemovals == _removals)
                return child;
            return child->_parent == _owner ? child : nullptr;
        }
        // Without the check, for a prefetch.
        Node* raw(ssize_t index) const { return s_items[_first + static_cast<std::size_t>(index)]; }

    private:
        // Every walk's copy; a walk's own begins at _first.
        static std::vector<Node*> s_items;
        const Node* _owner;
        std::uint32_t _removals;
        ssize_t _size;
        std::size_t _first;
    };
    // The visit's walk over a copy of the children: those of negative z, then drawSelf(), then
    // the rest, each still a child when its turn comes.
    template <class DrawSelf>
    void visitChildrenAround(Renderer* renderer, std::uint32_t flags, DrawSelf drawSelf) {
        const VisitList children(this, _children);
        ssize_t i = 0;
        for (; i < children.size(); ++i) {
            Node* child = children.at(i);
            if (child == nullptr)
                continue;
            if (child->_localZOrder >= 0)
                break;
            child->visit(renderer, _modelViewTransform, flags);
        }
        drawSelf();
        for (; i < children.size(); ++i) {
            if (i + kVisitPrefetchDistance < children.size())
                prefetchForVisit(children.raw(i + kVisitPrefetchDistance));
            if (Node* child = children.at(i))
                child->visit(renderer, _modelViewTransform, flags);
        }
    }

    void addChildInternal(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    // Whether the child may join this node's children (or a protected node's own list):
    // refused with a log line naming the call when it is null, has a parent, would close a
    // loop (it is this node or holds it: holdWouldCloseLoop), or cannot be a child.
    // A child that would make the tree deeper than SizeCaps::kTreeDepth is refused too, with an
    // error for the script whose call asked for it (base/ScriptRefusal.h).
    bool mayTakeChild(const Node* child, const char* call) const;
    // Whether the child hangs below this node now (a child, or below an inner container).
    bool isInTreeOf(const Node* child) const;
    // Whether this node may hold the node as a part beside its children (a stencil, a grid
    // target, a sub item, a layer, a scene): the walks that reach children reach parts too, so a
    // part is a level of the tree as a child is, and one that would make the tree deeper than
    // SizeCaps::kTreeDepth is refused as mayTakeChild refuses a child. True for null.
    bool mayHoldPart(const Node* part, const char* call) const;
    // Adds the nodes this node keeps through objects of its own that are not nodes (a rich
    // text's custom elements): the tree's depth counts them as parts.
    virtual void listNodesHeldThrough(std::vector<const Ref*>& nodes) const { (void)nodes; }
    // False for a node that runs only as the Director's scene and is never a child.
    virtual bool canBeChild() const { return true; }
    void detachChild(Node* child, ssize_t childIndex, bool doCleanup);
    // Takes the child out of the list (the children, or a subclass's own list of them): its
    // exit and cleanup calls, then out of the list unless a handler took it away meanwhile.
    void detachFromList(Vector<Node*>& list, Node* child, bool cleanup);
    // Takes the child out of whichever of this node's lists holds it: removeFromParent asks
    // the parent so, and a protected child leaves its protected list.
    virtual void removeOwnChild(Node* child, bool cleanup) { removeChild(child, cleanup); }
    // A child on its way out of one of this node's lists, held by the caller: its exit calls
    // when it has entered and its cleanup when asked. False when its removal is under way
    // already (asked again from those calls); the removal under way finishes it.
    bool sendChildOff(Node* child, bool cleanup);
    // A child just taken out of one of this node's lists (its parent cleared), still held by
    // the caller: kept for drawing (keepForDrawing), then onChildDetached.
    void forgetChild(Node* child);
    // What a life-cycle pass hands down.
    enum class LifeCyclePass { Enter, EnterTransitionDidFinish, ExitTransitionDidStart, Exit, Cleanup };
    // What a subclass holds besides its children (protected children, a stencil) takes each
    // pass here, after the node's own part of it, script event included. call is the
    // life-cycle call of this node the pass belongs to.
    virtual void passToParts(LifeCyclePass pass, std::uint32_t call);
    // The pass over a copy of the list, to each child still this node's when its turn comes; it
    // stops when another enter or exit of this node began meanwhile. No child is retained: one
    // taken out of the list meanwhile lives to the frame's end (forgetChild), and this node,
    // which its caller holds, keeps the others.
    void passToList(const Vector<Node*>& list, LifeCyclePass pass, std::uint32_t call);
    // The pass to one node, held: an enter only to a node that has not entered, an exit only to
    // one that has.
    static void passTo(Node* node, LifeCyclePass pass);
    // The same, for a node that something else keeps alive across the call.
    static void passToKept(Node* node, LifeCyclePass pass);
    bool isCurrentLifeCycleCall(std::uint32_t call) const { return _lifeCycleCall == call; }
    // Every removal path (detachChild, removeAllChildrenWithCleanup, and a protected node's
    // for its own list) calls it once the child has left the list, while it still lives. A
    // class that keeps a pointer to one of its children forgets or replaces it here, so no
    // override of the removal functions is needed for that.
    virtual void onChildDetached(Node* child);
    // Recomputes the model-view transform when the flags ask for it; the flags for children.
    std::uint32_t processParentFlags(const Mat4& parentTransform, std::uint32_t parentFlags);
    void updateRotationQuat();
    // Scales the transform's first three columns by the node's x, y and z scale (the
    // transform is the mutable cache the const getters fill).
    void scaleTransformColumns() const;
    void updateRotation3D();
    void markTransformDirty() { _transformDirty = _inverseDirty = _transformUpdated = true; }
    // How many children ahead the visit asks the cache for, and what it asks for: a big
    // tree's visit waits on each node's first loads, the nodes lying all over the heap.
    static constexpr ssize_t kVisitPrefetchDistance = 4;
    static void prefetchForVisit(const Node* node);
    // Sends a node event the way the installed script engine wants it; true when the
    // engine took it over and the node's own work must be skipped.
    bool sendScriptEventBefore(int eventCode);
    void sendScriptEventAfter(int eventCode);
    // The sort key of the children: local z order high, arrival low.
    std::int64_t localZOrderAndArrival() const {
        return static_cast<std::int64_t>(
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_localZOrder)) << 32) | _orderOfArrival);
    }

    // What setPosition and every visit read, together at the front: across many nodes both
    // are bound by the first loads of each node's memory, so the flags, the position and
    // what the local transform is built from should share as few cache lines as they can.
    bool _visible = true;
    bool _usingNormalizedPosition = false;
    bool _normalizedPositionDirty = false;
    bool _contentSizeDirty = true;
    bool _transformUpdated = true;
    bool _reorderChildDirty = false;
    mutable bool _transformDirty = true;
    mutable bool _additionalTransformDirty = false;
    mutable bool _inverseDirty = true;
    bool _ignoreAnchorPointForPosition = false;
    unsigned short _cameraMask = 1;
    int _localZOrder = 0;
    Vec2 _position;
    float _positionZ = 0.0f;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;
    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    float _rotationZ_X = 0.0f;
    float _rotationZ_Y = 0.0f;
    Quaternion _rotationQuat;
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    Vec2 _anchorPointInPoints;
    Size _contentSize;
    float _globalZOrder = 0.0f;
    GLProgramState* _glProgramState = nullptr;
    // [0] the extra transform, [1] the local transform without it; null when unused.
    mutable Mat4* _additionalTransform = nullptr;
    Vector<Node*> _children;
    // Counts the children that left any of this node's lists (a visit under way then checks
    // each child's parent).
    std::uint32_t _childRemovals = 0;
    Mat4 _modelViewTransform;
    // Caches, recomputed on demand by const getters.
    mutable Mat4 _transform;

    Vec2 _normalizedPosition;
    Vec2 _anchorPoint;

    mutable Mat4 _inverse;

    std::uint32_t _orderOfArrival = 0;

    Node* _parent = nullptr; // not retained
    // The levels above this node through what holds it as a part: the most it was taken at,
    // never lowered, so a bound whatever holds it now. The depth checks' own marks beside it.
    mutable std::uint32_t _levelsAboveAsPart = 0;
    mutable NestingMarks _depthMarks;
    // The levels at and below this node through its children: raised as children join, never
    // lowered when they leave, so a bound; a check that walks the subtree makes it exact.
    mutable std::uint32_t _heightBound = 1;
    // The nodes at or below this one (through both lists of children) that hold beyond the
    // tree, and whether this one does (sticky: noted when the loop check is asked for such a
    // hold, or found when the node joins a parent or a child leaves it while still held).
    std::uint32_t _holdersBelow = 0;
    bool _holdsBeyondTree = false;
    // The life-cycle passes walking this node's lists now: a child taken out meanwhile is kept
    // to the frame's end, as their copies still name it.
    std::uint32_t _listWalks = 0;

    int _tag = -1;
    std::string _name;
    std::size_t _hashOfName = 0;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;

    RefPtr<Scheduler> _scheduler;
    RefPtr<ActionManager> _actionManager;
    EventDispatcher* _eventDispatcher = nullptr;

    bool _running = false;
    bool _entering = false;  // from the start of onEnter until it runs, or an exit came first
    bool _detaching = false; // between its parent's exit and cleanup calls on the way out
    bool _isTransitionFinished = false;
    // The passes of this node under way (bits by LifeCyclePass): one asked again from its own
    // handlers is left to the one under way. An enter is never refused: it follows an exit.
    std::uint8_t _passesUnderWay = 0;
    // Counts this node's enter and exit calls: a pass that finds it changed after a callout
    // leaves the rest to the call that changed it.
    std::uint32_t _lifeCycleCall = 0;
    int _updateScriptHandler = 0;
    int _scriptType = 0;

    ComponentContainer* _componentContainer = nullptr; // owned, made on first use

    std::uint8_t _displayedOpacity = 255;
    std::uint8_t _realOpacity = 255;
    Color3B _displayedColor{255, 255, 255};
    Color3B _realColor{255, 255, 255};
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;

    std::function<void()> _onEnterCallback;
    std::function<void()> _onExitCallback;
    std::function<void()> _onEnterTransitionDidFinishCallback;
    std::function<void()> _onExitTransitionDidStartCallback;

private:
    // Whether the levels of `below` (a child, or a part) under this node's keep the tree within
    // SizeCaps::kTreeDepth; logs and notes the refusal when not. Taken, it raises the bound of
    // levels above each part within `below` (NodeDepth.cpp).
    bool fitsTreeDepth(const Node* below, bool asPart, const char* call) const;
    // The levels above this node: through its parents, and through what holds its nodes as
    // parts, as far as their bounds tell.
    std::uint32_t levelsAbove() const;
    // The nodes `node` holds a level below it: children, protected children, parts, its user
    // object, and the nodes it holds through objects that are not nodes.
    static void listNested(const Node* node, std::vector<const Ref*>& nested);
    bool beginPass(LifeCyclePass pass);
    void endPass(LifeCyclePass pass);

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

// Hit test for widgets: whether the screen point, seen through the camera and brought into
// local space by worldToLocal, falls on the rectangle (edges included). hitPoint, when
// given, receives where the ray meets the rectangle's plane. False without a camera, for
// an empty rectangle and for a ray parallel to the plane.
bool isScreenPointInRect(const Vec2& point, const Camera* camera, const Mat4& worldToLocal, const Rect& rect,
                         Vec3* hitPoint);

} // namespace gx
