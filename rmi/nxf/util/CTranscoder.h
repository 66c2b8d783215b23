#pragma once

#include <string>

namespace nxf {

// UTF-8 <-> wide strings. A wide string holds UTF-16 code units, one per wchar_t, with
// characters above U+FFFF as surrogate pairs; both directions use that form.
// Failures throw CLangException (10009).
class CTranscoder {
public:
    // Converts up to the first zero unit.
    static std::string utf16s2utf8s(const std::wstring& text);
    // Converts up to the first zero byte.
    static std::wstring utf8s2utf16s(const std::string& text);
};

} // namespace nxf
