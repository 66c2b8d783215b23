#pragma once

#include <functional>
#include <string>

namespace gx {
namespace utils {

// Saves the next drawn frame to filename (under the writable path unless absolute; the
// ending picks PNG or JPEG, written without alpha) once the Director has drawn it, then
// calls afterCaptured on the main thread with whether the file was written and its full
// path. One request per frame: a second one before the frame is drawn is dropped and never
// called back. A capture whose frame comes while the previous file is still being written
// is called back at once with (false, filename).
void captureScreen(const std::function<void(bool succeeded, const std::string& outputFile)>& afterCaptured,
                   const std::string& filename);

} // namespace utils
} // namespace gx
