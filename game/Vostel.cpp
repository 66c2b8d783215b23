#include "game/Vostel.h"

#include "base/Log.h"

Vostel* Vostel::getInstance() {
    static Vostel instance;
    return &instance;
}

void Vostel::run() {
    gx::log("******** VosTel run **********");
}

void Vostel::dispatchEnterForeBackGroundEvent(bool /*foreground*/) {
    // Scripts register the listener; until they run there is none.
}
