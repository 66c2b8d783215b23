#pragma once

#include <string>

namespace gx {

// Why the animation interval changes. The application ignores it on this platform.
enum class SetIntervalReason : char {
    BY_GAME = 0,
    BY_ENGINE = 1,
    BY_DIRECTOR_PAUSE = 4,
};

// The game's application object as the engine sees it.
class ApplicationProtocol {
public:
    enum class Platform {
        OS_IPHONE = 4,
        OS_IPAD = 5,
    };

    enum class LanguageType {
        ENGLISH = 0,
        CHINESE,
        FRENCH,
        ITALIAN,
        GERMAN,
        SPANISH,
        DUTCH,
        RUSSIAN,
        KOREAN,
        JAPANESE,
        HUNGARIAN,
        PORTUGUESE,
        ARABIC,
        NORWEGIAN,
        POLISH,
        TURKISH,
        UKRAINIAN,
        ROMANIAN,
        BULGARIAN,
    };

    // Destroys the autorelease pools, then the script engine holder with its engine.
    virtual ~ApplicationProtocol();

    // The Director's ordinary end calls it just before the process exits, while every static
    // object still lives: it does what the destructor does, which at exit would run only once
    // the statics that the pools' objects and the script state reach are gone. A subclass
    // ends its own services first, then calls this.
    virtual void applicationWillEnd();
    // The Director's soft restart calls it once the old Director is gone, before the game
    // starts again.
    virtual void applicationWillRestart() {}

    // Starts the game; the frame loop starts only when this answers true.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Seconds per frame.
    virtual void setAnimationInterval(float interval) = 0;
    virtual void setAnimationInterval(float interval, SetIntervalReason reason) = 0;
    // Stores the GL context attributes the view is made with.
    virtual void initGLContextAttrs() {}
    virtual LanguageType getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    virtual std::string getVersion() = 0;
    virtual bool openURL(const std::string& url) = 0;
};

} // namespace gx
