#include "base/ResizableBuffer.h"

#include <cstdlib>

namespace gx {

void ResizableBufferAdapter<Data>::resize(size_t size) {
    if (static_cast<ssize_t>(size) == _data->getSize()) {
        return;
    }
    // realloc(p, 0) may free p and answer null; a one-byte block keeps the bytes owned.
    void* bytes = std::realloc(_data->getBytes(), size == 0 ? 1 : size);
    if (bytes != nullptr) {
        _data->fastSet(static_cast<unsigned char*>(bytes), static_cast<ssize_t>(size));
    }
}

} // namespace gx
