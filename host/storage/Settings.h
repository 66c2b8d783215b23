#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "host/storage/PropertyListValue.h"

namespace host {

// The phone's user-defaults store: typed values under text keys, kept in memory and
// written to an XML property list (mode 0600, replaced atomically) by flush() and when
// the store is destroyed. The key "AppleLanguages" falls back to the user's preferred
// languages from the environment unless the application stored its own value.
// A flush makes the file's missing folders only below the deepest one that stood when the
// store was opened (or last written): when that folder is gone, its data root was removed,
// and the flush fails rather than bring it back.
// Safe to use from several threads.
class Settings {
public:
    // Loads `file` when it exists. A file that cannot be read leaves the store empty, with
    // the reason in lastError(); the next flush replaces it.
    explicit Settings(std::string file);
    ~Settings(); // flushes pending changes
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The application's store at Paths::settingsFile(), flushed at process exit.
    static Settings& standard();

    std::string file() const;
    // Writes the pending changes, then reads the store from `file` when that is another
    // file; changes the old file could not take are dropped with it. The standard store is
    // reset this way when its data root ends (a soft restart, a test's folder).
    void reopen(const std::string& file);
    bool contains(const std::string& key) const;
    // A copy of the object under the key; false when there is none.
    bool get(const std::string& key, PropertyListValue& out) const;

    // Typed reads with the phone's conversions: numbers convert among themselves, text
    // reads as a number by its leading digits and as a boolean by its first letter
    // ("Y", "y", "T", "t" or a digit 1-9 is true), a number reads as text in decimal.
    // Nothing under the key, or an object of an unconvertible kind, gives the default.
    bool getBool(const std::string& key, bool fallback = false) const;
    int64_t getInteger(const std::string& key, int64_t fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0.0f) const;
    double getDouble(const std::string& key, double fallback = 0.0) const;
    std::string getString(const std::string& key, const std::string& fallback = std::string()) const;
    PropertyListValue::Bytes
    getData(const std::string& key,
            const PropertyListValue::Bytes& fallback = PropertyListValue::Bytes()) const;

    // Stores a value; a Null value removes the key. Refuses (false, reason in `reason`) a
    // key or value the file could not hold: text that is not UTF-8 or has control
    // characters, or a Null inside an array or dictionary.
    bool set(const std::string& key, const PropertyListValue& value, std::string* reason = nullptr);
    bool setBool(const std::string& key, bool value) { return set(key, PropertyListValue(value)); }
    bool setInteger(const std::string& key, int64_t value) { return set(key, PropertyListValue(value)); }
    bool setFloat(const std::string& key, float value) { return set(key, PropertyListValue(value)); }
    bool setDouble(const std::string& key, double value) { return set(key, PropertyListValue(value)); }
    bool setString(const std::string& key, const std::string& value, std::string* reason = nullptr) {
        return set(key, PropertyListValue(value), reason);
    }
    bool setData(const std::string& key, const PropertyListValue::Bytes& value) {
        return set(key, PropertyListValue(value));
    }
    void remove(const std::string& key);

    // Writes the store when it changed since the last write. On failure the old file stays
    // as it was and the changes stay pending.
    bool flush(std::string* reason = nullptr);
    std::string lastError() const;

    // "AppleLanguages" as text, most preferred first.
    std::vector<std::string> languages() const;
    // Language ids ("zh-Hans-CN", "en-US", "en") from LANGUAGE, then LC_ALL, LC_MESSAGES
    // or LANG; ["en"] when none names a language.
    static std::vector<std::string> languagesFromEnvironment();

private:
    const PropertyListValue* findLocked(const std::string& key) const;
    bool flushLocked(std::string* reason);
    void loadLocked();

    std::string _file;
    std::string _anchor; // the deepest folder above _file known to stand
    mutable std::mutex _mutex;
    PropertyListValue _values;
    PropertyListValue _languages;
    bool _dirty = false;
    std::string _lastError;
};

} // namespace host
