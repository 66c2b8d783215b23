// Layout: clipping of the children by a stencil of the layout's rectangle or by the
// scissor box, intersected with the clipping layouts above.
#include "ui/Layout.h"

#include <GLES2/gl2.h>

#include <cfloat>
#include <cmath>

#include "2d/DrawNode.h"
#include "director/Director.h"
#include "math/AffineTransform.h"
#include "platform/GLView.h"
#include "renderer/GroupCommand.h"
#include "renderer/Renderer.h"
#include "renderer/StencilStateManager.h"

namespace gx {
namespace ui {

namespace {

// The tolerance is absolute and tiny: from 2 upwards neighbouring floats lie further apart than
// FLT_EPSILON, so there any change at all counts as a difference.
bool differsFrom(const Rect& a, const Rect& b) {
    return std::fabs(a.origin.x - b.origin.x) >= FLT_EPSILON ||
           std::fabs(a.origin.y - b.origin.y) >= FLT_EPSILON ||
           std::fabs(a.size.width - b.size.width) >= FLT_EPSILON ||
           std::fabs(a.size.height - b.size.height) >= FLT_EPSILON;
}

// The cached rectangles below a layout that starts or stops clipping were cut by what was
// above them before.
void markClippingRectsDirty(Node* node) {
    // Goes down through nodes that are not layouts too, so a layout at any depth among the
    // children is marked.
    for (Node* child : node->getChildren()) {
        if (auto* layout = dynamic_cast<Layout*>(child))
            layout->markClippingRectDirty();
        markClippingRectsDirty(child);
    }
}

} // namespace

// Only the STENCIL type owns an extra node; for the other type the flag and the marking of the
// rectangles below are the whole change. The flag is set first because updateStencilShape returns
// early while it is off.
void Layout::setClippingEnabled(bool enabled) {
    if (_clippingEnabled == enabled)
        return;
    _clippingEnabled = enabled;
    markClippingRectsDirty(this);
    if (_clippingType != ClippingType::STENCIL)
        return;
    if (enabled) {
        // The stencil is held by pointer and not added as a child here, so a running layout passes
        // enter and exit on to it by hand.
        _clippingStencil.reset(DrawNode::create(2.0f));
        if (_running)
            _clippingStencil->onEnter();
        updateStencilShape();
    } else if (_clippingStencil) {
        if (_running)
            _clippingStencil->onExit();
        _clippingStencil.reset();
    }
}

void Layout::setClippingType(ClippingType type) {
    if (_clippingType == type)
        return;
    const bool enabled = _clippingEnabled;
    // Turning clipping off while the old type is still set lets setClippingEnabled release the old
    // stencil; turning it on again after the change builds what the new type needs. The flag is
    // saved first because this call clears it. If clipping was off, both calls return at once and
    // only the type changes.
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(enabled);
}

void Layout::updateStencilShape() {
    if (!_clippingEnabled || _clippingType != ClippingType::STENCIL || !_clippingStencil)
        return;
    // Drawing adds to what the node already holds, so the old shape is cleared first. The polygon
    // copies the size of this moment: 200x100 gives (0,0), (200,0), (200,100), (0,100). It has to
    // be drawn again after a resize.
    _clippingStencil->clear();
    const Vec2 corners[4] = {Vec2(), Vec2(_contentSize.width, 0),
                             Vec2(_contentSize.width, _contentSize.height), Vec2(0, _contentSize.height)};
    _clippingStencil->drawPolygon(corners, 4, Color4F(0, 1, 0, 1), 0, Color4F(0, 0, 0, 0));
}

// Nothing is drawn or masked during this call. It queues commands whose callbacks run when the
// renderer works through the queue, in the order: prepare the stencil, draw its shape, switch to
// testing, draw the children, restore. Changing the order of the addCommand calls would change
// what is masked.
void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform,
                                  std::uint32_t parentFlags) {
    if (!_visible)
        return;
    // A clipping layout below reads this rectangle too.
    if ((parentFlags & FLAGS_DIRTY_MASK) || _transformUpdated || _contentSizeDirty)
        _clippingRectDirty = true;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);

    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);

    if (!_groupCommand)
        _groupCommand.reset(new GroupCommand());
    _groupCommand->init(_globalZOrder);
    renderer->addCommand(_groupCommand.get());
    // The group keeps the stencil steps and the children's commands in a queue of their own. Each
    // push here needs its pop at the end, and the visibility test returns before any push is made.
    renderer->pushGroup(_groupCommand->getRenderQueueID());

    StencilStateManager* stencilState = _stencilStateManager.get();
    _beforeStencilCommand.init(_globalZOrder);
    // The callback runs later, so it captures the manager's pointer by value. The manager and the
    // command members must stay alive until the queue has been rendered.
    _beforeStencilCommand.func = [stencilState] { stencilState->onBeforeVisit(); };
    renderer->addCommand(&_beforeStencilCommand);
    if (_clippingStencil)
        _clippingStencil->visit(renderer, _modelViewTransform, flags);
    _stencilDrawnCommand.init(_globalZOrder);
    _stencilDrawnCommand.func = [stencilState] { stencilState->onAfterDrawStencil(); };
    renderer->addCommand(&_stencilDrawnCommand);

    sortAllChildren();
    sortAllProtectedChildren();
    visitBothLists(renderer, flags, isVisitableByVisitingCamera(), flags,
                   [&](Node* child) { child->visit(renderer, _modelViewTransform, flags); });

    _afterStencilCommand.init(_globalZOrder);
    _afterStencilCommand.func = [stencilState] { stencilState->onAfterVisit(); };
    renderer->addCommand(&_afterStencilCommand);

    renderer->popGroup();
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform,
                                  std::uint32_t parentFlags) {
    if ((parentFlags & FLAGS_DIRTY_MASK) || _transformUpdated || _contentSizeDirty)
        _clippingRectDirty = true;
    // The scissor state is changed in callbacks at render time, around the commands that the base
    // visit queues between them.
    _beforeScissorCommand.init(_globalZOrder);
    _beforeScissorCommand.func = [this] { onBeforeVisitScissor(); };
    renderer->addCommand(&_beforeScissorCommand);
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
    _afterScissorCommand.init(_globalZOrder);
    _afterScissorCommand.func = [this] { onAfterVisitScissor(); };
    renderer->addCommand(&_afterScissorCommand);
}

