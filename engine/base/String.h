#pragma once

#include <string>

#include "base/Clonable.h"
#include "base/Ref.h"

namespace gx {

// A reference-counted string object.
class __String : public Ref, public Clonable {
public:
    // Autoreleased.
    static __String* create(const std::string& text);
    // Reads the whole file as text; an unreadable file gives empty text, never null.
    // Defined beside the file layer's reading (io/FileUtilsIO.cpp), as base sits below io.
    static __String* createWithContentsOfFile(const std::string& filename);

    ~__String() override;

    const char* getCString() const { return _string.c_str(); }
    // True only for another __String with the same bytes.
    bool isEqual(const Ref* object) const;
    __String* clone() const override;

    std::string _string;

private:
    explicit __String(const std::string& text) : _string(text) {}
};

} // namespace gx
