#pragma once

#include <string>

#include "2d/AtlasNode.h"
#include "2d/LabelProtocol.h"
#include "base/BindingAnnotations.h"

namespace gx {

// A fixed-width character map: each byte of the text picks one cell of equal size in one
// image, laid out row by row from a first character code, and becomes one quad.
class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    static LabelAtlas* create();
    // Null, with a log line, when the image gives no texture atlas or cannot be a character
    // map: cells not above 0 or larger than the image, or a first character that is not a
    // code point.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                              int itemHeight, int startCharMap);
    // From a property list with "textureFilename", "itemWidth", "itemHeight" and "firstChar";
    // null as above.
    static LabelAtlas* create(const std::string& text, const std::string& plistFile);

    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                        int itemHeight, int startCharMap);
    bool initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                        int startCharMap);
    bool initWithString(const std::string& text, const std::string& plistFile);

    // A text longer than the atlas can ever hold is refused with a log line.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _string; }

    void updateAtlasValues() override;
    std::string getDescription() const override;

protected:
    void updateColor() override;

    std::string _string;
    int _mapStartChar = 0;
};

} // namespace gx
