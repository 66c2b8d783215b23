#pragma once

#include "base/Types.h"
#include "platform/Application.h"

// The game's application object: one static instance per process.
class AppDelegate : public gx::Application {
public:
    // What a frame shows until the scripts draw: a teal no other stage of start-up makes.
    static const gx::Color4F kClearColor;

    AppDelegate() = default;
    // Stops the HTTP client before the engine's own teardown.
    ~AppDelegate() override;

    // RGBA 8 bits each, depth 24, stencil 8.
    void initGLContextAttrs() override;
    // Gives the Director a view when it has none and starts the game.
    bool applicationDidFinishLaunching() override;
    // Stops drawing; the scripts hear of it.
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // Ends the game's services, the simple audio engine, the account SDK's session and the
    // host's transfer threads (web views' loads, the payment notice): their requests
    // cancelled, their threads joined. Then what the base ends.
    void applicationWillEnd() override;
    // Cancels the account SDK's requests and the host's transfers: none of the old game's
    // waits on a slow peer.
    void applicationWillRestart() override;
};
