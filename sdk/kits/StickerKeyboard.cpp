/*
 * Shows the emoji table as sideways pages of keys and passes key taps on to the delegate. Page
 * views are built on demand and kept in _built; layout, showPage and scrolling each ask for the
 * page in view and the one after it. _page is the settled page, which layout scrolls back to and
 * the label shows. Key sizes come from the bounds of _pages, so layoutSubviews sets its frame
 * before it builds anything.
 */
#include "sdk/kits/StickerKeyboard.h"

#include "sdk/kits/StickerEmoji.h"

#include "host/app/NotificationCenter.h"
#include "host/text/TextInput.h"
#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace sdk {

namespace {

// 8 columns by 3 rows make 24 keys a page; page and index arithmetic below relies on it.
constexpr std::size_t kPerPage = StickerKeyboard::kColumns * StickerKeyboard::kRows;
const host::Color kPanelColor = host::Color::rgb(246, 246, 248);
const host::Color kKeyColor = host::Color::rgb(97, 55, 231);
// Emoji are drawn by Pango; fontconfig finds the colour emoji face for them.
constexpr double kEmojiSize = 26.0;

// Uses the system keyboard's own notification name and keys, so code that already moves out of the
// keyboard's way does so for this panel too.
void postPanel(const char* name, host::Rect begin, host::Rect end) {
    host::Notification note;
    note.name = name;
    note.userInfo[host::kKeyboardFrameBeginKey] = begin;
    note.userInfo[host::kKeyboardFrameEndKey] = end;
    note.userInfo[host::kKeyboardDurationKey] = host::TextInput::kKeyboardDuration;
    host::NotificationCenter::defaultCenter().post(note);
}

} // namespace

StickerKeyboard::StickerKeyboard(host::Rect frame) : host::View(frame) {
    setBackgroundColor(kPanelColor);
    setAccessibilityIdentifier("sticker_keyboard");
    _pages = std::make_shared<host::ScrollView>();
    _pages->setPagingEnabled(true);
    _pages->setBounces(false);
    _pages->setShowsHorizontalScrollIndicator(false);
    _pages->setShowsVerticalScrollIndicator(false);
    _pages->setDelegate(this);
    addSubview(_pages);
    // The line between the keys and the bar.
    _line = std::make_shared<host::View>();
    _line->setBackgroundColor(host::Color::rgb(217, 217, 222));
    addSubview(_line);
    _pageLabel = std::make_shared<host::Label>();
    _pageLabel->setFont(host::Font::system(12));
    _pageLabel->setTextColor(host::Color::rgb(150, 150, 150));
    _pageLabel->setTextAlignment(host::TextAlign::Center);
    addSubview(_pageLabel);
    _deleteKey = std::make_shared<host::Button>();
    _deleteKey->setTitle(kDeleteTitle);
    _deleteKey->setTitleColor(host::Color::rgb(80, 80, 80));
    _deleteKey->titleLabel().setFont(host::Font::system(20));
    _deleteKey->setBackgroundColor(host::Color::white());
    _deleteKey->layer().setCornerRadius(5);
    _deleteKey->setAccessibilityIdentifier("sticker_delete");
    // The delegate is read at the tap, so it can be set, changed or cleared after the keys exist;
    // without one the tap does nothing.
    _deleteKey->addTarget(host::kControlEventTouchUpInside, [this](host::Control&) {
        if (_delegate)
            _delegate->stickerKeyboardDidDelete(*this);
    });
    addSubview(_deleteKey);
    _sendKey = std::make_shared<host::Button>();
    _sendKey->setTitle(kSendTitle);
    _sendKey->setTitleColor(host::Color::white());
    _sendKey->titleLabel().setFont(host::Font::system(15, host::FontWeight::Medium));
    _sendKey->setBackgroundColor(kKeyColor);
    _sendKey->layer().setCornerRadius(5);
    _sendKey->setAccessibilityIdentifier("sticker_send");
    _sendKey->addTarget(host::kControlEventTouchUpInside, [this](host::Control&) {
        if (_delegate)
            _delegate->stickerKeyboardDidSend(*this);
    });
    addSubview(_sendKey);
    updatePageLabel();
}

std::size_t StickerKeyboard::pageCount() const {
    // Rounds up so a partly filled last page counts: 25 emoji give (25 + 23) / 24 = 2 pages, and
    // an empty table gives 0.
    return (StickerEmoji::count() + kPerPage - 1) / kPerPage;
}

void StickerKeyboard::layoutSubviews() {
    host::View::layoutSubviews();
    const host::Rect b = bounds();
    const double pagesHeight = std::max(0.0, b.height - kBarHeight);
    if (b.width != _builtWidth) {
        // Key positions depend on the width: pages built for another width are rebuilt.
        for (auto& entry : _built)
            entry.second->removeFromSuperview();
        _built.clear();
        _builtWidth = b.width;
    }
    _pages->setFrame({0, 0, b.width, pagesHeight});
    _pages->setContentSize({b.width * static_cast<double>(pageCount()), pagesHeight});
    // Page offsets scale with the width, so the current page is brought back into view: page 2
    // sits at 640 for width 320 and at 960 for width 480.
    _pages->setContentOffset({b.width * static_cast<double>(_page), 0});
    const double barY = b.height - kBarHeight;
    _line->setFrame({0, barY, b.width, 0.5});
    _pageLabel->setFrame({b.width / 2 - 50, barY, 100, kBarHeight});
    _sendKey->setFrame({b.width - 8 - 64, barY + 6, 64, kBarHeight - 12});
    // Laid out from the right edge with gaps of 8: at width 320 the send key starts at 248 and the
    // delete key at 188.
    _deleteKey->setFrame({b.width - 8 - 64 - 8 - 52, barY + 6, 52, kBarHeight - 12});
    if (b.width > 0) {
        buildPage(_page);
        if (_page + 1 < pageCount())
            buildPage(_page + 1);
    }
}

