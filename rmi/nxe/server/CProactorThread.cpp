/*
 * Seeds the random generator, then hands the thread to the shared proactor.
 */
#include "nxe/server/CProactorThread.h"

#include "nxf/reactor/CProactor.h"
#include "nxf/util/Random.h"

namespace nxe {

int CProactorThread::run() {
    nxf::seedRandom();
    return nxf::CProactor::instance()->run();
}

} // namespace nxe
