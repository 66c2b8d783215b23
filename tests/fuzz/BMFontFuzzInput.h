#pragma once

// Parses one bitmap-font control file from memory and checks what any parse must keep:
// the page image stays beside the control file, and every character defined is listed.

#include "2d/BMFontConfiguration.h"
#include "base/AutoreleasePool.h"

#include <cstdlib>
#include <string>

// True when a component of the path is "..": "glyphs..png" is a plain name.
inline bool climbsUp(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

inline void parseBMFont(const std::string& contents) {
    gx::BMFontConfiguration* configuration =
        gx::BMFontConfiguration::createWithContents(contents, "fonts/a.fnt");
    if (configuration) {
        const std::string& image = configuration->_atlasName;
        if (!image.empty() && (image.compare(0, 6, "fonts/") != 0 || climbsUp(image)))
            std::abort();
        if (configuration->_characterSet.size() != configuration->_fontDefDictionary.size())
            std::abort();
    }
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}
