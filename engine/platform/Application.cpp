/*
 * Starts the game and answers questions about language, device and bundle by asking the host
 * layer. A start goes through the game's launch method, whose answer decides whether
 * DirectorCaller begins the main loop. The language path runs from the host's preferred list
 * through languageCodeOf into a static buffer, and from there through a fixed table to an enum
 * value.
 */
#include "platform/Application.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <vector>

#include "host/app/Application.h"
#include "host/storage/Bundle.h"
#include "host/device/Screen.h"
#include "host/storage/Settings.h"
#include "base/FramePass.h"
#include "base/Log.h"
#include "platform/DirectorCaller.h"

namespace gx {

namespace {

// Not owned: the constructor sets it, and nothing here deletes the object.
Application* s_sharedApplication = nullptr;

// Language codes are two or three letters; registered ones have at most eight.
char s_languageCode[16];

// Codes must be lower case, because they are compared exactly with the lowered output of
// languageCodeOf.
struct LanguageEntry {
    const char* code;
    ApplicationProtocol::LanguageType type;
};

// Compared in this order; the first match wins.
const LanguageEntry kLanguages[] = {
    {"zh", ApplicationProtocol::LanguageType::CHINESE},
    {"en", ApplicationProtocol::LanguageType::ENGLISH},
    {"fr", ApplicationProtocol::LanguageType::FRENCH},
    {"it", ApplicationProtocol::LanguageType::ITALIAN},
    {"de", ApplicationProtocol::LanguageType::GERMAN},
    {"es", ApplicationProtocol::LanguageType::SPANISH},
    {"nl", ApplicationProtocol::LanguageType::DUTCH},
    {"ru", ApplicationProtocol::LanguageType::RUSSIAN},
    {"ko", ApplicationProtocol::LanguageType::KOREAN},
    {"ja", ApplicationProtocol::LanguageType::JAPANESE},
    {"hu", ApplicationProtocol::LanguageType::HUNGARIAN},
    {"pt", ApplicationProtocol::LanguageType::PORTUGUESE},
    {"ar", ApplicationProtocol::LanguageType::ARABIC},
    {"nb", ApplicationProtocol::LanguageType::NORWEGIAN},
    {"pl", ApplicationProtocol::LanguageType::POLISH},
    {"tr", ApplicationProtocol::LanguageType::TURKISH},
    {"uk", ApplicationProtocol::LanguageType::UKRAINIAN},
    {"ro", ApplicationProtocol::LanguageType::ROMANIAN},
    {"bg", ApplicationProtocol::LanguageType::BULGARIAN},
};

} // namespace

Application::Application() {
    s_sharedApplication = this;
}

Application::~Application() {
    // A later application may have taken over the pointer; destroying the earlier one must then
    // leave it alone.
    if (s_sharedApplication == this)
        s_sharedApplication = nullptr;
}

Application* Application::getInstance() {
    return s_sharedApplication;
}

int Application::run() {
    // The game's start would run again inside itself.
    if (FramePass::wouldReenter(FramePass::Run, this)) {
        log("Application::run: the program runs already; refused");
        return 0;
    }
    // The scope object lives until run returns, so it spans both the launch method and the start
    // of the loop.
    const FramePass::Scope pass(FramePass::Run, this);
    if (applicationDidFinishLaunching())
        DirectorCaller::getInstance()->startMainLoop();
    return 0;
}

void Application::setAnimationInterval(float interval) {
    DirectorCaller::getInstance()->setAnimationInterval(static_cast<double>(interval));
}

void Application::setAnimationInterval(float interval, SetIntervalReason /*reason*/) {
    // The reason is dropped, and the call goes to the virtual one-argument form, so a subclass
    // that overrides that one sees both.
    setAnimationInterval(interval);
}

// Copies up to the first separator: "pt_BR" gives "pt" and "EN.UTF-8" gives "en". An id that is
// empty or begins with a separator gives an empty code.
std::string Application::languageCodeOf(const std::string& localeId) {
    std::string code;
    for (char c : localeId) {
        if (c == '-' || c == '_' || c == '.' || c == '@')
            break;
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF, which a plain char can hold.
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return code;
}

ApplicationProtocol::LanguageType Application::languageTypeOf(const std::string& code) {
    for (const LanguageEntry& entry : kLanguages) {
        // The whole code must match, not a prefix: "fil" does not match "fi" or "fr" and falls
        // through to English.
        if (code == entry.code)
            return entry.type;
    }
    return LanguageType::ENGLISH;
}

const char* Application::getCurrentLanguageCode() {
    std::vector<std::string> languages = host::Settings::standard().languages();
    // Later preferences are not tried, even when the first has no table entry. An empty list gives
    // an empty code, which getCurrentLanguage turns into English.
    std::string code = languages.empty() ? std::string() : languageCodeOf(languages.front());
    // The static buffer keeps the returned pointer valid after code is destroyed. Text beyond 15
    // characters would be cut to leave room for the terminator.
    std::snprintf(s_languageCode, sizeof s_languageCode, "%s", code.c_str());
    return s_languageCode;
}

ApplicationProtocol::LanguageType Application::getCurrentLanguage() {
    // This also rewrites the shared buffer, so a pointer kept from getCurrentLanguageCode may show
    // new text afterwards.
    return languageTypeOf(getCurrentLanguageCode());
}

ApplicationProtocol::Platform Application::getTargetPlatform() {
    std::optional<int> idiom = host::Screen::main().userInterfaceIdiom();
    // The idiom is tested for presence before it is read.
    return idiom && *idiom == host::kIdiomPad ? Platform::OS_IPAD : Platform::OS_IPHONE;
}

std::string Application::getVersion() {
    return host::Bundle::main().shortVersion();
}

bool Application::openURL(const std::string& url) {
    host::Application* app = host::Application::shared();
    if (!app) {
        log("openURL: no host application to open %s", url.c_str());
        return false;
    }
    return app->openURL(url);
}

void Application::applicationScreenSizeChanged(int /*newWidth*/, int /*newHeight*/) {}

} // namespace gx
