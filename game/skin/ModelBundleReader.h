#pragma once

#include <string>
#include <vector>

#include "3d/Bundle3D.h"
#include "math/AABB.h"
#include "math/Mat4.h"

// The skin layer's model file reader: binary model files only, plain or as the first entry
// of a zip archive, plus the named pick boxes (section 200) and the model box (section 201)
// of version "0.8" files. One per file, on the caller's stack and thread.
class ModelBundleReader : public gx::Bundle3D {
public:
    ModelBundleReader() = default;
    ~ModelBundleReader() override = default;

    // A full path; the loaded path again answers true without reading. The extension is
    // not looked at: every file is read as binary.
    bool load(const std::string& path) override;
    // Reads the file, unpacks it when it is an archive, then the header and reference table.
    bool loadPackedBinary(const std::string& path);

    // Fills the three parallel lists (entry i of each is pick box i). True, lists untouched,
    // for files that are not version "0.8" or have no such section; false on short data.
    bool readPickBoxes(std::vector<gx::AABB>& boxes, std::vector<std::string>& names,
                       std::vector<gx::Mat4>& matrices);
    // Sets present and the matrix that maps the unit cube centred on the origin onto the
    // box and then through the stored matrix; both are untouched when the file has no box.
    bool readModelBox(bool& present, gx::Mat4& matrix);
};
