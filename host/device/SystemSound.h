#pragma once

#include <cstdint>
#include <vector>

namespace host {

// System sounds by id. Nothing is heard here: every request is recorded, in order, for
// tests and runs to read back. Any thread.
class SystemSound {
public:
    // The id the phone uses for "vibrate" with the alert form.
    static constexpr std::uint32_t kVibrate = 4095;

    struct Played {
        std::uint32_t id = 0;
        bool alert = false; // played as an alert (which may vibrate)
    };

    static void play(std::uint32_t soundId);
    static void playAlert(std::uint32_t soundId);

    static std::vector<Played> played();
    static void clearPlayed();
};

} // namespace host
