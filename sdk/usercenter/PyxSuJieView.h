#pragma once

#include <functional>

#include "sdk/login/LoginFormView.h"

namespace sdk {

class CountdownButton;

// Removes the account's phone binding: an SMS code (type "7", sent to the bound phone by
// the account's name), then "Sdkhome/jiebang"; success calls backBlock and closes.
class PyxSuJieView : public LoginFormView {
public:
    static constexpr const char* kUnbindPath = "Sdkhome/jiebang";
    static constexpr const char* kCodeType = "7";

    explicit PyxSuJieView(host::Rect frame);
    void buildNib();

    void doGetCode(CountdownButton& button);
    void doCommit();
    void doClose();
    bool shouldReturn(host::TextEditor& editor) override;

    std::function<void()> backBlock;
    host::TextField* codeF() const { return _codeF; }
    const char* className() const override { return "PyxSuJieView"; }

private:
    host::TextField* _codeF = nullptr;
};

} // namespace sdk
