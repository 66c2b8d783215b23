/*
 * Builds an alert card from a title, a message, an optional field and actions, and sees that one
 * chosen action ends it. Actions and fields are collected first; loadView then turns them into
 * subviews once, and layoutContainedViews stacks them and sizes the card to fit. A tap goes
 * through runAction, which dismisses the alert and leaves the action's handler to the dismissal's
 * completion. Actions and fields therefore have to be added before the view loads.
 */
#include "host/ui/AlertController.h"

#include "host/device/SystemLog.h"
#include "host/ui/Button.h"
#include "host/ui/Image.h"
#include "host/ui/Label.h"
#include "host/ui/TextField.h"
#include "host/ui/View.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"

#include <algorithm>

namespace host {
namespace {
// The card's width is fixed; its height is added up in layoutContainedViews.
constexpr double kCardWidth = 270.0;
constexpr double kButtonHeight = 44.0;
constexpr double kFieldHeight = 28.0;
constexpr double kPadding = 16.0;
const Color kActionBlue = Color::rgb(0, 122, 255);
const Color kLine = Color::grey(0.8);
const Color kFace = Color::grey(0.97);
} // namespace

AlertController::AlertController(std::string title, std::string message) : _message(std::move(message)) {
    setTitle(title);
    setModalPresentationStyle(ModalPresentationStyle::Custom);
    setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
}

void AlertController::addAction(std::shared_ptr<AlertAction> action) {
    // Null is dropped here, so the code that walks _actions can dereference without checking.
    if (action)
        _actions.push_back(std::move(action));
}

void AlertController::addAction(std::string title, AlertAction::Style style, AlertAction::Handler handler) {
    addAction(std::make_shared<AlertAction>(std::move(title), style, std::move(handler)));
}

void AlertController::addTextField(const std::function<void(TextField&)>& configure) {
    if (!_fields.empty()) {
        SystemLog::write("alert: a second text field is not supported");
        return;
    }
    // Only the size matters for now; layoutContainedViews sets the position.
    auto field = std::make_shared<TextField>(Rect(0, 0, kCardWidth - 2 * kPadding, kFieldHeight));
    field->setBackgroundColor(Color::white());
    field->setFont(Font::system(13));
    field->setPlaceholderFont(Font::system(13));
    field->setTextInset({0, 4, 0, 4});
    field->layer().setBorderWidth(0.5);
    field->layer().setBorderColor(Color::grey(0.6));
    // Runs after the defaults above, so the caller can override any of them.
    if (configure)
        configure(*field);
    _fields.push_back(field);
}

std::shared_ptr<Button> AlertController::makeButton(const std::shared_ptr<AlertAction>& action) {
    auto button = std::make_shared<Button>();
    button->setTitle(action->title());
    button->setTitleColor(action->style() == AlertAction::Style::Destructive ? Color::rgb(255, 59, 48)
                                                                             : kActionBlue);
    button->setBackgroundImage(Image::filled(kFace));
    button->setBackgroundImage(Image::filled(Color::grey(0.85)), kControlStateHighlighted);
    button->titleLabel().setFont(Font::system(
        17, action->style() == AlertAction::Style::Cancel ? FontWeight::Semibold : FontWeight::Regular));
    // Read once, when the button is made. runAction asks the action again at the time of the tap.
    button->setEnabled(action->isEnabled());
    // The button's view may outlive this alert (a window still showing it).
    std::weak_ptr<ViewController> self = weak_from_this();
    // Tells an alert that has died from one no shared_ptr ever owned. In both cases the lock in
    // the callback comes back empty, but only the first must ignore the tap.
    const bool owned = !self.expired();
    // The button does not keep the action alive; a tap after the action is gone does nothing.
    std::weak_ptr<AlertAction> weak = action;
    button->addTarget(kControlEventTouchUpInside, [this, self, owned, weak](Control&) {
        std::shared_ptr<ViewController> hold = self.lock();
        if (owned && !hold)
            return;
        if (auto a = weak.lock())
            runAction(*a);
    });
    return button;
}

void AlertController::runAction(const AlertAction& action) {
    // The first action wins: further taps while the alert is being dismissed are ignored, as are
    // disabled actions.
    if (_acted || !action.isEnabled())
        return;
    auto found =
        std::find_if(_actions.begin(), _actions.end(), [&](const auto& a) { return a.get() == &action; });
    // An action that was not added to this alert is ignored.
    if (found == _actions.end())
        return;
    // Set before the fields resign, since a delegate called from there could come back into
    // runAction.
    _acted = true;
    // The completion may run after this call has returned, so it needs shared ownership and not
    // the reference passed in.
    std::shared_ptr<AlertAction> chosen = *found;
    // The fields' delegates hear the end of their edits: the alert and a copy of the list held.
    std::shared_ptr<ViewController> self = weak_from_this().lock();
    const std::vector<std::shared_ptr<TextField>> fields = _fields;
    for (const auto& field : fields)
        field->resignFirstResponder();
    // The handler runs after the alert is gone, as on the phone.
    dismiss(true, [chosen, self] { chosen->run(); });
}

void AlertController::loadView() {
    ViewController::loadView();
    View& dim = view();
    dim.setBackgroundColor(Color::black().withAlpha(0.4));
    // The height of 100 is a placeholder until layout.
    _card = std::make_shared<View>(Rect(0, 0, kCardWidth, 100));
    // The card's own colour shows as hairlines between the body and the buttons.
    _card->setBackgroundColor(kLine);
    _card->layer().setCornerRadius(13);
    // Cuts the square corners of the body and the buttons to the card's rounded outline.
    _card->setClipsToBounds(true);
    dim.addSubview(_card);
    // Lies under the labels and fields, so it goes into the card ahead of them.
    _body = std::make_shared<View>();
    _body->setBackgroundColor(kFace);
    _card->addSubview(_body);
    _titleLabel = std::make_shared<Label>();
    _titleLabel->setText(title());
    _titleLabel->setFont(Font::system(17, FontWeight::Semibold));
    _titleLabel->setTextAlignment(TextAlign::Center);
    _titleLabel->setNumberOfLines(0);
    _card->addSubview(_titleLabel);
    _messageLabel = std::make_shared<Label>();
    _messageLabel->setText(_message);
    _messageLabel->setFont(Font::system(13));
    _messageLabel->setTextAlignment(TextAlign::Center);
    _messageLabel->setNumberOfLines(0);
    _card->addSubview(_messageLabel);
    for (auto& field : _fields)
        _card->addSubview(field);
    // Reordering a copy leaves actions() in the order the caller added them.
    std::vector<std::shared_ptr<AlertAction>> ordered = _actions;
    // OK then Cancel becomes Cancel then OK. A cancel action already first stays there, and with
    // any other number of actions the order is kept.
    if (ordered.size() == 2 && ordered[1]->style() == AlertAction::Style::Cancel)
        std::swap(ordered[0], ordered[1]);
    for (const auto& action : ordered) {
        _buttons.push_back(makeButton(action));
        _card->addSubview(_buttons.back());
    }
}

void AlertController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Focus waits for the alert to appear; without a field the current first responder is left
    // alone.
    if (!_fields.empty())
        _fields.front()->becomeFirstResponder();
}

