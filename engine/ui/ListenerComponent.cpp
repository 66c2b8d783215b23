/*
 * Ties a url to a node's touches: create attaches the component to the node, the constructor
 * registers a touch listener with the node's dispatcher, and each touch that ends inside the
 * node's bounds passes the url to the handler. The destructor takes the listener out again.
 */
#include "ui/ListenerComponent.h"

#include <new>

#include "2d/Node.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerTouch.h"
#include "event/Touch.h"

namespace gx {
namespace ui {

ListenerComponent* ListenerComponent::create(Node* parent, const std::string& url,
                                             const OpenUrlHandler& handler) {
    auto* component = new (std::nothrow) ListenerComponent(parent, url, handler);
    if (!component)
        return nullptr;
    component->autorelease();
    parent->addComponent(component);
    return component;
}

ListenerComponent::ListenerComponent(Node* parent, const std::string& url, const OpenUrlHandler& handler)
    : _parent(parent), _url(url), _handleOpenUrl(handler) {
    setName("gx_ui_UIRichText_ListenerComponent");
    _touchListener.reset(EventListenerTouchAllAtOnce::create());
    // The lambda captures a bare this, so the listener has to be unregistered before the component
    // is gone; the destructor does that.
    _touchListener->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event) {
        onTouchesEnded(touches, event);
    };
    // Nodes made without a Director have no dispatcher: their links never hear a touch.
    _dispatcher = parent->getEventDispatcher();
    if (_dispatcher)
        _dispatcher->addEventListenerWithSceneGraphPriority(_touchListener.get(), parent);
}

ListenerComponent::~ListenerComponent() {
    if (_dispatcher)
        _dispatcher->removeEventListener(_touchListener.get());
}

void ListenerComponent::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
    Node* parent = _parent.get();
    if (!parent)
        return;
    // Held: the handler may remove the node, or this component from it.
    RefPtr<Node> hold(parent);
    RefPtr<ListenerComponent> self(this);
    // Two touches ending inside the node in one event call the handler twice. The edges count as
    // inside: on a 100 x 20 node both (0, 0) and (100, 20) hit.
    for (Touch* touch : touches) {
        const Vec2 location = parent->convertTouchToNodeSpace(touch);
        const Size& size = parent->getContentSize();
        if (location.x >= 0.0f && location.y >= 0.0f && location.x <= size.width &&
            location.y <= size.height && _handleOpenUrl)
            _handleOpenUrl(_url);
    }
}

} // namespace ui
} // namespace gx
