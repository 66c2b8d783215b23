#pragma once

#include <string>

#include "2d/Font.h"
#include "base/RefPtr.h"
#include "math/Vec2.h"

namespace gx {

class BMFontConfiguration;

// A bitmap font: its atlas has the font image as its only page and one letter per
// character of the control file; kerning comes from the file's pairs. Control files are
// parsed once per name and cached until purgeCachedData.
class FontFNT : public Font {
public:
    // The cached configuration, parsed and cached on a miss; null when it cannot be parsed.
    static BMFontConfiguration* loadConfiguration(const std::string& fntFile);
    // Autoreleased; null without a configuration or an image texture. imageOffset is in
    // pixels of the image.
    static FontFNT* create(const std::string& fntFile, const Vec2& imageOffset = Vec2());
    // Releases every cached configuration (Director purge and teardown).
    static void purgeCachedData();

    FontAtlas* createFontAtlas() override;
    std::vector<int> getHorizontalKerningForText(const std::u32string& text) const override;

    // The size the control file declares.
    int getOriginalFontSize() const;
    BMFontConfiguration* getConfiguration() const { return _configuration.get(); }

private:
    FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);

    RefPtr<BMFontConfiguration> _configuration;
    Vec2 _imageOffset; // points
    float _fontSize = 0.0f;
};

} // namespace gx
