#include "io/UserDefault.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include <tinyxml2.h>

#include "base/Base64.h"
#include "base/Log.h"
#include "base/ScriptEngineHolder.h"
#include "base/ScriptRefusal.h"
#include "base/Utils.h"
#include "host/storage/Paths.h"
#include "host/storage/Settings.h"
#include "io/FileUtils.h"

namespace gx {

namespace {

UserDefault* s_userDefault = nullptr;
std::string s_filePath; // the legacy file, computed once per process
bool s_filePathComputed = false;

host::Settings& store() {
    return host::Settings::standard();
}

// Stores one value; a value the store refuses (text that is not UTF-8 or holds control
// characters) is said in the log, and a script's call hears of it as an error.
void storeValue(const char* call, const char* key, const host::PropertyListValue& value) {
    std::string reason;
    if (store().set(key, value, &reason))
        return;
    std::string shown;
    for (const char c : reason) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", byte);
            shown += escaped;
        }
    }
    log("UserDefault::%s: not stored: %s", call, shown.c_str());
    ScriptRefusal::note("not stored: " + shown);
}

// One key's element in the legacy file, with the document that holds it.
struct LegacyEntry {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* element = nullptr;
};

bool findLegacy(const char* key, LegacyEntry& entry) {
    if (!key || !UserDefault::isXMLFileExist())
        return false;
    FileUtils* files = FileUtils::getInstance();
    const std::string text = files->getStringFromFile(s_filePath);
    if (text.empty()) {
        logToSystem("can not read xml file");
        return false;
    }
    entry.document.Parse(text.data(), text.size());
    tinyxml2::XMLElement* root = entry.document.RootElement();
    if (!root) {
        logToSystem("read root node error");
        return false;
    }
    tinyxml2::XMLElement* node = root->FirstChildElement();
    if (!node) {
        files->removeFile(s_filePath); // every key has been taken over
        return false;
    }
    for (; node; node = node->NextSiblingElement()) {
        if (std::strcmp(node->Value(), key) == 0) {
            entry.element = node;
            return true;
        }
    }
    return false;
}

void removeLegacy(LegacyEntry& entry) {
    entry.element->Parent()->DeleteChild(entry.element);
    entry.element = nullptr;
    tinyxml2::XMLPrinter printer;
    entry.document.Print(&printer);
    // Written through a temporary file, so a failed write never truncates the
    // keys left.
    FileUtils::getInstance()->writeStringToFile(std::string(printer.CStr(), size_t(printer.CStrSize() - 1)),
                                                s_filePath);
}

void dropLegacy(const char* key) {
    LegacyEntry entry;
    if (findLegacy(key, entry))
        removeLegacy(entry);
}

// Takes the key's legacy value over: `take` reads the text and stores its value
// in the platform store, answering false when it could not (the element then
// stays in the file). An element without text is dropped.
void migrate(const char* key, const std::function<bool(const char*)>& take) {
    LegacyEntry entry;
    if (!findLegacy(key, entry))
        return;
    const char* text = entry.element->GetText();
    if (text) {
        if (!take(text))
            return;
        store().flush();
    }
    removeLegacy(entry);
}

} // namespace

UserDefault::~UserDefault() = default;

UserDefault* UserDefault::getInstance() {
    if (!s_userDefault) {
        if (!s_filePathComputed) {
            std::string caches = host::Paths::cachesDirectory();
            if (caches.empty())
                caches = host::Paths::dataRoot() + "/Caches";
            s_filePath = caches + "/UserDefault.xml";
            s_filePathComputed = true;
        }
        s_userDefault = new (std::nothrow) UserDefault();
    }
    return s_userDefault;
}

void UserDefault::destroyInstance() {
    if (s_userDefault != nullptr) {
        // A script that kept the object gets an error from it from now on, not freed memory.
        ScriptEngineHolder::removeScriptValue(s_userDefault, "gx.UserDefault");
        delete s_userDefault;
        s_userDefault = nullptr;
    }
    // The store goes with its data root: written now, while the root is there, and read
    // again from the root in force when that changed.
    store().reopen(host::Paths::settingsFile());
}

bool UserDefault::isXMLFileExist() {
    return FileUtils::getInstance()->isFileExist(s_filePath);
}

const std::string& UserDefault::getXMLFilePath() {
    return s_filePath;
}

