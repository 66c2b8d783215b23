/*
 * Clips a node's children by queuing stencil-state callbacks around the draw commands of the
 * stencil and of the children, all in one render group. visit only queues them; the state changes
 * when the renderer runs the callbacks, so their order in the group is what makes the clipping
 * work. The stencil is retained but is no child, so life-cycle passes, camera masks and the list
 * of holds must each be extended to it here. With an alpha threshold below 1, visit gives the
 * stencil another program, and setAlphaThreshold later puts back the one setStencil remembered.
 */
#include "2d/ClippingNode.h"

#include "2d/CalloutHold.h"
#include "base/Log.h"
#include "base/ScriptEngineProtocol.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/StencilStateManager.h"

namespace gx {

namespace {

// The node, then each child's subtree in order.
void setProgram(Node* node, GLProgram* program) {
    node->setGLProgram(program);
    for (Node* child : node->getChildren())
        setProgram(child, program);
}

} // namespace

ClippingNode::ClippingNode() : _stencilStateManager(new StencilStateManager()) {}

ClippingNode::~ClippingNode() {
    // Something else may hold the stencil and keep it alive past this release, so its actions are
    // stopped explicitly.
    if (_stencil) {
        _stencil->stopAllActions();
        _stencil->release();
    }
}

ClippingNode* ClippingNode::create() {
    return createAutoreleased<ClippingNode>();
}

ClippingNode* ClippingNode::create(Node* stencil) {
    return createAutoreleased<ClippingNode>(stencil);
}

bool ClippingNode::init() {
    return init(nullptr);
}

bool ClippingNode::init(Node* stencil) {
    // A refused stencil does not make init fail: the node then simply keeps the stencil it had,
    // which is none on a fresh node.
    setStencil(stencil);
    return true;
}

bool ClippingNode::setStencil(Node* stencil) {
    if (_stencil == stencil)
        return true;
    // Both refusals come before anything changes, so after false the old stencil is still set and
    // still entered.
    if (holdWouldCloseLoop(this, stencil)) {
        log("ClippingNode::setStencil: the stencil holds the clipping node itself, a cycle");
        return false;
    }
    if (!mayHoldPart(stencil, "ClippingNode::setStencil"))
        return false;
    // Held: the old stencil's exit or the new one's enter may free this node or either stencil.
    const CalloutHold keep(this);
    const CalloutHold holdNew(stencil);
    Node* old = _stencil;
    // The node's own reference to the old stencil is released below, before its exit passes; this
    // one keeps it alive through them.
    const RefPtr<Node> holdOld(old);
    _stencil = stencil;
    if (_stencil) {
        _stencil->retain();
        // Remembered before visit can replace it with the alpha-test program.
        _originStencilProgram.reset(_stencil->getGLProgram());
    }
    if (old) {
        // A frame drawing now may have queued the old stencil's commands.
        keepForDrawing(old);
        old->release();
        if (hasEntered(old))
            passTo(old, LifeCyclePass::ExitTransitionDidStart);
        // Asked again, because a handler run by the pass above may already have made the old
        // stencil exit.
        if (hasEntered(old))
            passTo(old, LifeCyclePass::Exit);
    }
    // Unless a handler set another stencil meanwhile, which entered it then.
    if (_stencil == stencil && stencil && hasEntered(this) && !hasEntered(stencil)) {
        passTo(stencil, LifeCyclePass::Enter);
        // The enter pass may have run a handler too, so the second pass goes out only if the
        // stencil is still set and running, and only if this node has finished its own transition.
        if (_isTransitionFinished && _stencil == stencil && stencil->isRunning())
            passTo(stencil, LifeCyclePass::EnterTransitionDidFinish);
    }
    return true;
}

void ClippingNode::listHolds(std::vector<const Ref*>& holds) const {
    Node::listHolds(holds);
    if (_stencil)
        holds.push_back(_stencil);
}

float ClippingNode::getAlphaThreshold() const {
    return _stencilStateManager->getAlphaThreshold();
}

void ClippingNode::setAlphaThreshold(float alphaThreshold) {
    // Must run before the new value is stored, since it needs the old one: only a change back to
    // exactly 1 restores the program.
    if (alphaThreshold == 1.0f && _stencilStateManager->getAlphaThreshold() != 1.0f && _stencil)
        setProgram(_stencil, _originStencilProgram.get());
    _stencilStateManager->setAlphaThreshold(alphaThreshold);
}

bool ClippingNode::isInverted() const {
    return _stencilStateManager->isInverted();
}

void ClippingNode::setInverted(bool inverted) {
    _stencilStateManager->setInverted(inverted);
}

bool ClippingNode::hasContent() const {
    return !_children.empty();
}

void ClippingNode::onExitTransitionDidStart() {
    // A true result ends the pass here, for the stencil as well as for Node's own handling.
    if (sendScriptEventBefore(kNodeOnExitTransitionDidStart))
        return;
    if (_stencil)
        passTo(_stencil, LifeCyclePass::ExitTransitionDidStart);
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (sendScriptEventBefore(kNodeOnExit))
        return;
    if (_stencil)
        passTo(_stencil, LifeCyclePass::Exit);
    Node::onExit();
}

void ClippingNode::passToParts(LifeCyclePass pass, std::uint32_t call) {
    Node::passToParts(pass, call);
    // Only the two enter passes are forwarded here; the exit passes are sent by the overrides
    // above, ahead of the base call. _stencil is read after the base call, so a stencil changed by
    // a handler during it is the one that counts.
    if ((pass == LifeCyclePass::Enter || pass == LifeCyclePass::EnterTransitionDidFinish) && _stencil)
        passTo(_stencil, pass);
}

void ClippingNode::setCameraMask(unsigned short mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    if (_stencil)
        _stencil->setCameraMask(mask, applyChildren);
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!_visible || !hasContent())
        return;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);

    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);

    // Commands added up to popGroup go into the group's own queue, which keeps the stencil steps
    // together with the drawing they enclose.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    // The callbacks run after visit has returned and use the manager this node owns, and the
    // commands are members too, so the node must live until the renderer is done with them.
    StencilStateManager* stencilState = _stencilStateManager.get();
    _beforeVisitCmd.init(_globalZOrder);
    _beforeVisitCmd.func = [stencilState] { stencilState->onBeforeVisit(); };
    renderer->addCommand(&_beforeVisitCmd);

    const float alphaThreshold = stencilState->getAlphaThreshold();
    // Repeated on each visit while the threshold is below 1, so nodes added under the stencil
    // later get the program as well. If the cache has no such program, the stencil keeps its
    // current one.
    if (alphaThreshold < 1.0f && _stencil) {
        GLProgram* program =
            GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorAlphaTest_NoMV");
        if (program) {
            const int alphaValueLocation = program->getUniformLocation("GX_alpha_value");
            program->use();
            program->setUniformLocationWith1f(alphaValueLocation, alphaThreshold);
            setProgram(_stencil, program);
        }
    }
    // Having no parent link, the stencil is handed this node's transform directly.
    if (_stencil)
        _stencil->visit(renderer, _modelViewTransform, flags);

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [stencilState] { stencilState->onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    sortAllChildren();
    visitChildrenAround(renderer, flags, [&] {
        if (isVisitableByVisitingCamera())
            draw(renderer, _modelViewTransform, flags);
    });

    _afterVisitCmd.init(_globalZOrder);
    _afterVisitCmd.func = [stencilState] { stencilState->onAfterVisit(); };
    renderer->addCommand(&_afterVisitCmd);

    // Balances the pushes above; the early return comes before either of them.
    renderer->popGroup();
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

} // namespace gx
