#pragma once

#include <string>

namespace gx {

// What nodes that show a text answer to.
class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;

    virtual void setString(const std::string& text) = 0;
    virtual const std::string& getString() const = 0;
};

} // namespace gx