bool UserDefault::getBoolForKey(const char* key) {
    return getBoolForKey(key, false);
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    bool value = false;
    bool taken = false;
    migrate(key, [&](const char* text) {
        value = std::strcmp(text, "true") == 0;
        taken = true;
        return store().setBool(key, value);
    });
    if (taken)
        return value;
    return key ? store().getBool(key, defaultValue) : defaultValue;
}

int UserDefault::getIntegerForKey(const char* key) {
    return getIntegerForKey(key, 0);
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    int value = 0;
    bool taken = false;
    migrate(key, [&](const char* text) {
        const long number = std::strtol(text, nullptr, 10); // clamps, where atoi would overflow
        value = int(number < INT_MIN ? INT_MIN : number > INT_MAX ? INT_MAX : number);
        taken = true;
        return store().setInteger(key, value);
    });
    if (taken)
        return value;
    return key ? int(store().getInteger(key, defaultValue)) : defaultValue;
}

float UserDefault::getFloatForKey(const char* key) {
    return getFloatForKey(key, 0.0f);
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    float value = 0.0f;
    bool taken = false;
    migrate(key, [&](const char* text) {
        // Every digit the old file kept: the engine's short atof would drop some.
        value = std::strtof(text, nullptr);
        taken = true;
        return store().setFloat(key, value);
    });
    if (taken)
        return value;
    return key ? store().getFloat(key, defaultValue) : defaultValue;
}

double UserDefault::getDoubleForKey(const char* key) {
    return getDoubleForKey(key, 0.0);
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    double value = 0.0;
    bool taken = false;
    migrate(key, [&](const char* text) {
        value = std::strtod(text, nullptr);
        taken = true;
        return store().setDouble(key, value);
    });
    if (taken)
        return value;
    return key ? store().getDouble(key, defaultValue) : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key) {
    return getStringForKey(key, std::string());
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    std::string value;
    bool read = false;
    migrate(key, [&](const char* text) {
        value = text;
        read = true;
        // A text the store refuses stays in the legacy file rather than being lost.
        return store().setString(key, value);
    });
    if (read)
        return value;
    return key ? store().getString(key, defaultValue) : defaultValue;
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue) {
    Data value;
    bool taken = false;
    migrate(key, [&](const char* text) {
        unsigned char* bytes = nullptr;
        const int size = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text),
                                           (unsigned int)std::strlen(text), &bytes);
        if (!bytes)
            return false; // not base64: the element stays and the store answers
        taken = true;
        const bool stored = store().setData(key, host::PropertyListValue::Bytes(bytes, bytes + size));
        value.fastSet(bytes, size);
        return stored;
    });
    if (taken)
        return value;
    host::PropertyListValue stored;
    if (key && store().get(key, stored) && stored.kind() == host::PropertyListValue::Kind::Data) {
        Data copy;
        copy.copy(stored.data().data(), ssize_t(stored.data().size()));
        return copy;
    }
    return defaultValue;
}

void UserDefault::setBoolForKey(const char* key, bool value) {
    if (!key)
        return;
    dropLegacy(key);
    storeValue("setBoolForKey", key, host::PropertyListValue(value));
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    if (!key)
        return;
    dropLegacy(key);
    storeValue("setIntegerForKey", key, host::PropertyListValue(int64_t(value)));
}

void UserDefault::setFloatForKey(const char* key, float value) {
    if (!key)
        return;
    dropLegacy(key);
    storeValue("setFloatForKey", key, host::PropertyListValue(value));
}

void UserDefault::setDoubleForKey(const char* key, double value) {
    if (!key)
        return;
    dropLegacy(key);
    storeValue("setDoubleForKey", key, host::PropertyListValue(value));
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    if (!key)
        return;
    dropLegacy(key);
    storeValue("setStringForKey", key, host::PropertyListValue(value));
}

void UserDefault::setDataForKey(const char* key, const Data& value) {
    if (!key)
        return;
    dropLegacy(key);
    const unsigned char* bytes = value.getBytes();
    storeValue("setDataForKey", key,
               host::PropertyListValue(bytes ? host::PropertyListValue::Bytes(bytes, bytes + value.getSize())
                                             : host::PropertyListValue::Bytes()));
}

void UserDefault::flush() {
    store().flush();
}

void UserDefault::deleteValueForKey(const char* key) {
    if (!key)
        return;
    // Out of the legacy file too, or the next read would bring the deleted value
    // back.
    dropLegacy(key);
    store().remove(key);
    store().flush();
}

} // namespace gx
