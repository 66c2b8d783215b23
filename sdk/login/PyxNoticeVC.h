#pragma once

#include <functional>
#include <memory>

#include "host/ui/ViewController.h"

namespace host {
class TextView;
class View;
} // namespace host

namespace sdk {

// The login notice: the server's notice as read-only text on a card with a close button.
// The login window fills it and goes on when the player closes it.
class PyxNoticeVC : public host::ViewController {
public:
    using HiddenBlock = std::function<void(PyxNoticeVC&)>;

    // The scene "PyxNoticeVC" of the storyboard "PyxUserShow" (once; later calls do nothing).
    static void registerLayout();

    host::TextView* textView() const { return _textView.get(); }
    const HiddenBlock& noticeHiddenBlock() const { return _noticeHiddenBlock; }
    void setNoticeHiddenBlock(HiddenBlock block) { _noticeHiddenBlock = std::move(block); }

    // The close button: hands the page to the callback; without one the page stays.
    void doCloseBtnClick();

    const char* className() const override { return "PyxNoticeVC"; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    std::shared_ptr<host::View> _card;
    std::shared_ptr<host::TextView> _textView;
    HiddenBlock _noticeHiddenBlock;
};

} // namespace sdk
