#pragma once

#include <string>
#include <vector>

typedef struct _cairo cairo_t;

// Every image the SDK's screens load from its resource bundle, drawn with Cairo: a name,
// a size in points and a drawing in those points. Written at scale 1 ("name.png") and
// scale 2 ("name@2x.png").
class SdkArtwork {
public:
    struct Piece {
        std::string name;
        double width;
        double height;
        void (*draw)(cairo_t* cr, double width, double height);
    };

    static const std::vector<Piece>& pieces();
    // Writes every piece at both scales into `folder` (which must exist); false with the
    // reason on the first failure.
    static bool writeAll(const std::string& folder, std::string& reason);
};
