#pragma once

namespace gx {

// One line (a line break is appended) to standard output and to the debug console's
// sink when one is set. Messages longer than 16,380 characters are cut. Any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One entry in the platform's system log, at most 16,384 characters, no line break added.
void logToSystem(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The single point where text enters the platform's system log; null is ignored.
void platformLogOutput(const char* text);

// Receives every gx::log line once a debug console exists. The sink is called under
// a mutex, from whichever thread logs; null (the default) sends nothing.
using LogConsoleSink = void (*)(const char* line);
void setLogConsoleSink(LogConsoleSink sink);

} // namespace gx
