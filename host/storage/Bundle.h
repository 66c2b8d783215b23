#pragma once

#include <string>

#include "host/storage/PropertyListValue.h"

namespace host {

// The application bundle: a read-only folder of shipped resources with its Info.plist.
class Bundle {
public:
    // Loads <folder>/Info.plist. Without one the bundle answers with built-in defaults
    // (identifier "com.vostel.client", versions "1.0"); a broken one does the same and
    // keeps the reason in infoError().
    explicit Bundle(std::string folder);

    // The application's bundle, made on first use from mainPath().
    static Bundle& main();
    // The main bundle's folder: VOSTEL_BUNDLE_DIR, else the folder set with setMainPath,
    // else "bundle" beside the executable. Always absolute.
    static std::string mainPath();
    // What the run chose (for instance from its command line); false once main() exists.
    static bool setMainPath(const std::string& folder);

    const std::string& path() const { return _path; }
    const PropertyListValue& infoDictionary() const { return _info; }
    const PropertyListValue* objectForInfoKey(const std::string& key) const { return _info.find(key); }
    const std::string& infoError() const { return _infoError; }

    // "CFBundleIdentifier" ("com.vostel.client" when it is missing too).
    std::string identifier() const;
    // "CFBundleName", "CFBundleShortVersionString", "CFBundleVersion", "ChannelId": the text
    // (a number as its decimal text), or empty when the key is missing.
    std::string name() const;
    std::string shortVersion() const;
    std::string version() const;
    std::string channelId() const;
    // "UIFileSharingEnabled" as a boolean (false when missing).
    bool fileSharingEnabled() const;
    // Text or number under any key as text (PropertyListValue::toText), or empty.
    std::string infoString(const std::string& key) const;

    // Full path of the resource `name` in the bundle's `directory` (relative, may be empty),
    // or empty when there is none. Files and folders both count.
    std::string pathForResource(const std::string& name, const std::string& directory = "") const;

private:
    std::string _path;
    PropertyListValue _info;
    std::string _infoError;
};

} // namespace host
