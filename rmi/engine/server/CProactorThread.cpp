/*
 * Seeds the random numbers, then runs the shared proactor and returns its result.
 */
#include "engine/server/CProactorThread.h"

#include "framework/reactor/CProactor.h"
#include "framework/util/Random.h"

namespace nxe {

int CProactorThread::run() {
    nxf::seedRandom();
    return nxf::CProactor::instance()->run();
}

} // namespace nxe
