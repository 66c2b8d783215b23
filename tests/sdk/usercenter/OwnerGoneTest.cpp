// The comment pages' buttons and tappable pictures after their owner is gone. The kit keeps
// the view under a finger alive until the finger lifts, so a page or row closed under the
// finger (a logout, a pop) leaves its control to fire on its own: the handler must find its
// owner gone and do nothing.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/SdkTestSupport.h"

#include "sdk/kits/EnlargedButton.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/usercenter/PyxInputView.h"
#include "sdk/usercenter/PyxPingCell.h"
#include "sdk/usercenter/PyxPingTwoCell.h"
#include "sdk/usercenter/PyxPingTwoHead.h"
#include "sdk/usercenter/PyxPingVC.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/ui/Button.h"
#include "host/ui/Control.h"
#include "host/ui/GestureRecognizer.h"
#include "host/ui/ImageView.h"
#include "host/ui/LayoutRegistry.h"
#include "host/ui/TableViewCell.h"
#include "support/ViewKitDriver.h"

namespace {

// What a lifted finger does to the view it came down on: a control's touch-up-inside, a
// tap for its recognisers.
void liftFingerOn(host::View& view) {
    if (auto* control = dynamic_cast<host::Control*>(&view))
        control->sendActions(host::kControlEventTouchUpInside);
    const std::vector<host::Touch> touch{host::Touch{1, {4, 4}, {4, 4}}};
    for (const auto& recognizer : view.gestureRecognizers()) {
        recognizer->touchesBegan(touch);
        recognizer->touchesEnded(touch);
    }
}

std::shared_ptr<host::TableViewCell> madeCell(const std::string& nib) {
    sdk::UserCenterLayouts::registerAll();
    return host::LayoutRegistry::shared().loadCell(nib, nib);
}

struct Owner {
    const char* name;
    // Makes the owner, returns it (type-erased) and the views under test.
    std::function<std::shared_ptr<void>(std::vector<std::shared_ptr<host::View>>&)> make;
};

const Owner kOwners[] = {
    {"comments page banner",
     [](std::vector<std::shared_ptr<host::View>>& kept) {
         auto page = std::make_shared<sdk::PyxPingVC>();
         kept.push_back(page->picView().shared_from_this());
         return std::shared_ptr<void>(page);
     }},
    {"comment row",
     [](std::vector<std::shared_ptr<host::View>>& kept) {
         auto cell = std::dynamic_pointer_cast<sdk::PyxPingCell>(madeCell("PyxPingCell"));
         if (cell) {
             kept.push_back(cell->goodBtn().shared_from_this());
             kept.push_back(cell->payPic().shared_from_this());
         }
         return std::shared_ptr<void>(cell);
     }},
    {"reply row",
     [](std::vector<std::shared_ptr<host::View>>& kept) {
         auto cell = std::dynamic_pointer_cast<sdk::PyxPingTwoCell>(madeCell("PyxPingTwoCell"));
         if (cell)
             kept.push_back(cell->payPic().shared_from_this());
         return std::shared_ptr<void>(cell);
     }},
    {"replies header",
     [](std::vector<std::shared_ptr<host::View>>& kept) {
         auto head = std::make_shared<sdk::PyxPingTwoHead>();
         head->buildNib();
         head->awakeFromNib();
         kept.push_back(head->goodBtn().shared_from_this());
         kept.push_back(head->payPic().shared_from_this());
         return std::shared_ptr<void>(head);
     }},
    {"comment bar",
     [](std::vector<std::shared_ptr<host::View>>& kept) {
         auto bar = sdk::PyxInputView::create({0, 0, 375, 44});
         kept.push_back(bar->emojiBtn().shared_from_this());
         kept.push_back(bar->sendBtn().shared_from_this());
         return std::shared_ptr<void>(bar);
     }},
};

TEST(OwnerGoneTest, ControlsKeptPastTheirOwnerDoNothing) {
    sdktest::sandbox();
    ASSERT_TRUE(sdktest::installSdkArtwork());
    sdk::ImagePyxColor::clearImageCache();
    testsupport::ViewKitDriver driver({{375, 667}, 1.0, 0.0, "12.0"});
    for (const Owner& owner : kOwners) {
        SCOPED_TRACE(owner.name);
        std::vector<std::shared_ptr<host::View>> kept;
        std::shared_ptr<void> made = owner.make(kept);
        ASSERT_NE(made, nullptr);
        ASSERT_FALSE(kept.empty());
        std::weak_ptr<void> gone = made;
        made.reset();
        ASSERT_TRUE(gone.expired()) << "nothing else holds the owner";
        for (const auto& view : kept)
            liftFingerOn(*view);
        driver.advance(0.5);
    }
}

} // namespace