void StickerKeyboard::buildPage(std::size_t page) {
    // A page that is already built or out of range is left alone, so callers may ask again freely,
    // even on every scroll event.
    if (_built.count(page) || page >= pageCount())
        return;
    const host::Rect area = _pages->bounds();
    auto holder = std::make_shared<host::View>(
        host::Rect(area.width * static_cast<double>(page), 0, area.width, area.height));
    const double cellW = area.width / kColumns;
    // The 8 points are split into 4 above the first row and 4 below the last.
    const double cellH = (area.height - 8) / kRows;
    for (std::size_t i = 0; i < kPerPage; ++i) {
        // On page 1, i = 10 is emoji 34, in column 2 of row 1, both counted from zero.
        const std::size_t index = page * kPerPage + i;
        if (index >= StickerEmoji::count())
            break;
        const double x = cellW * static_cast<double>(i % kColumns);
        const double y = 4 + cellH * static_cast<double>(i / kColumns);
        auto key = std::make_shared<host::Button>(host::Rect(x, y, cellW, cellH));
        // A string of its own, which the tap handler copies, so the handler needs no table lookup
        // later.
        const std::string emoji = StickerEmoji::at(index);
        key->setTitle(emoji);
        key->titleLabel().setFont(host::Font::system(kEmojiSize));
        // keyForEmoji finds the key again by this tag.
        key->setTag(static_cast<int>(index));
        key->addTarget(host::kControlEventTouchUpInside, [this, emoji](host::Control&) {
            if (_delegate)
                _delegate->stickerKeyboardDidChoose(*this, emoji);
        });
        holder->addSubview(key);
    }
    _built[page] = holder;
    _pages->addSubview(holder);
}

// Looks only in the page that would hold the emoji, so 34 is sought on page 1; it does not build a
// missing page. The cast holds because buildPage puts nothing but buttons into a holder.
host::Button* StickerKeyboard::keyForEmoji(std::size_t index) const {
    auto it = _built.find(index / kPerPage);
    if (it == _built.end())
        return nullptr;
    for (const auto& sub : it->second->subviews())
        if (sub->tag() == static_cast<int>(index))
            return static_cast<host::Button*>(sub.get());
    return nullptr;
}

void StickerKeyboard::showPage(std::size_t page) {
    if (page >= pageCount())
        return;
    // Set here because _page otherwise changes only when a swipe comes to rest.
    _page = page;
    buildPage(page);
    if (page + 1 < pageCount())
        buildPage(page + 1);
    _pages->setContentOffset({_pages->bounds().width * static_cast<double>(page), 0});
    updatePageLabel();
}

void StickerKeyboard::didScroll(host::ScrollView& view) {
    const double width = view.bounds().width;
    if (width <= 0)
        return;
    // The pages beside the one in view, so a swipe never shows an empty page.
    const auto near = static_cast<std::size_t>(std::max(0.0, std::floor(view.contentOffset().x / width)));
    // Rounding down gives the left of the two pages in view: at 1.4 widths, pages 1 and 2 are both
    // partly visible. The clamp keeps a negative offset from being converted to an unsigned
    // number. _page stays as it is until the swipe settles.
    buildPage(near);
    if (near + 1 < pageCount())
        buildPage(near + 1);
}

void StickerKeyboard::didEndDecelerating(host::ScrollView& view) {
    const double width = view.bounds().width;
    if (width <= 0)
        return;
    // Rounds to the nearest page, so a resting offset slightly short of a boundary, such as 639.6
    // at width 320, still counts as page 2.
    _page = static_cast<std::size_t>(std::max(0.0, std::round(view.contentOffset().x / width)));
    updatePageLabel();
}

void StickerKeyboard::updatePageLabel() {
    _pageLabel->setText(std::to_string(_page + 1) + "/" + std::to_string(pageCount()));
}

void StickerKeyboard::showInPanel(host::View& window) {
    const host::Rect area = window.bounds();
    const host::Rect shown{0, area.height - kFittingHeight, area.width, kFittingHeight};
    // If the keyboard already stands in this window it is not added again; only the layout and the
    // notification are repeated.
    if (superview() != &window) {
        removeFromSuperview();
        setFrame(shown);
        window.addSubview(std::static_pointer_cast<host::View>(shared_from_this()));
    }
    layoutIfNeeded();
    // The begin frame lies just below the window, as if the panel slid up: at height 568 it goes
    // from y 568 to 352.
    postPanel(host::kKeyboardWillShowNotification, {0, area.height, area.width, kFittingHeight}, shown);
}

void StickerKeyboard::hidePanel() {
    // The built pages and _page are kept, so the next showInPanel opens on the same page.
    removeFromSuperview();
}

} // namespace sdk
