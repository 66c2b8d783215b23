#pragma once

#include <string>

#include "base/RefPtr.h"
#include "base/ResourceFileInfo.h"
#include "ui/Widget.h"

namespace gx {

class Label;

namespace ui {

// Text drawn from a character-map image of fixed-size cells that starts at a given
// character; the widget's size follows the label's, or the label is scaled into it.
class TextAtlas : public Widget {
public:
    // Autoreleased; null when init fails.
    static TextAtlas* create();
    static TextAtlas* create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap);
    // The object factory's creator.
    static Ref* createInstance();

    TextAtlas();
    ~TextAtlas() override;

    std::string getDescription() const override;

    // The first byte of startCharMap is the map's first character (0 when empty).
    void setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                     int itemHeight, const std::string& startCharMap);
    void setString(const std::string& value);
    const std::string& getString() const;
    int getStringLength() const;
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

    RefPtr<Label> _labelAtlasRenderer; // a protected child, kept alive
    std::string _stringValue;
    std::string _charMapFileName;
    int _itemWidth = 0;
    int _itemHeight = 0;
    std::string _startCharMap;
    bool _labelAtlasRendererAdaptDirty = true;
};

} // namespace ui
} // namespace gx
