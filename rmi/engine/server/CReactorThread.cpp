/*
 * Seeds the random numbers, then runs the shared reactor and returns its result.
 */
#include "engine/server/CReactorThread.h"

#include "framework/reactor/CReactor.h"
#include "framework/util/Random.h"

namespace nxe {

int CReactorThread::run() {
    nxf::seedRandom();
    return nxf::CReactor::instance()->run();
}

} // namespace nxe
