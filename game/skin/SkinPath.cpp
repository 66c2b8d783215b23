/*
 * Pure string work that never looks at the file system: one function joins two path pieces, the
 * other cuts a path in two.
 */
#include "game/skin/SkinPath.h"

std::string joinSkinPath(const std::string& a, const std::string& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    const bool aEnds = a.back() == '/';
    const bool bBegins = b.front() == '/';
    // One of the two separators is dropped: "hero/" and "/run" give "hero/run".
    if (aEnds && bBegins)
        return a.substr(0, a.size() - 1) + b;
    if (aEnds || bBegins)
        return a + b;
    return a + "/" + b;
}

void splitSkinPath(const std::string& path, std::string* folder, std::string* name) {
    if (path.size() < 2)
        return;
    // A trailing "/" is stepped over, so "a/hero/" splits into "a/" and "hero/".
    size_t at = path.size() - 1;
    if (path[at] == '/')
        --at;
    // Index 0 is never the separator: "/hero" has no folder.
    for (; at > 0; --at) {
        if (path[at] == '/')
            break;
    }
    if (at == 0)
        return;
    if (folder != nullptr)
        *folder = path.substr(0, at + 1);
    if (name != nullptr)
        *name = path.substr(at + 1);
}
