#include "host/storage/Settings.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <locale.h>
#include <sys/stat.h>

#include "host/app/Failure.h"
#include "host/storage/Paths.h"
#include "host/storage/PropertyList.h"
#include "host/text/CNumericLocale.h"

namespace host {

namespace {

const char* const kLanguagesKey = "AppleLanguages";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Text as a boolean the way the phone reads it: after spaces, a sign and zeros, a
// "Y", "y", "T", "t" or a digit 1-9 means true.
bool textAsBool(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i >= text.size())
        return false;
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// The leading decimal integer of the text, saturated; 0 when there is none.
int64_t textAsInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    uint64_t magnitude = 0;
    const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + uint64_t(text[i] - '0');
        if (magnitude > limit) {
            magnitude = limit;
            break;
        }
    }
    return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}

double textAsDouble(const std::string& text) {
    const locale_t locale = cNumericLocale();
    if (locale == static_cast<locale_t>(nullptr))
        return 0.0;
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, locale);
    return end == text.c_str() ? 0.0 : value;
}

// One locale name ("zh_CN.UTF-8", "pt_BR", "en") as a language id ("zh-Hans-CN", "pt-BR",
// "en"); empty for "C", "POSIX" and anything that does not name a language.
std::string languageId(std::string locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    const size_t split = locale.find_first_of("_-");
    std::string language = locale.substr(0, split);
    std::string region = split == std::string::npos ? "" : locale.substr(split + 1);
    if (language.size() < 2 || language.size() > 3)
        return "";
    for (char& c : language) {
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return "";
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    for (char& c : region) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return "";
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    if (region.size() > 3)
        region.clear();
    std::string id = language;
    if (language == "zh") // Chinese ids carry the script, which the region implies
        id += region == "TW" || region == "HK" || region == "MO" ? "-Hant" : "-Hans";
    if (!region.empty())
        id += "-" + region;
    return id;
}

bool isFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The deepest folder above the file that exists now; empty for a bare file name.
std::string standingFolderAbove(const std::string& file) {
    std::string folder = file;
    for (;;) {
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos)
            return "";
        folder.resize(slash == 0 ? 1 : slash);
        if (isFolder(folder) || folder == "/")
            return folder;
    }
}

void flushStandard() {
    Settings::standard().flush();
}

} // namespace

Settings::Settings(std::string file) : _file(std::move(file)) {
    PropertyListValue::Array languages;
    for (const std::string& id : languagesFromEnvironment())
        languages.emplace_back(id);
    _languages = PropertyListValue(std::move(languages));
    loadLocked();
}

void Settings::loadLocked() {
    _values = PropertyListValue(PropertyListValue::Dictionary());
    _dirty = false;
    _lastError.clear();
    _anchor = standingFolderAbove(_file);

    struct stat info;
    if (::stat(_file.c_str(), &info) != 0)
        return; // a first start: nothing stored yet
    PropertyListValue read;
    if (!PropertyList::readFile(_file, read, &_lastError))
        return;
    if (read.kind() != PropertyListValue::Kind::Dictionary) {
        _lastError =
            _file + ": the top level is a " + PropertyListValue::kindName(read.kind()) + ", not a dictionary";
        return;
    }
    _values = std::move(read);
}

Settings::~Settings() {
    std::lock_guard<std::mutex> lock(_mutex);
    flushLocked(nullptr);
}

Settings& Settings::standard() {
    // Never destroyed, so that code running during exit can still use it; flushed by atexit.
    static Settings* settings = [] {
        auto* made = new Settings(Paths::settingsFile());
        std::atexit(flushStandard);
        return made;
    }();
    return *settings;
}

const PropertyListValue* Settings::findLocked(const std::string& key) const {
    if (const PropertyListValue* value = _values.find(key))
        return value;
    return key == kLanguagesKey ? &_languages : nullptr;
}

std::string Settings::file() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _file;
}

void Settings::reopen(const std::string& file) {
    std::lock_guard<std::mutex> lock(_mutex);
    flushLocked(nullptr);
    if (file == _file)
        return;
    _file = file;
    loadLocked();
}

bool Settings::contains(const std::string& key) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return findLocked(key) != nullptr;
}

bool Settings::get(const std::string& key, PropertyListValue& out) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const PropertyListValue* value = findLocked(key);
    if (!value)
        return false;
    out = *value;
    return true;
}