void AlertController::layoutContainedViews() {
    // There is nothing to place until loadView has made the card.
    if (!_card)
        return;
    const double inner = kCardWidth - 2 * kPadding;
    // Runs down the card as parts are placed; each step starts where the last one left it.
    double y = kPadding + 4;
    auto placeLabel = [&](Label& label) {
        // An empty title or message is hidden and takes no height, so what follows moves up.
        if (label.text().empty()) {
            label.setHidden(true);
            return;
        }
        const double h = label.sizeThatFits({inner, 0}).height;
        label.setFrame(Rect(kPadding, y, inner, h));
        y += h + 4;
    };
    placeLabel(*_titleLabel);
    placeLabel(*_messageLabel);
    for (auto& field : _fields) {
        y += 8;
        field->setFrame(Rect(kPadding, y, inner, kFieldHeight));
        y += kFieldHeight;
    }
    y += kPadding;
    const bool sideBySide = _buttons.size() == 2;
    // Without actions this is 0 and the card ends with its body.
    const std::size_t rows = sideBySide ? 1 : _buttons.size();
    for (std::size_t i = 0; i < _buttons.size(); ++i) {
        // Side by side, the buttons span 0 to 134.5 and 135.5 to 270, leaving a one-point line
        // between them. Stacked ones start half a point down and are half a point shorter, which
        // leaves a thin line above each.
        if (sideBySide)
            _buttons[i]->setFrame(
                Rect(i * kCardWidth / 2 + (i ? 0.5 : 0.0), y + 0.5, kCardWidth / 2 - 0.5, kButtonHeight));
        else
            _buttons[i]->setFrame(Rect(0, y + i * kButtonHeight + 0.5, kCardWidth, kButtonHeight - 0.5));
    }
    // A title 20 high, a message 16 high and one field bring y to 44, 64, 100 and, with the
    // padding, 116. Two buttons share one row, so the card is 160 high.
    const double height = y + rows * kButtonHeight;
    const Rect b = view().bounds();
    _card->setFrame(Rect((b.width - kCardWidth) / 2, (b.height - height) / 2, kCardWidth, height));
    // Covers the card only down to the buttons, so the line colour behind shows just in the gaps
    // around them.
    _body->setFrame(Rect(0, 0, kCardWidth, y));
}

std::shared_ptr<Window> AlertController::presentInOwnWindow(const std::shared_ptr<AlertController>& alert) {
    ViewKit* kit = ViewKit::current();
    // The screen size comes from the current kit, so without one no window is made and the alert
    // is not presented.
    if (!kit)
        return nullptr;
    const Size screen = kit->screenSize();
    auto window = std::make_shared<Window>(Rect(0, 0, screen.width, screen.height));
    window->setWindowLevel(kWindowLevelAlert);
    kit->showWindow(window);
    auto root = std::make_shared<ViewController>();
    // The root is only there to present from; being clear, it lets what lies below show through
    // the alert's dimming.
    root->view().setBackgroundColor(Color::clear());
    window->setRootViewController(root);
    root->present(alert, true);
    return window;
}

} // namespace host
