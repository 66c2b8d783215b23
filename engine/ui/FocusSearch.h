#pragma once

#include <vector>

namespace gx {
namespace ui {

class Widget;

// One focus search, shared by the nested searches it starts: a layout takes focus at most
// once in it, so layouts that keep handing focus to each other end instead of recursing.
class FocusSearch {
public:
    FocusSearch();
    ~FocusSearch();
    FocusSearch(const FocusSearch&) = delete;
    FocusSearch& operator=(const FocusSearch&) = delete;

    // False when the layout already took focus in the running search.
    static bool enter(const Widget* layout);

private:
    static int _depth;
    static std::vector<const Widget*> _entered;
};

} // namespace ui
} // namespace gx
