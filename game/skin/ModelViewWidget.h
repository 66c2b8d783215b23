#pragma once

#include "base/BindingAnnotations.h"
#include "game/skin/Trackball.h"
#include "math/Mat4.h"
#include "ui/Widget.h"

// A widget whose content node (a model preview, say) the player turns by dragging over
// it: each finger movement, mapped onto a trackball over the widget, becomes a rotation
// increment accumulated into the content node's transform.
class ModelViewWidget : public gx::ui::Widget {
public:
    // Touch enabled; anchored at its lower left corner.
    static ModelViewWidget* create();

    bool init() override;
    // Null once a script took it away.
    gx::Node* getRotNode() const { return _contentNode; }
    // Back to the initial orientation.
    void reset();
    // Folds the trackball's rotation into the accumulated one and shows it.
    void applyRotation();

    const Trackball& getTrackball() const { return _trackball; }

    void setContentSize(const gx::Size& contentSize) override;
    // A null touch changes nothing (with a log line).
    bool handleTouchBegan(GX_NOT_NULL gx::Touch* touch, gx::Event* event) override;
    void handleTouchMoved(GX_NOT_NULL gx::Touch* touch, gx::Event* event) override;
    void handleTouchEnded(gx::Touch* touch, gx::Event* event) override;
    void handleTouchCancelled(gx::Touch* touch, gx::Event* event) override;

protected:
    void onChildDetached(gx::Node* child) override;

private:
    // The touch in the widget's own coordinates, truncated to whole points.
    void touchPoint(gx::Touch* touch, int* x, int* y) const;

    Trackball _trackball;
    gx::Mat4 _accumulated;
    gx::Mat4 _applied;
    gx::Node* _contentNode = nullptr; // a child: held by the children list until it leaves
};