// Saves the state it finds in members, and onAfterVisitScissor puts it back. Nested layouts
// therefore work like a stack: an inner layout saves the outer rectangle, sets its own, and
// restores the outer one before the outer layout ends.
void Layout::onBeforeVisitScissor() {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view)
        return;
    _previousScissorEnabled = view->isScissorEnabled();
    if (!_previousScissorEnabled)
        glEnable(GL_SCISSOR_TEST);
    const Rect& clippingRect = getClippingRect();
    _previousScissorRect = view->getScissorRect();
    if (differsFrom(clippingRect, _previousScissorRect))
        view->setScissorInPoints(clippingRect.origin.x, clippingRect.origin.y, clippingRect.size.width,
                                 clippingRect.size.height);
}

void Layout::onAfterVisitScissor() {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view)
        return;
    // If the test was on before, an outer rectangle may still be in use and must return. If it was
    // off, disabling it is enough, and the view's rectangle may stay as it is.
    if (_previousScissorEnabled) {
        if (differsFrom(_previousScissorRect, _clippingRect))
            view->setScissorInPoints(_previousScissorRect.origin.x, _previousScissorRect.origin.y,
                                     _previousScissorRect.size.width, _previousScissorRect.size.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// The rectangle follows the content whatever the anchor, as the stencil and the touch
// test of clipping layouts do.
const Rect& Layout::getClippingRect() {
    // The result is cached until marked dirty by a visit that sees a changed transform or size, or
    // by a layout above that starts or stops clipping.
    if (!_clippingRectDirty)
        return _clippingRect;
    const Vec2 corner = convertToWorldSpace(Vec2());
    const AffineTransform transform = getNodeToWorldAffineTransform();
    // The size is scaled to world units: a width of 200 with transform.a at 0.5 gives 100.
    const float width = _contentSize.width * transform.a;
    const float height = _contentSize.height * transform.d;

    // A parent that is gone or no longer clips is not kept.
    Layout* clippingParent = nullptr;
    // The nearest clipping layout is enough, since its own rectangle is already cut by those above
    // it. The search ends at the first ancestor that is not a Layout.
    for (Node* parent = _parent; parent; parent = parent->getParent()) {
        auto* layout = dynamic_cast<Layout*>(parent);
        if (!layout)
            break;
        if (layout->isClippingEnabled()) {
            clippingParent = layout;
            break;
        }
    }

    if (!clippingParent) {
        _clippingRect = Rect(corner.x, corner.y, width, height);
    } else {
        const Rect parentRect = clippingParent->getClippingRect();
        float x = corner.x;
        float clippedWidth = width;
        // Cuts each side separately. With corner.x 50, width 200 and a parent spanning 100 to 220,
        // x becomes 100 and the width 150; the right end, 250, is 30 too far, which leaves 120.
        if (corner.x < parentRect.origin.x) {
            x = parentRect.origin.x;
            clippedWidth -= parentRect.origin.x - corner.x;
        }
        if (corner.x + width > parentRect.origin.x + parentRect.size.width)
            clippedWidth -= corner.x + width - (parentRect.origin.x + parentRect.size.width);
        float y = corner.y;
        float clippedHeight = height;
        if (corner.y < parentRect.origin.y) {
            y = parentRect.origin.y;
            clippedHeight -= parentRect.origin.y - corner.y;
        }
        if (corner.y + height > parentRect.origin.y + parentRect.size.height)
            clippedHeight -= corner.y + height - (parentRect.origin.y + parentRect.size.height);
        // Rectangles that do not meet give a negative extent: a height of 50 from y 0 against a
        // parent starting at 80 gives -30. It is held at 0, as OpenGL rejects a negative scissor
        // size.
        _clippingRect =
            Rect(x, y, clippedWidth > 0 ? clippedWidth : 0, clippedHeight > 0 ? clippedHeight : 0);
    }
    _clippingRectDirty = false;
    return _clippingRect;
}

} // namespace ui
} // namespace gx
