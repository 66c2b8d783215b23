#pragma once

#include <memory>
#include <string>

#include "host/ui/TextEditingDelegate.h"
#include "host/ui/ViewController.h"

namespace host {
class Image;
class Label;
} // namespace host

namespace sdk {

// The base of the SDK's full-screen pages: a bold title label, a custom back item whose
// back action pops or dismisses, and the keyboard closed by return or a touch on the page.
// It is the delegate of its text fields.
class PyxBaseVC : public host::ViewController, public host::TextEditingDelegate {
public:
    // The tag of the custom title view, by which popAction removes it from the bar.
    static constexpr int kTitleViewTag = 10001;

    // Shows the text in the title label and makes that label the title view; the page's
    // own title stays unset.
    void setTitle(const std::string& title) override;
    void hiddenNavBar(bool hidden);
    void SetBarTitleViewWithTitle(const std::string& title, std::shared_ptr<host::Image> image);
    void createLeftItem();
    // The back button disappears.
    void hiddenLeftBtn();
    // Removes the back button and the custom title view, then pops the page, or dismisses
    // the navigation controller on its root page.
    virtual void popAction();

    const std::shared_ptr<host::Label>& titlelable() const { return _titlelable; }

    // Return resigns the field and inserts nothing; every other text is taken as it is.
    bool shouldChangeText(host::TextEditor& editor, host::TextRange range,
                          const std::string& replacement) override;
    bool shouldBeginEditing(host::TextEditor& editor) override;

    const char* className() const override { return "PyxBaseVC"; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<host::Label> _titlelable;
};

} // namespace sdk
