/*
 * Makes both calls fatal: std::abort still ends the program where NDEBUG removes the asserts.
 */
#include "game/spx/SPX_TileElement.h"

#include <cassert>
#include <cstdlib>

void SPX_TileElement::prepare() {
    assert(!"SPX_TileElement::prepare is not used");
    std::abort();
}

void SPX_TileElement::release() {
    assert(!"SPX_TileElement::release is not used");
    std::abort();
}
