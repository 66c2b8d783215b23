/*
 * Checks how a locale name becomes a language code and the code an enum value, and what the
 * application object answers about language, device and URLs. The conversions are static and need
 * no application; the last test builds one on a scoped data root with no host running.
 */
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "engine/director/DirectorTestSupport.h"
#include "host/device/Screen.h"

using Language = gx::ApplicationProtocol::LanguageType;

// Both '-' and '_' end the language part, and upper case is lowered: "SV" gives "sv".
TEST(ApplicationLanguage, CodeIsTheLanguagePartOfTheLocaleUncut) {
    EXPECT_EQ(gx::Application::languageCodeOf("zh-Hans-CN"), "zh");
    EXPECT_EQ(gx::Application::languageCodeOf("pt-BR"), "pt");
    EXPECT_EQ(gx::Application::languageCodeOf("en_US.UTF-8"), "en");
    EXPECT_EQ(gx::Application::languageCodeOf("fil-PH"), "fil") << "three-letter codes are not cut";
    EXPECT_EQ(gx::Application::languageCodeOf("SV"), "sv");
}

TEST(ApplicationLanguage, ValueComesFromTheTableOfTwoLetterCodes) {
    EXPECT_EQ(gx::Application::languageTypeOf("zh"), Language::CHINESE);
    EXPECT_EQ(gx::Application::languageTypeOf("pt"), Language::PORTUGUESE);
    EXPECT_EQ(gx::Application::languageTypeOf("fr"), Language::FRENCH);
    EXPECT_EQ(gx::Application::languageTypeOf("bg"), Language::BULGARIAN);
    EXPECT_EQ(static_cast<int>(Language::BULGARIAN), 18);
    // "sv" and "fil" are well-formed codes without a table entry, so they fall back to English, as
    // the empty code does.
    EXPECT_EQ(gx::Application::languageTypeOf("sv"), Language::ENGLISH);
    EXPECT_EQ(gx::Application::languageTypeOf("fil"), Language::ENGLISH);
    EXPECT_EQ(gx::Application::languageTypeOf(""), Language::ENGLISH);
}

TEST(ApplicationLanguage, ApplicationAnswersFromTheSettingsAndTheBundle) {
    ScopedDataRoot dataRoot;
    AppDelegate application;
    const char* code = application.getCurrentLanguageCode();
    EXPECT_EQ(application.getCurrentLanguage(), gx::Application::languageTypeOf(code));
    EXPECT_EQ(application.getTargetPlatform(), gx::ApplicationProtocol::Platform::OS_IPHONE);
    host::Screen::main().setUserInterfaceIdiom(host::kIdiomPad);
    EXPECT_EQ(application.getTargetPlatform(), gx::ApplicationProtocol::Platform::OS_IPAD);
    host::Screen::main().setUserInterfaceIdiom(std::nullopt);
    EXPECT_EQ(application.getTargetPlatform(), gx::ApplicationProtocol::Platform::OS_IPHONE)
        << "a device that does not answer the idiom question is a phone";
    // Screen::main() is shared by the whole process, so an idiom left set here would reach later
    // tests.
    host::Screen::main().reset();
    EXPECT_EQ(gx::Application::getInstance(), &application);
    EXPECT_FALSE(application.openURL("https://example.com/")) << "no host application runs";
}
