/*
 * Builds peeking and skipping from the read operations and seek: a peek steps back by exactly what
 * it consumed, and at the end of the data it has nothing to undo.
 */
#include "game/spx/SPX_InputStream.h"

int SPX_InputStream::peek() {
    const int value = read();
    if (value != -1)
        seek(-1, 1);
    return value;
}

int SPX_InputStream::peekBytes(unsigned char* buffer, int length) {
    const int copied = readBytes(buffer, length);
    if (copied > 0)
        seek(-copied, 1);
    return copied;
}

int SPX_InputStream::skip(int count) {
    return seek(count, 1);
}
