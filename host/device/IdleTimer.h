#pragma once

namespace host {

// The application's idle-timer flag: while disabled the screen stays on. Only a flag
// here (no display sleeps in a test); runs and tests read it back. Any thread.
class IdleTimer {
public:
    static void setDisabled(bool disabled);
    static bool isDisabled();
};

} // namespace host
