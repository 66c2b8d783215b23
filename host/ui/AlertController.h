#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/AlertAction.h"
#include "host/ui/ViewController.h"

namespace host {

class Button;
class Label;
class TextField;
class Window;

// An alert: a title, a message, at most one text field and its actions, shown as a centred
// card over a dimmed screen when presented (it fades in, and the presenter stays). An action
// dismisses the alert and runs its handler once the alert is gone. Two actions sit side by
// side (the cancel one on the left); more are stacked.
class AlertController : public ViewController {
public:
    AlertController(std::string title, std::string message);

    const std::string& message() const { return _message; }
    void addAction(std::shared_ptr<AlertAction> action);
    void addAction(std::string title, AlertAction::Style style, AlertAction::Handler handler = {});
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return _actions; }
    // A second text field is refused (logged): an alert has at most one.
    void addTextField(const std::function<void(TextField&)>& configure = {});
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return _fields; }

    // Taps the action as a finger would.
    void runAction(const AlertAction& action);

    // Shows the alert in a window of its own at the alert level over the current kit's whole
    // screen; that window (null without a kit), which the caller removes when done.
    static std::shared_ptr<Window> presentInOwnWindow(const std::shared_ptr<AlertController>& alert);

    const char* className() const override { return "AlertController"; }

protected:
    void loadView() override;
    void viewDidAppear(bool animated) override;
    void layoutContainedViews() override;

private:
    std::shared_ptr<Button> makeButton(const std::shared_ptr<AlertAction>& action);

    std::string _message;
    std::vector<std::shared_ptr<AlertAction>> _actions;
    std::vector<std::shared_ptr<TextField>> _fields;
    std::shared_ptr<View> _card;
    std::shared_ptr<View> _body;
    std::shared_ptr<Label> _titleLabel;
    std::shared_ptr<Label> _messageLabel;
    std::vector<std::shared_ptr<Button>> _buttons;
    bool _acted = false;
};

} // namespace host
