#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace host {

// The general pasteboard: the window's clipboard while a window installs itself as the
// system clipboard, else a text kept in the process (headless runs and tests). Any thread
// for the in-process text; the window's clipboard on the main thread only.
class Pasteboard {
public:
    using Reader = std::function<std::string()>;
    using Writer = std::function<void(const std::string&)>;

    static Pasteboard& general();

    std::string string() const;
    void setString(const std::string& text);

    // Empty functions go back to the in-process text.
    void setSystemClipboard(Reader reader, Writer writer);

private:
    mutable std::mutex _mutex;
    std::string _text;
    Reader _reader;
    Writer _writer;
};

} // namespace host
