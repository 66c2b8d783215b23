#pragma once

#include <string>

#include "base/Data.h"

namespace gx {

// The persistent store of small settings, on the platform's user defaults. Values still
// in the legacy "UserDefault.xml" (Caches folder) are taken over key by key: the first
// read or write of a key moves its legacy value into the platform store and removes it
// from the file, which is deleted once empty.
class UserDefault {
public:
    bool getBoolForKey(const char* key);
    virtual bool getBoolForKey(const char* key, bool defaultValue);
    int getIntegerForKey(const char* key);
    virtual int getIntegerForKey(const char* key, int defaultValue);
    float getFloatForKey(const char* key);
    virtual float getFloatForKey(const char* key, float defaultValue);
    double getDoubleForKey(const char* key);
    virtual double getDoubleForKey(const char* key, double defaultValue);
    std::string getStringForKey(const char* key);
    virtual std::string getStringForKey(const char* key, const std::string& defaultValue);
    virtual Data getDataForKey(const char* key, const Data& defaultValue);

    // Setters do not write the store's file; flush() does (and the platform, on its own).
    virtual void setBoolForKey(const char* key, bool value);
    virtual void setIntegerForKey(const char* key, int value);
    virtual void setFloatForKey(const char* key, float value);
    virtual void setDoubleForKey(const char* key, double value);
    virtual void setStringForKey(const char* key, const std::string& value);
    virtual void setDataForKey(const char* key, const Data& value);
    virtual void flush();
    // Removes the key from the platform store and from the legacy file, then flushes.
    virtual void deleteValueForKey(const char* key);

    virtual ~UserDefault();

    // The first call computes the legacy file path, once per process.
    static UserDefault* getInstance();
    // At every Director reset; the next getInstance makes a new object. A script value of
    // the old one answers an error. Flushes the store and reopens it at the data root in
    // force.
    static void destroyInstance();
    static bool isXMLFileExist();
    static const std::string& getXMLFilePath();

protected:
    UserDefault() = default;
};

} // namespace gx
