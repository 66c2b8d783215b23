/*
 * Keeps one static list of entered layouts for a whole focus search: nested objects only move the
 * depth counter, and the outermost empties the list at both ends.
 */
#include "ui/FocusSearch.h"

#include <algorithm>

namespace gx {
namespace ui {

int FocusSearch::_depth = 0;
std::vector<const Widget*> FocusSearch::_entered;

FocusSearch::FocusSearch() {
    if (_depth++ == 0)
        _entered.clear();
}

FocusSearch::~FocusSearch() {
    if (--_depth == 0)
        _entered.clear();
}

bool FocusSearch::enter(const Widget* layout) {
    if (std::find(_entered.begin(), _entered.end(), layout) != _entered.end())
        return false;
    _entered.push_back(layout);
    return true;
}

} // namespace ui
} // namespace gx
