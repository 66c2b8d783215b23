/*
 * Gives scripts a word filter, file access confined to the data folders, and reports about remote
 * invocations. loadWordFilter fills a table that filterText reads, so words have to be loaded
 * before a text is masked. The file methods first turn a path into a checked target through
 * writableTarget or dataTarget, where empty text means refused, and touch the disk only
 * afterwards. The invocation reports go to a single script handler whose id this object owns.
 */
#include "game/services/TamEngineUtil.h"

#include <cstdio>
#include <sys/stat.h>
#include <filesystem>
#include <new>
#include <system_error>

#include "base/Log.h"
#include "base/StringUtils.h"
#include "io/FileUtils.h"
#include "io/ResourceManager.h"
#include "scripting/LuaEngine.h"
#include "scripting/ScriptValue.h"
#include "game/ScriptPackageStore.h"
#include "game/services/DataFolders.h"

namespace {

TamEngineUtil* s_engineUtil = nullptr;

// Letters below 256 compare without regard to case: ASCII and the Latin-1 capitals, whose
// small forms lie 0x20 above them. Other units ('@' and '`', the signs × and ÷) stay apart.
char16_t folded(char16_t unit) {
    // Setting bit 0x20 turns 0xC9 (É) into 0xE9 (é). 0xD7 is left out because the same step would
    // turn × into ÷ and make the two signs match.
    const bool asciiCapital = unit >= u'A' && unit <= u'Z';
    const bool latinCapital = unit >= 0xC0 && unit <= 0xDE && unit != 0xD7;
    return asciiCapital || latinCapital ? static_cast<char16_t>(unit | 0x20) : unit;
}

std::string writablePath() {
    return gx::FileUtils::getInstance()->getWritablePath();
}

// A path under the writable folder, or empty text (logged) when it would leave it.
std::string writableTarget(const std::string& relativePath) {
    // Folder and relative path are joined without a separator, so the writable path has to end in
    // one.
    const std::string folder = writablePath();
    if (!DataFolders::isSafeTarget(folder, relativePath))
        return std::string();
    return folder + relativePath;
}

// An exact path that resolves inside the data folders, or empty text (logged).
std::string dataTarget(const std::string& path) {
    const std::filesystem::path full(path);
    // The check takes folder and name apart: "/data/save/a.txt" is tested as "/data/save/" and
    // "a.txt". A path ending in a slash has an empty name and is refused here.
    const std::string name = full.filename().string();
    if (path.empty() || name.empty() || name == "." || name == "..") {
        gx::log("refused the path %s: files land only below the data folders", path.c_str());
        return std::string();
    }
    if (!DataFolders::isSafeTarget(full.parent_path().string() + "/", name))
        return std::string();
    return path;
}

bool writeBytes(const std::string& path, const std::string& bytes, const char* mode) {
    FILE* file = DataFolders::openStream(path, mode);
    if (file == nullptr)
        return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may be written out only on closing, so a failed fclose counts as a failed
    // write. The file is closed even when fwrite fell short.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

} // namespace

TamEngineUtil* TamEngineUtil::getInstance() {
    if (s_engineUtil == nullptr)
        s_engineUtil = new (std::nothrow) TamEngineUtil();
    return s_engineUtil;
}

void TamEngineUtil::destroyInstance() {
    TamEngineUtil* util = s_engineUtil;
    s_engineUtil = nullptr;
    if (util != nullptr)
        util->release();
}

TamEngineUtil::~TamEngineUtil() {
    unregisterInvokeInfoHandler();
}

// Loading adds to the table: words from earlier files stay, and loading a file twice leaves
// duplicates that do not change what is masked. True means the file had content, not that a word
// was found in it.
bool TamEngineUtil::loadWordFilter(const std::string& fileName, const std::string& tag) {
    if (tag.empty())
        return false;
    if (gx::FileUtils::getInstance()->fullPathForFilename(fileName).empty())
        return false;
    std::string text;
    gx::ResourceManager::getInstance()->readListFile(fileName, text, std::string());
    if (text.empty())
        return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::u16string word;
        // In "ab\r\ncd" the search stops at both line-end characters; the empty piece between them
        // is skipped here, as is a line that is not valid UTF-8. Words are grouped by their first
        // unit, so filterText compares only the candidates for each position.
        if (end > start && gx::StringUtils::UTF8ToUTF16(text.substr(start, end - start), word) &&
            !word.empty())
            _wordTable[word[0]].push_back(std::move(word));
        start = end + 1;
    }
    return true;
}

std::string TamEngineUtil::filterText(const std::string& text) {
    std::u16string scanned;
    if (!gx::StringUtils::UTF8ToUTF16(text, scanned)) {
        gx::logToSystem("无法过滤字符串%s", text.c_str());
        return std::string();
    }
    // Matches are sought in the untouched text and stars go into the copy, so overlapping words
    // are both found: with "abc" and "cde" loaded, "abcde" becomes five stars.
    std::u16string masked = scanned;
    for (size_t i = 0; i < scanned.size(); ++i) {
        // By the exact first unit: a word's first letter matches in its own case only.
        const auto entry = _wordTable.find(scanned[i]);
        if (entry == _wordTable.end())
            continue;
        size_t longest = 0;
        for (const std::u16string& word : entry->second) {
            // Words no longer than the best match cannot improve it, and words longer than the
            // rest of the text are skipped, which keeps scanned[i + k] in range. With "bad" and
            // "badge" loaded, "badge" is masked whole.
            if (word.size() <= longest || word.size() > scanned.size() - i)
                continue;
            size_t k = 0;
            // Case is ignored from the second unit on: the word "Spam" matches "SPAM" but not
            // "spam", whose first unit leads to another entry.
            while (k < word.size() && folded(scanned[i + k]) == folded(word[k]))
                ++k;
            if (k == word.size())
                longest = word.size();
        }
        // One star replaces one UTF-16 unit, so a character stored as a surrogate pair turns into
        // two stars.
        for (size_t k = 0; k < longest; ++k)
            masked[i + k] = u'*';
    }
    std::string result;
    if (!gx::StringUtils::UTF16ToUTF8(masked, result))
        return std::string();
    return result;
}

