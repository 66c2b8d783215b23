#pragma once

#include <string>

#include "base/RefPtr.h"
#include "base/ResourceFileInfo.h"
#include "ui/Widget.h"

namespace gx {

class Label;

namespace ui {

// Text in a bitmap font file; the widget's size follows the label's, or the label is
// scaled into it.
class TextBMFont : public Widget {
public:
    // Autoreleased; null when init fails.
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& fntFile);
    // The object factory's creator.
    static Ref* createInstance();

    TextBMFont();
    ~TextBMFont() override;

    std::string getDescription() const override;

    // An empty name is ignored.
    void setFntFile(const std::string& fileName);
    void setString(const std::string& value);
    // The string last set, also across resetRender.
    const std::string& getString() const { return _stringValue; }
    int getStringLength() const;
    // A new empty label in place of the old one; font and string are not applied to it.
    void resetRender();
    ResourceFileInfo getRenderFile() const;

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    // Also its label.
    void listHolds(std::vector<const Ref*>& holds) const override;

    void createRenderers() override;
    void handleSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyTypeSpecificProperties(Widget* model) override;

    void labelChanged();

    RefPtr<Label> _labelBMFontRenderer; // a protected child, kept alive
    std::string _fntFileName;
    std::string _stringValue;
    bool _labelBMFontRendererAdaptDirty = true;
};

} // namespace ui
} // namespace gx
