#pragma once

#include <memory>

#include "sdk/login/RealNameForm.h"

namespace sdk {

// The smaller real-name form: no close button, no detail or receive action; it closes
// after a successful submission.
class PyxSuRzView : public RealNameForm {
public:
    explicit PyxSuRzView(host::Rect frame);

    void buildNib();
    void setLoginData(std::shared_ptr<LoginResult> loginData);
    const char* className() const override { return "PyxSuRzView"; }
};

} // namespace sdk
