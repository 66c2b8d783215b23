#pragma once

#include <string>

#include "host/ui/View.h"

namespace sdk {

// Logging in through the publisher's box app: the button opens the box app when one is
// installed, else its download page in the browser.
class PyxQuickLoginView : public host::View {
public:
    explicit PyxQuickLoginView(host::Rect frame);

    void buildNib();
    void doBtnClick();

    // "toviBox://quickLogin&<game id>".
    static std::string boxURL();
    // The download page under the web host setting, with the channel id as "ag".
    static std::string downloadURL();

    const char* className() const override { return "PyxQuickLoginView"; }

    static constexpr const char* kBoxScheme = "toviBox://";
    static constexpr const char* kDownloadPath = "cdcloud/welcome/box";
    // The publisher's web host, e.g. "https://www.vostel.net/".
    static constexpr const char* kWebHostSetting = "PyxWebHost";
    static constexpr const char* kDefaultWebHost = "https://www.vostel.net/";
};

} // namespace sdk
