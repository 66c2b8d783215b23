/*
 * Seeds the C generator from the clock and a counter whose increment is guarded by the
 * CObjectManager instance's lock.
 */
#include "nxf/util/Random.h"

#include "nxf/base/CObjectManager.h"

#include <cstdlib>
#include <ctime>

namespace nxf {

void seedRandom() {
    static unsigned int calls = 0;
    unsigned int n;
    {
        CLightLockGuard guard(CObjectManager::instance());
        n = calls++;
    }
    std::srand((static_cast<unsigned int>(std::time(nullptr)) << 4) | (n & 8));
}

} // namespace nxf
