// Properties files (material files), read through the file layer and walked whole; the
// input after a first line "#a/b" is the file and that line names a namespace to select.

#include "FuzzScratch.h"
#include "io/Properties.h"
#include "math/Vec4.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

void walk(gx::Properties* node, int depth) {
    if (depth > 200)
        return;
    while (const char* name = node->getNextProperty()) {
        node->getString();
        node->getType();
        gx::Vec4 v;
        node->getVec4(name, &v);
    }
    while (gx::Properties* child = node->getNextNamespace())
        walk(child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string selection;
    if (!text.empty() && text[0] == '#')
        selection = text.substr(0, text.find('\n'));
    const std::string path = fuzzscratch::write("input.material", data, size);
    std::unique_ptr<gx::Properties> root(gx::Properties::createNonRefCounted(path + selection));
    if (root)
        walk(root.get(), 0);
    return 0;
}
