#pragma once

// Shared by the FontText*.cpp files only.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>
#include <string>
#include <vector>

#include "host/text/FontText.h"

namespace host {
namespace fonttext {

// FreeType is not thread-safe: every measure and draw holds this lock.
std::mutex& libraryMutex();
// Under the lock. Null when FreeType cannot start.
FT_Library library();
// Under the lock: the opened face (kept for the process), or null.
FT_Face openFace(const FontFace& font);

struct Glyph {
    char32_t ch = 0;
    FT_Face face = nullptr;
    FT_UInt index = 0;
    double advance = 0.0;    // pixels at the layout's size
    double kernBefore = 0.0; // kerning with the glyph before it in the same face
    bool drawn = true;       // false for line breaks and control characters
};

struct Line {
    std::size_t begin = 0; // glyph range [begin, end), trailing spaces included
    std::size_t end = 0;
    double width = 0.0; // without trailing spaces
};

struct Layout {
    double size = 1.0; // the size the faces are set to
    double ascender = 0.0;
    double lineHeight = 0.0;
    std::vector<Glyph> glyphs;
    std::vector<Line> lines;
    double width = 0.0;
    double height = 0.0;
};

// Under the lock. False when the attributes' face cannot be opened.
bool layoutText(const std::u32string& text, const TextAttributes& attributes, double maxWidth,
                double maxHeight, Layout& out);
// Under the lock: sets the face to the layout's size.
void setFaceSize(FT_Face face, double size);

} // namespace fonttext
} // namespace host
