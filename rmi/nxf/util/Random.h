#pragma once

namespace nxf {

// Seeds the C library's generator; each call mixes in a process-wide call count so that
// threads started in the same second differ.
void seedRandom();

} // namespace nxf
