/*
 * Reads and writes text through installed clipboard functions or, without them, in a string of its
 * own. An installed function is copied under the lock and called after its release, so it may use
 * the pasteboard again without deadlock.
 */
#include "host/device/Pasteboard.h"

namespace host {

Pasteboard& Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

std::string Pasteboard::string() const {
    Reader reader;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_reader)
            return _text;
        reader = _reader;
    }
    return reader();
}

void Pasteboard::setString(const std::string& text) {
    Writer writer;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_writer) {
            _text = text;
            return;
        }
        writer = _writer;
    }
    writer(text);
}

void Pasteboard::setSystemClipboard(Reader reader, Writer writer) {
    std::lock_guard<std::mutex> lock(_mutex);
    _reader = std::move(reader);
    _writer = std::move(writer);
}

} // namespace host
