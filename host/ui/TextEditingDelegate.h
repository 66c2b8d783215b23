#pragma once

#include <string>

#include "host/ui/TextRange.h"

namespace host {

class TextEditor;

// What a text field or text view asks and tells while it is edited, in this order: should
// begin, did begin, then per edit should change and did change (a text field's return key
// asks should change and, when allowed, should return, and changes nothing), then should end
// and did end. Every question answers yes
// unless overridden. One delegate can serve both kinds of control.
class TextEditingDelegate {
public:
    virtual ~TextEditingDelegate() = default;
    virtual bool shouldBeginEditing(TextEditor& editor) {
        (void)editor;
        return true;
    }
    virtual void didBeginEditing(TextEditor& editor) { (void)editor; }
    // The range being replaced (UTF-16 units) and its replacement (UTF-8; empty: a deletion).
    virtual bool shouldChangeText(TextEditor& editor, TextRange range, const std::string& replacement) {
        (void)editor;
        (void)range;
        (void)replacement;
        return true;
    }
    virtual void didChange(TextEditor& editor) { (void)editor; }
    virtual bool shouldReturn(TextEditor& editor) {
        (void)editor;
        return true;
    }
    virtual bool shouldEndEditing(TextEditor& editor) {
        (void)editor;
        return true;
    }
    virtual void didEndEditing(TextEditor& editor) { (void)editor; }
};

} // namespace host
