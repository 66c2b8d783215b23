/*
 * Seeds the random generator, then hands the thread to the shared reactor.
 */
#include "nxe/server/CReactorThread.h"

#include "nxf/reactor/CReactor.h"
#include "nxf/util/Random.h"

namespace nxe {

int CReactorThread::run() {
    nxf::seedRandom();
    return nxf::CReactor::instance()->run();
}

} // namespace nxe
