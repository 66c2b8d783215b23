// The camera-ordered path of touch and mouse events.
#include <algorithm>

#include "2d/Scene.h"
#include "3d/Camera.h"
#include "base/Vector.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerTouch.h"
#include "event/EventTouch.h"

namespace gx {

// Carries a touch event through the listeners in three bands: fixed listeners below zero,
// scene-graph listeners camera by camera, then the remaining fixed ones. dispatchTouchEvent sorts
// both touch buckets, then runs this walk once per touch for the one-by-one listeners and once per
// event for the all-at-once ones. The step passed in does the calling, and its true result ends
// the walk. Touches swallowed in the first stage are cut from the list the second stage receives,
// while a stopped event ends both stages.
void EventDispatcher::dispatchTouchEventToListeners(EventListenerVector* listeners,
                                                    const ListenerStep& onEvent) {
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();

    // Shared by both fixed loops, so the second resumes where the first stopped. With priorities
    // -2, -1, 1 and a boundary of 2, the first loop handles slots 0 and 1, and the last loop
    // starts at slot 2.
    ssize_t i = 0;
    if (fixed) {
        for (; i < listeners->getGt0Index() && i < static_cast<ssize_t>(fixed->size()); ++i) {
            EventListener* listener = (*fixed)[static_cast<size_t>(i)];
            if (isEligible(listener) && onEvent(listener))
                return;
        }
    }

    // Without a running scene the scene-graph listeners are skipped, but the fixed listeners below
    // still get their turn.
    Scene* scene = getRunningScene();
    if (sceneGraph && scene) {
        // Enabled and paused are decided once here; the steps test registration again.
        std::vector<EventListener*> snapshot;
        snapshot.reserve(sceneGraph->size());
        for (EventListener* listener : *sceneGraph) {
            if (isEligible(listener))
                snapshot.push_back(listener);
        }
        // Held for the walk: a callback may remove a camera from the scene.
        Vector<Camera*> cameras;
        for (Camera* camera : scene->getCameras())
            cameras.pushBack(camera);

        bool stopped = false;
        // The camera drawn last is asked first.
        for (auto it = cameras.rbegin(); it != cameras.rend() && !stopped; ++it) {
            Camera* camera = *it;
            if (!camera->isVisible())
                continue;
            // Set before the steps run, so that code called from them can tell which camera the
            // event is being tried under.
            Camera::_visitingCamera = camera;
            const unsigned short cameraFlag = camera->getCameraFlag();
            for (EventListener* listener : snapshot) {
                Node* node = listener->getAssociatedNode();
                // The mask test comes before the step, so a node is asked only under cameras that
                // draw it. A mask of 3 matches flags 1 and 2, so such a listener is asked under
                // both unless a step ends the walk first.
                if (node && (node->getCameraMask() & cameraFlag) != 0 && onEvent(listener)) {
                    stopped = true;
                    break;
                }
            }
        }
        // The loops leave through the flag and a break, not a return, so that this reset also runs
        // when a step ended the walk.
        Camera::_visitingCamera = nullptr;
        if (stopped)
            return;
    }

    if (fixed) {
        // The size taken here keeps the loop from running into listeners appended meanwhile; the
        // live size in the condition guards against a list that has become shorter.
        const ssize_t size = static_cast<ssize_t>(fixed->size());
        for (; i < size && i < static_cast<ssize_t>(fixed->size()); ++i) {
            EventListener* listener = (*fixed)[static_cast<size_t>(i)];
            if (isEligible(listener) && onEvent(listener))
                return;
        }
    }
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    // Sorting comes before the walks because the lists must not be reordered while they are being
    // walked.
    sortEventListeners(EventListenerTouchOneByOne::LISTENER_ID);
    sortEventListeners(EventListenerTouchAllAtOnce::LISTENER_ID);

    EventListenerVector* oneByOneListeners = getListeners(EventListenerTouchOneByOne::LISTENER_ID);
    EventListenerVector* allAtOnceListeners = getListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    if (!oneByOneListeners && !allAtOnceListeners)
        return;

    // Only with both kinds present are swallowed touches cut from what the all-at-once
    // listeners see.
    const bool isNeedsMutableSet = oneByOneListeners && allAtOnceListeners;
    const std::vector<Touch*> originalTouches = event->getTouches();
    // The loop below runs over the untouched copy while this one shrinks, so erasing a touch never
    // disturbs the iteration.
    std::vector<Touch*> mutableTouches = originalTouches;
    // Index in mutableTouches of the touch being handled; it moves on only when that touch stays.
    // With touches A, B, C and B swallowed, A moves it to 1, B is erased there and leaves it at 1,
    // where C now stands, and the all-at-once listeners get A and C.
    size_t position = 0;

    if (oneByOneListeners) {
        for (Touch* touch : originalTouches) {
            bool isSwallowed = false;

            auto onTouchEvent = [&](EventListener* l) -> bool {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                // A callback before may have removed it. The list holds it until the
                // dispatch ends; each callback is copied before its call, as a script may
                // replace it from inside.
                if (!listener->isRegistered() || listener->_leaving != EventListener::Leaving::NO)
                    return false;

                event->setCurrentTarget(listener->getAssociatedNode());

                bool isClaimed = false;
                const EventTouch::EventCode eventCode = event->getEventCode();
                if (eventCode == EventTouch::EventCode::BEGAN) {
                    if (listener->onTouchBegan) {
                        isClaimed = EventListenerTouchOneByOne::TouchBeganCallback(listener->onTouchBegan)(
                            touch, event);
                        // The callback may have removed its own listener, and one that is no
                        // longer registered records no claim.
                        if (isClaimed && listener->isRegistered())
                            listener->_claimedTouches.push_back(touch);
                    }
                } else {
                    // Later phases reach only listeners that claimed the touch at BEGAN. One that
                    // returned false then hears nothing more of that touch.
                    std::vector<Touch*>& claimed = listener->_claimedTouches;
                    if (std::find(claimed.begin(), claimed.end(), touch) != claimed.end()) {
                        // A claim counts in every later phase as well, so a swallowing listener
                        // also cuts the touch from MOVED, ENDED and CANCELLED events.
                        isClaimed = true;
                        switch (eventCode) {
                        case EventTouch::EventCode::MOVED:
                            if (listener->onTouchMoved)
                                EventListenerTouchOneByOne::TouchCallback(listener->onTouchMoved)(touch,
                                                                                                  event);
                            break;
                        case EventTouch::EventCode::ENDED:
                        case EventTouch::EventCode::CANCELLED: {
                            if (eventCode == EventTouch::EventCode::ENDED) {
                                if (listener->onTouchEnded)
                                    EventListenerTouchOneByOne::TouchCallback(listener->onTouchEnded)(touch,
                                                                                                      event);
                            } else if (listener->onTouchCancelled) {
                                EventListenerTouchOneByOne::TouchCallback(listener->onTouchCancelled)(touch,
                                                                                                      event);
                            }
                            // Looked up again: the callback may have changed the list.
                            if (listener->isRegistered()) {
                                auto it = std::find(claimed.begin(), claimed.end(), touch);
                                if (it != claimed.end())
                                    claimed.erase(it);
                            }
                            break;
                        }
                        default:
                            break;
                        }
                    }
                }

                // Tested before swallowing, so a stop wins over a claim. Returning true ends only
                // this touch's walk; the loop over the touches tests the event again to leave
                // altogether.
                if (event->isStopped()) {
                    updateListeners(event);
                    return true;
                }

                // A swallowing listener ends the walk for this touch even when there is no
                // all-at-once bucket and nothing needs erasing. If it was unregistered during its
                // callback, the touch goes on to the next listener.
                if (isClaimed && listener->isRegistered() && listener->isSwallowTouches()) {
                    if (isNeedsMutableSet && position < mutableTouches.size()) {
                        mutableTouches.erase(mutableTouches.begin() + static_cast<ssize_t>(position));
                        isSwallowed = true;
                    }
                    return true;
                }
                return false;
            };

            dispatchTouchEventToListeners(oneByOneListeners, onTouchEvent);
            // The step that saw the stop has already called updateListeners, so neither the
            // remaining touches nor the all-at-once listeners are handled.
            if (event->isStopped())
                return;
            if (!isSwallowed)
                ++position;
        }
    }

    // When every touch was swallowed, the all-at-once listeners are not called at all, not even
    // with an empty list.
    if (allAtOnceListeners && !mutableTouches.empty()) {
        auto onTouchesEvent = [&](EventListener* l) -> bool {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
            if (!listener->isRegistered() || listener->_leaving != EventListener::Leaving::NO)
                return false;

            event->setCurrentTarget(listener->getAssociatedNode());

            // Stays null for an event code outside the four cases, and the listener is then passed
            // over.
            const EventListenerTouchAllAtOnce::TouchesCallback* callback = nullptr;
            switch (event->getEventCode()) {
            case EventTouch::EventCode::BEGAN:
                callback = &listener->onTouchesBegan;
                break;
            case EventTouch::EventCode::MOVED:
                callback = &listener->onTouchesMoved;
                break;
            case EventTouch::EventCode::ENDED:
                callback = &listener->onTouchesEnded;
                break;
            case EventTouch::EventCode::CANCELLED:
                callback = &listener->onTouchesCancelled;
                break;
            default:
                break;
            }
            if (callback && *callback) {
                const EventListenerTouchAllAtOnce::TouchesCallback copy = *callback;
                // The callback receives the reduced list, which can be shorter than what
                // event->getTouches() returns.
                copy(mutableTouches, event);
            }

            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            // These listeners cannot swallow: whatever one does with the touches, the next is
            // asked too, unless the event was stopped.
            return false;
        };

        dispatchTouchEventToListeners(allAtOnceListeners, onTouchesEvent);
        if (event->isStopped())
            return;
    }

    // Reached when no step stopped the event, also when the second stage was skipped; the stopped
    // paths make this call inside the step.
    updateListeners(event);
}

} // namespace gx
