#pragma once

#include <functional>
#include <string>

#include "base/RefPtr.h"
#include "base/Types.h"
#include "ui/AbstractCheckButton.h"

namespace gx {

class Label;

namespace ui {

class TabControl;

// The header button of one tab: a check button with a centred title. Touching it selects
// its tab; touching it again while selected does nothing.
class TabHeader : public AbstractCheckButton {
public:
    // The numbers reach the scripts.
    enum class EventType { SELECTED = 0, UNSELECTED = 1 };
    enum class FontType { SYSTEM = 0, TTF = 1, BMFONT = 2 };
    typedef std::function<void(int index, EventType)> TabSelectCallback;

    // Autoreleased with the cross hidden and the anchor at the bottom centre; null when
    // init fails. Images not given are empty names.
    static TabHeader* create();
    static TabHeader* create(const std::string& titleStr, const std::string& backGround,
                             const std::string& cross, TextureSource textureSource = TextureSource::LOCAL);
    static TabHeader* create(const std::string& titleStr, const std::string& backGround,
                             const std::string& backGroundSelected, const std::string& cross,
                             const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                             TextureSource textureSource = TextureSource::LOCAL);

    TabHeader();
    ~TabHeader() override;

    std::string getDescription() const override;

    // The same text leaves the header untouched.
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color4B& color);
    const Color4B& getTitleColor() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return _fontSize; }
    // An existing file is a bitmap font when its name holds ".fnt" in any case, else a
    // TrueType font; a name of no file is a system font.
    void setTitleFontName(const std::string& fontName);
    std::string getTitleFontName() const;
    FontType getTitleFontType() const { return _fontType; }
    Label* getTitleRenderer() const { return _titleRenderer.get(); }
    // -1 outside a control.
    int getIndexInTabControl() const;

protected:
    // Also its title.
    void listHolds(std::vector<const Ref*>& holds) const override;

    friend class TabControl;

    void handleSizeChanged() override;
    void createRenderers() override;
    void dispatchReleaseUp() override;
    void copyTypeSpecificProperties(Widget* model) override;
    void notifySelectionChanged(bool selected) override;

    // Autoreleases an initialised header with its cross hidden, the title set and the
    // anchor at the bottom centre; deletes one whose init failed.
    static TabHeader* finishCreate(TabHeader* header, bool initialised, const std::string& titleStr);
    void prepare(const std::string& titleStr);
    // Takes the custom size again and re-centres the title.
    void refreshContentSize();
    // Fits the five images to the header's size now.
    void fitRenderers();

    RefPtr<Label> _titleRenderer; // a protected child, kept alive
    float _fontSize = 12.0f;
    // Not owned: the control holds the header and clears this when it lets it go.
    TabControl* _tabControl = nullptr;
    TabSelectCallback _tabSelectedCallback;
    FontType _fontType = FontType::SYSTEM;
};

} // namespace ui
} // namespace gx
