#pragma once

#include <string>

#include <rapidjson/document.h>

namespace gx {

// A JSON model file parsed in place: the document's strings point into the held text.
class JsonModelDocument {
public:
    std::string text;
    rapidjson::Document document;
};

} // namespace gx
