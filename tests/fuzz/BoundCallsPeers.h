#pragma once

// Peers on the loopback that the bound calls target's scripts may reach, started once per
// process on ports the system picks: an HTTP and WebSocket peer (one small page for every
// request; every WebSocket message echoed) and an RMI peer that echoes every frame. An input
// names them "http://peer/...", "ws://peer/..." and "127.0.0.1:rmi", so it replays whatever
// the ports are. They answer at once and the same way every time; "wait" gives the engine's
// network threads time to hand the answers over (Runner::wait).

#include <string>

namespace boundcalls {

void startPeers();
// A script's string as the runner passes it: the peers' names turned into their addresses,
// and every other "/" or "\" made "_", so that a string names no place outside the search
// path and no host but the peers.
std::string loopbackText(const std::string& text);
// Whether the peers have been quiet for 5 ms: they answer what they get at once.
bool peersQuiet();

} // namespace boundcalls
