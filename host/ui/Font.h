#pragma once

#include <string>

namespace host {

enum class FontWeight { Regular = 400, Medium = 500, Semibold = 600, Bold = 700 };

// A font by family (empty: the system font), size in points and weight. Weights the face
// lacks are synthesised.
struct Font {
    std::string family;
    double size = 17.0;
    FontWeight weight = FontWeight::Regular;

    static Font system(double size, FontWeight weight = FontWeight::Regular) { return {"", size, weight}; }
    static Font boldSystem(double size) { return {"", size, FontWeight::Bold}; }
    bool operator==(const Font& o) const {
        return family == o.family && size == o.size && weight == o.weight;
    }
    bool operator!=(const Font& o) const { return !(*this == o); }
};

} // namespace host