bool Settings::getBool(const std::string& key, bool fallback) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const PropertyListValue* value = findLocked(key);
    if (!value)
        return fallback;
    if (value->isNumber())
        return value->toBool();
    return value->kind() == PropertyListValue::Kind::String ? textAsBool(value->string()) : fallback;
}

int64_t Settings::getInteger(const std::string& key, int64_t fallback) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const PropertyListValue* value = findLocked(key);
    if (!value)
        return fallback;
    if (value->isNumber())
        return value->toInt64();
    return value->kind() == PropertyListValue::Kind::String ? textAsInteger(value->string()) : fallback;
}

float Settings::getFloat(const std::string& key, float fallback) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const PropertyListValue* value = findLocked(key);
    if (!value)
        return fallback;
    if (value->isNumber())
        return value->toFloat();
    if (value->kind() != PropertyListValue::Kind::String)
        return fallback;
    return PropertyListValue(textAsDouble(value->string())).toFloat();
}

double Settings::getDouble(const std::string& key, double fallback) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const PropertyListValue* value = findLocked(key);
    if (!value)
        return fallback;
    if (value->isNumber())
        return value->toDouble();
    return value->kind() == PropertyListValue::Kind::String ? textAsDouble(value->string()) : fallback;
}

std::string Settings::getString(const std::string& key, const std::string& fallback) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const PropertyListValue* value = findLocked(key);
    if (!value || (!value->isNumber() && value->kind() != PropertyListValue::Kind::String))
        return fallback;
    return value->toText();
}

PropertyListValue::Bytes Settings::getData(const std::string& key,
                                           const PropertyListValue::Bytes& fallback) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const PropertyListValue* value = findLocked(key);
    return value && value->kind() == PropertyListValue::Kind::Data ? value->data() : fallback;
}

bool Settings::set(const std::string& key, const PropertyListValue& value, std::string* reason) {
    if (value.isNull()) {
        remove(key);
        return true;
    }
    // Refuse now what the file could not hold later, so one bad value never blocks a flush.
    PropertyListValue::Dictionary probe;
    probe.emplace(key, value);
    std::string xml, why;
    if (!PropertyList::toXml(PropertyListValue(std::move(probe)), xml, &why))
        return fail(reason, "cannot store \"" + key + "\": " + why);
    std::lock_guard<std::mutex> lock(_mutex);
    _values.dictionary()[key] = value;
    _dirty = true;
    return true;
}

void Settings::remove(const std::string& key) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_values.dictionary().erase(key) > 0)
        _dirty = true;
}

bool Settings::flush(std::string* reason) {
    std::lock_guard<std::mutex> lock(_mutex);
    return flushLocked(reason);
}

bool Settings::flushLocked(std::string* reason) {
    if (!_dirty)
        return true;
    std::string why;
    const size_t slash = _file.rfind('/');
    if (!_anchor.empty() && !isFolder(_anchor)) {
        // Its data root was removed (a test's folder, say): written now, it would come back.
        _lastError = "cannot write " + _file + ": the folder " + _anchor + " was removed";
    } else if (slash != std::string::npos && slash > 0 &&
               !Paths::createDirectories(_file.substr(0, slash), 0700, &why)) {
        _lastError = why;
    } else if (!PropertyList::writeFile(_file, _values, &why, 0600)) {
        _lastError = why;
    } else {
        _dirty = false;
        if (slash != std::string::npos && slash > 0)
            _anchor = _file.substr(0, slash);
        return true;
    }
    return fail(reason, _lastError);
}

std::string Settings::lastError() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _lastError;
}

std::vector<std::string> Settings::languages() const {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<std::string> ids;
    const PropertyListValue* value = findLocked(kLanguagesKey);
    for (const PropertyListValue& item : value->array())
        if (item.kind() == PropertyListValue::Kind::String)
            ids.push_back(item.string());
    return ids;
}

std::vector<std::string> Settings::languagesFromEnvironment() {
    std::vector<std::string> names;
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string rest = list;
        size_t start = 0;
        while (start <= rest.size()) {
            const size_t colon = rest.find(':', start);
            names.push_back(
                rest.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* locale = std::getenv(variable);
        if (locale && *locale) {
            names.push_back(locale);
            break;
        }
    }
    std::vector<std::string> ids;
    for (const std::string& name : names) {
        const std::string id = languageId(name);
        bool seen = id.empty();
        for (const std::string& known : ids)
            seen = seen || known == id;
        if (!seen)
            ids.push_back(id);
    }
    if (ids.empty())
        ids.push_back("en");
    return ids;
}

} // namespace host
