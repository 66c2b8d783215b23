#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

// Script-facing utilities: a filter that masks forbidden words, small file operations kept
// inside the data folders, and the channel that passes the outcome of remote calls to one
// script handler. One per run; the soft restart destroys it.
class TamEngineUtil : public gx::Ref {
public:
    static TamEngineUtil* getInstance();
    static void destroyInstance();
    ~TamEngineUtil() override;

    // Adds the words of the first entry of the zip archive found as fileName, one per line.
    // False for an empty tag, a missing file or an empty word list.
    bool loadWordFilter(const std::string& fileName, const std::string& tag);
    // The text with each forbidden word masked by one "*" per UTF-16 unit; the longest word
    // wins where several start at one place. A word's first letter matches in its own case
    // only, its other letters below 256 in either case. Empty text for invalid UTF-8.
    std::string filterText(const std::string& text);

    // Relative paths only; the writable folder's file first, then the file layer's lookup.
    std::string readFileString(const std::string& path);
    bool writeStringToWritableFile(const std::string& relativePath, const std::string& content);
    // Paths that resolve inside the writable or the caches folder.
    bool writeFile(const std::string& path, const std::string& bytes);
    bool appendToWritableFile(const std::string& relativePath, const std::string& bytes);
    bool moveFile(const std::string& from, const std::string& to);

    void reloadScripts();

    void registerInvokeInfoHandler(int handler);
    void unregisterInvokeInfoHandler();
    void reportInvoke(int rmiIdentity, int timeout);
    void reportInvokeException(int rmiIdentity, int exceptionCode, const std::string& exceptionText,
                               int timeout);

private:
    TamEngineUtil() = default;

    int _invokeInfoHandler = 0;
    // Words by their exact first UTF-16 unit.
    std::unordered_map<char16_t, std::vector<std::u16string>> _wordTable;
};