std::string TamEngineUtil::readFileString(const std::string& path) {
    if (!DataFolders::isSafeFileName(path)) {
        gx::log("refused to read %s: only relative paths without \"..\"", path.c_str());
        return std::string();
    }
    const std::string writable = writablePath() + path;
    std::error_code error;
    // A file in the writable folder takes precedence over one that FileUtils finds by its relative
    // name. The error_code overload does not throw on a file system error; such an error counts as
    // no file, and the search goes on below.
    if (std::filesystem::exists(writable, error)) {
        // Once a writable file exists there is no falling back: if its path is refused, the answer
        // is empty text.
        const std::string target = writableTarget(path);
        return target.empty() ? std::string() : gx::FileUtils::getInstance()->getStringFromFile(target);
    }
    return gx::FileUtils::getInstance()->getStringFromFile(path);
}

bool TamEngineUtil::writeStringToWritableFile(const std::string& relativePath, const std::string& content) {
    const std::string target = writableTarget(relativePath);
    return !target.empty() && gx::FileUtils::getInstance()->writeStringToFile(content, target);
}

bool TamEngineUtil::writeFile(const std::string& path, const std::string& bytes) {
    const std::string target = dataTarget(path);
    // "wb" replaces earlier content, whereas appendToWritableFile keeps it and adds at the end.
    return !target.empty() && writeBytes(target, bytes, "wb");
}

bool TamEngineUtil::appendToWritableFile(const std::string& relativePath, const std::string& bytes) {
    const std::string target = writableTarget(relativePath);
    return !target.empty() && writeBytes(target, bytes, "ab");
}

bool TamEngineUtil::moveFile(const std::string& from, const std::string& to) {
    // Both paths are checked before anything changes, so a refused target leaves the source where
    // it was.
    const std::string source = dataTarget(from);
    const std::string target = dataTarget(to);
    if (source.empty() || target.empty())
        return false;
    // Two names of one file ("save.dat" and "./save.dat", or a hard link): removing the target
    // first would remove the file itself. The move is done already.
    struct stat sourceInfo, targetInfo;
    // Device and inode together identify a file. lstat looks at a symbolic link itself, so a link
    // and the file it points to count as two. When the target does not exist yet, its lstat fails
    // and the move goes on.
    if (::lstat(source.c_str(), &sourceInfo) == 0 && ::lstat(target.c_str(), &targetInfo) == 0 &&
        sourceInfo.st_dev == targetInfo.st_dev && sourceInfo.st_ino == targetInfo.st_ino)
        return true;
    gx::FileUtils* fileUtils = gx::FileUtils::getInstance();
    // The target may well not exist, so the result of the removal is not read; the rename alone
    // decides the answer.
    fileUtils->removeFile(target);
    return fileUtils->renameFile(source, target);
}

void TamEngineUtil::reloadScripts() {
    ScriptPackageStore::getInstance()->loadPackages();
}

void TamEngineUtil::registerInvokeInfoHandler(int handler) {
    // The old id has to be released before the slot is overwritten, since nothing else here
    // remembers it.
    unregisterInvokeInfoHandler();
    _invokeInfoHandler = handler;
}

void TamEngineUtil::unregisterInvokeInfoHandler() {
    if (_invokeInfoHandler != 0 && gx::LuaEngine::hasInstance())
        gx::LuaEngine::getInstance()->removeScriptHandler(_invokeInfoHandler);
    // The slot is emptied even without a script engine, so a later report finds no stale id.
    _invokeInfoHandler = 0;
}

void TamEngineUtil::reportInvoke(int rmiIdentity, int timeout) {
    if (_invokeInfoHandler == 0 || !gx::LuaEngine::hasInstance())
        return;
    // "isException" tells the handler which kind of report it has; the exception keys are absent
    // from this one.
    gx::ScriptValueDict table;
    table.emplace("isException", gx::ScriptValue(false));
    table.emplace("rmiIdentity", gx::ScriptValue(rmiIdentity));
    table.emplace("timeout", gx::ScriptValue(timeout));
    gx::LuaStack* stack = gx::LuaEngine::getInstance()->getLuaStack();
    stack->pushLuaValueDict(table);
    stack->executeFunctionByHandler(_invokeInfoHandler, 1);
}

void TamEngineUtil::reportInvokeException(int rmiIdentity, int exceptionCode,
                                          const std::string& exceptionText, int timeout) {
    if (_invokeInfoHandler == 0 || !gx::LuaEngine::hasInstance())
        return;
    gx::ScriptValueDict table;
    table.emplace("isException", gx::ScriptValue(true));
    table.emplace("rmiIdentity", gx::ScriptValue(rmiIdentity));
    table.emplace("timeout", gx::ScriptValue(timeout));
    // These two keys come on top of the three that reportInvoke sends, so one handler can read
    // both kinds of table.
    table.emplace("exceptionCode", gx::ScriptValue(exceptionCode));
    table.emplace("exceptionString", gx::ScriptValue(exceptionText));
    gx::LuaStack* stack = gx::LuaEngine::getInstance()->getLuaStack();
    stack->pushLuaValueDict(table);
    stack->executeFunctionByHandler(_invokeInfoHandler, 1);
}
