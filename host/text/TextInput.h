#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

class NotificationCenter;

// What the first responder receives from the keyboard.
class TextResponder {
public:
    virtual ~TextResponder() = default;
    virtual void insertText(const char* utf8, std::size_t length) = 0;
    virtual void deleteBackward() = 0;
    // The composing text now shown at the caret (empty: none), for drawing it.
    virtual void markedTextChanged(const std::string& utf8) { (void)utf8; }
};

// Names and user info keys of the simulated on-screen keyboard's notifications.
// Frames are Rect values in surface points, origin top left.
constexpr const char* kKeyboardWillShowNotification = "KeyboardWillShowNotification";
constexpr const char* kKeyboardDidShowNotification = "KeyboardDidShowNotification";
constexpr const char* kKeyboardWillHideNotification = "KeyboardWillHideNotification";
constexpr const char* kKeyboardDidHideNotification = "KeyboardDidHideNotification";
constexpr const char* kKeyboardFrameBeginKey = "frameBegin";
constexpr const char* kKeyboardFrameEndKey = "frameEnd";
constexpr const char* kKeyboardDurationKey = "duration"; // double, seconds

// Keyboard text for the current first responder, and the simulated on-screen
// keyboard that shows while there is one. Marked (composing) text is kept here
// and reaches the responder only when committed.
class TextInput {
public:
    static constexpr double kKeyboardDuration = 0.25;
    static constexpr double kKeyboardHeightShare = 0.4; // of the view height

    explicit TextInput(NotificationCenter& center);

    // Showing the keyboard posts will-show then did-show; switching between
    // responders while it is up posts nothing. False for null.
    bool becomeFirstResponder(TextResponder* responder);
    // Only the current first responder can resign; the keyboard hides
    // (will-hide, did-hide). A responder must resign before it is destroyed.
    bool resignFirstResponder(TextResponder* responder);
    TextResponder* firstResponder() const { return _responder; }
    bool isKeyboardShown() const { return _responder != nullptr; }

    // The view the keyboard rises over, in points.
    void setViewSize(double width, double height);

    // The text-input protocol: each drops the marked text, except unmarkText, which commits it.
    void insertText(const std::string& utf8);
    void deleteBackward();
    void setMarkedText(const std::string& utf8);
    void unmarkText();
    const std::string& markedText() const { return _markedText; }

    // A typed character from a hardware keyboard; invalid code points are dropped.
    void typeCharacter(std::uint32_t codepoint);

private:
    void postKeyboard(bool show);
    void dropMarkedText();

    NotificationCenter& _center;
    TextResponder* _responder = nullptr;
    std::string _markedText;
    double _viewWidth = 960.0;
    double _viewHeight = 640.0;
};

} // namespace host
