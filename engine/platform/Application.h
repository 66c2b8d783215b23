#pragma once

#include <string>

#include "base/BindingAnnotations.h"
#include "platform/ApplicationProtocol.h"

namespace gx {

// The one application object of the process (the game subclasses it). Its constructor
// makes it the instance and its destructor forgets it.
class Application : public ApplicationProtocol {
public:
    Application();
    ~Application() override;

    static Application* getInstance();

    // Runs applicationDidFinishLaunching and, when it answers true, starts the frame
    // caller. Answers 0 either way: the host's run loop drives everything from here. Refused,
    // with a log line, while the run's start or one of its frames runs.
    GX_FRAME_STEP(Run) int run();

    void setAnimationInterval(float interval) override;
    void setAnimationInterval(float interval, SetIntervalReason reason) override;

    // The language code of the first preferred language ("zh", "en", "fil"), in a
    // buffer shared by all callers and overwritten by each call.
    const char* getCurrentLanguageCode() override;
    // The code looked up in the table of two-letter codes; English when none matches.
    LanguageType getCurrentLanguage() override;
    // The tablet for the pad idiom; the phone otherwise, also when the device does not say.
    Platform getTargetPlatform() override;
    // The bundle's short version string, or empty.
    std::string getVersion() override;
    // Asks the host to open the URL; it records every request and opens only http and https.
    bool openURL(const std::string& url) override;

    virtual void applicationScreenSizeChanged(int newWidth, int newHeight);

    // The language part of a locale id ("zh-Hans-CN" gives "zh"), lower case, uncut.
    static std::string languageCodeOf(const std::string& localeId);
    // The table's value for a language code; English for a code not in it.
    static LanguageType languageTypeOf(const std::string& code);

private:
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
};

} // namespace gx
