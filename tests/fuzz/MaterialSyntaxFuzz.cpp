// The material file check over any text: it must answer, and a refusal must name a line
// inside the text.

#include "renderer/MaterialSyntax.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    int line = 0;
    std::string reason;
    if (!gx::MaterialSyntax::check(text, size, &line, &reason)) {
        const long lines = 1 + std::count(text, text + size, '\n');
        if (line < 1 || line > lines || reason.empty())
            std::abort();
    }
    return 0;
}
