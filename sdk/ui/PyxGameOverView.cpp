/*
 * Builds its whole content once, from the constructor: a rounded card with a title line and a
 * wrapped message below it. The card is centred from the bounds at that moment, and the labels are
 * placed in the card's coordinates. Four empty touch handlers end each touch here.
 */
#include "sdk/ui/PyxGameOverView.h"

#include "host/ui/Label.h"

#include <memory>

namespace sdk {

PyxGameOverView::PyxGameOverView(host::Rect frame) : host::View(frame) {
    _initUI();
}

void PyxGameOverView::_initUI() {
    setBackgroundColor(host::Color::black().withAlpha(0.2));

    auto card = std::make_shared<host::View>(host::Rect(0, 0, 300, 300));
    card->setBackgroundColor(host::Color::white());
    card->setCenter({bounds().midX(), bounds().midY()});
    card->layer().setCornerRadius(8);
    card->setClipsToBounds(true);
    addSubview(card);

    auto title = std::make_shared<host::Label>();
    title->setText(kTitle);
    title->setFont(host::Font::system(18));
    title->setTextColor(host::Color::black());
    // The size must be known before centring: 150 is half the card's width, and the frame read
    // afterwards keeps that x while y becomes 15.
    title->sizeToFit();
    title->setCenter({150, title->center().y});
    host::Rect frame = title->frame();
    frame.y = 15;
    title->setFrame(frame);
    card->addSubview(title);

    auto message = std::make_shared<host::Label>(host::Rect(25, 100, 250, 100));
    // Zero lifts the line limit, so the message wraps within its 250 x 100 box, 25 from either
    // side of the card.
    message->setNumberOfLines(0);
    message->setTextAlignment(host::TextAlign::Center);
    message->setFont(host::Font::system(16));
    message->setTextColor(host::Color{1, 0, 0, 1});
    message->setText(kMessage);
    card->addSubview(message);
}

// The notice answers no finger and passes none on.
void PyxGameOverView::touchesBegan(const std::vector<host::Touch>&) {}
void PyxGameOverView::touchesMoved(const std::vector<host::Touch>&) {}
void PyxGameOverView::touchesEnded(const std::vector<host::Touch>&) {}
void PyxGameOverView::touchesCancelled(const std::vector<host::Touch>&) {}

} // namespace sdk
