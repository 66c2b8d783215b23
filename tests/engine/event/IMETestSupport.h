/*
 * Provides an IME delegate whose consent to attach and detach is set through plain flags and which
 * keeps what it is told: call order in a journal that several delegates can share, text in a
 * buffer, and keyboard infos as copies.
 */
#pragma once

#include <string>
#include <vector>

#include "event/IMEDelegate.h"

// An IME delegate that writes every call it gets to a shared journal as "name:call".
class RecordingDelegate : public gx::IMEDelegate {
public:
    // The journal is kept by reference, so it must be declared before the delegate and outlive it;
    // a copied delegate writes to the same one.
    RecordingDelegate(std::string name, std::vector<std::string>& journal)
        : _name(std::move(name)), _journal(journal) {}

    bool canAttach = true;
    bool canDetach = true;
    std::string text; // what insertText and deleteBackward made of it
    std::vector<gx::IMEKeyboardNotificationInfo> reports;

    bool canAttachWithIME() override { return canAttach; }
    bool canDetachWithIME() override { return canDetach; }
    void didAttachWithIME() override { note("didAttach"); }
    void didDetachWithIME() override { note("didDetach"); }
    void insertText(const char* bytes, std::size_t length) override {
        // Uses the length, so bytes needs no terminating zero.
        text.append(bytes, length);
        note("insert " + std::string(bytes, length));
    }
    void deleteBackward() override {
        // Calling pop_back on an empty string is undefined. It removes one byte, so a multi-byte
        // character is left cut; the call is noted even when there was nothing to delete.
        if (!text.empty())
            text.pop_back();
        note("delete");
    }
    void keyboardWillShow(gx::IMEKeyboardNotificationInfo& info) override { report("willShow", info); }
    void keyboardDidShow(gx::IMEKeyboardNotificationInfo& info) override { report("didShow", info); }
    void keyboardWillHide(gx::IMEKeyboardNotificationInfo& info) override { report("willHide", info); }
    void keyboardDidHide(gx::IMEKeyboardNotificationInfo& info) override { report("didHide", info); }

private:
    void note(const std::string& call) { _journal.push_back(_name + ":" + call); }
    void report(const std::string& call, gx::IMEKeyboardNotificationInfo& info) {
        reports.push_back(info);
        note(call);
    }

    std::string _name;
    std::vector<std::string>& _journal;
};
