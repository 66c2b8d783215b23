#pragma once

#include <string>

// Writes the images of the title's options panel into `dir`; false (with a line on standard
// error) when one cannot be written.
//   option_box.png + option_tick.png         the check box and its tick
//   option_ring.png + option_dot.png         a radio button and its mark
//   option_bar.png + option_progress.png     the slider's bar and its filled part
//   option_knob.png                          the slider's ball
//   option_meter.png                         the loading bar toward the coin goal
bool writeOptionsImages(const std::string& dir);
