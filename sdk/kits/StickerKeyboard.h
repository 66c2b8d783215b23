#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/ui/ScrollViewDelegate.h"
#include "host/ui/View.h"

namespace host {
class Button;
class Label;
class ScrollView;
} // namespace host

namespace sdk {

class StickerKeyboard;

// What the sticker keyboard tells the text control it types into.
class StickerKeyboardDelegate {
public:
    virtual ~StickerKeyboardDelegate() = default;
    // An emoji key: the emoji's text (UTF-8).
    virtual void stickerKeyboardDidChoose(StickerKeyboard& keyboard, const std::string& emoji) = 0;
    virtual void stickerKeyboardDidDelete(StickerKeyboard& keyboard) = 0;
    virtual void stickerKeyboardDidSend(StickerKeyboard& keyboard) = 0;
};

// The emoji keyboard that takes the system keyboard's place: pages of emoji keys (the
// table of StickerEmoji) that page sideways, the page number, a delete key and a send key.
// It stands in the keyboard panel: showInPanel places it along the bottom of the window of
// the text control and posts the keyboard's will-show with its frame, as the system does
// when a first responder's input view changes; hidePanel takes it away again.
class StickerKeyboard : public host::View, public host::ScrollViewDelegate {
public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 3;
    static constexpr double kFittingHeight = 216.0;
    static constexpr double kBarHeight = 44.0;
    static constexpr const char* kDeleteTitle = "\u232b";
    static constexpr const char* kSendTitle = "发送";

    explicit StickerKeyboard(host::Rect frame = {});

    // Not owned.
    StickerKeyboardDelegate* delegate() const { return _delegate; }
    void setDelegate(StickerKeyboardDelegate* delegate) { _delegate = delegate; }

    double fittingHeight() const { return kFittingHeight; }
    std::size_t pageCount() const;
    std::size_t currentPage() const { return _page; }
    void showPage(std::size_t page);

    // The panel: over `window` (the root of the text control), its frame posted as the
    // keyboard's end frame to the default notification centre.
    void showInPanel(host::View& window);
    void hidePanel();
    bool isInPanel() const { return superview() != nullptr; }

    host::Button& deleteKey() const { return *_deleteKey; }
    host::Button& sendKey() const { return *_sendKey; }
    // The key of the emoji at `index` of the table, built with its page; null otherwise.
    host::Button* keyForEmoji(std::size_t index) const;

    void layoutSubviews() override;
    void didScroll(host::ScrollView& view) override;
    void didEndDecelerating(host::ScrollView& view) override;

    const char* className() const override { return "StickerKeyboard"; }

private:
    void buildPage(std::size_t page);
    void updatePageLabel();

    StickerKeyboardDelegate* _delegate = nullptr;
    std::shared_ptr<host::ScrollView> _pages;
    std::shared_ptr<host::View> _line;
    std::shared_ptr<host::Label> _pageLabel;
    std::shared_ptr<host::Button> _deleteKey;
    std::shared_ptr<host::Button> _sendKey;
    std::map<std::size_t, std::shared_ptr<host::View>> _built;
    std::size_t _page = 0;
    double _builtWidth = 0.0;
};

} // namespace sdk
