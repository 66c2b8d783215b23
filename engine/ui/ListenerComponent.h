#pragma once

#include <functional>
#include <string>
#include <vector>

#include "2d/Component.h"
#include "base/RefPtr.h"
#include "base/TrackedRef.h"

namespace gx {

class Event;
class EventDispatcher;
class EventListenerTouchAllAtOnce;
class Node;
class Touch;

namespace ui {

// The link of one rich-text renderer: every touch that ends on the node hands the url to
// the handler. Touches are not swallowed.
class ListenerComponent : public Component {
public:
    typedef std::function<void(const std::string&)> OpenUrlHandler;

    // Autoreleased, and added to the node's components.
    static ListenerComponent* create(Node* parent, const std::string& url, const OpenUrlHandler& handler);
    ~ListenerComponent() override;

    const std::string& getUrl() const { return _url; }
    void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);

private:
    ListenerComponent(Node* parent, const std::string& url, const OpenUrlHandler& handler);

    // The node whose touches the link hears; a component kept by a script may outlive it.
    TrackedRef<Node> _parent;
    std::string _url;
    OpenUrlHandler _handleOpenUrl;
    RefPtr<EventListenerTouchAllAtOnce> _touchListener;
    // The parent's, taken when the listener was registered.
    EventDispatcher* _dispatcher = nullptr;
};

} // namespace ui
} // namespace gx
