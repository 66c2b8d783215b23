#pragma once

// Parses one bitmap-font control file from memory and checks what any parse must keep:
// the page image stays beside the control file, and every character defined is listed.

#include "2d/BMFontConfiguration.h"
#include "base/AutoreleasePool.h"

#include <cstdlib>
#include <string>

inline void parseBMFont(const std::string& contents) {
    gx::BMFontConfiguration* configuration =
        gx::BMFontConfiguration::createWithContents(contents, "fonts/a.fnt");
    if (configuration) {
        const std::string& image = configuration->_atlasName;
        if (!image.empty() && (image.compare(0, 6, "fonts/") != 0 || image.find("..") != std::string::npos))
            std::abort();
        if (configuration->_characterSet.size() != configuration->_fontDefDictionary.size())
            std::abort();
    }
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}
