/*
 * Loads a resource folder's Info.plist, answers questions about its keys and finds files in the
 * folder. The constructor ends with a dictionary in _info, read or built in, so the getters need
 * no check for a failed load. The main bundle is made once, on first use; its path can be chosen
 * only before that, and one mutex guards both the path and the bundle.
 */
#include "host/storage/Bundle.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <sys/stat.h>

#include "host/storage/Paths.h"
#include "host/storage/PropertyList.h"

namespace host {

namespace {

const char* const kDefaultIdentifier = "com.vostel.client";

// These three are function-local statics, so they exist on first use, even when called while other
// globals are still being initialised.
std::mutex& mainMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& configuredMainPath() {
    static std::string path;
    return path;
}

std::unique_ptr<Bundle>& mainBundle() {
    static std::unique_ptr<Bundle> bundle;
    return bundle;
}

// Keys left out here, such as "ChannelId", read as empty text or false.
PropertyListValue defaultInfo() {
    PropertyListValue::Dictionary info;
    info["CFBundleIdentifier"] = kDefaultIdentifier;
    info["CFBundleName"] = "vostel";
    info["CFBundleShortVersionString"] = "1.0";
    info["CFBundleVersion"] = "1.0";
    return PropertyListValue(std::move(info));
}

// Called with the main mutex held.
std::string resolveMainPath() {
    const char* configured = std::getenv("VOSTEL_BUNDLE_DIR");
    // A variable that is set but empty counts as not set.
    if (configured && *configured)
        return configured;
    if (!configuredMainPath().empty())
        return configuredMainPath();
    return Paths::executableDirectory() + "/bundle";
}

} // namespace

Bundle::Bundle(std::string folder) : _path(Paths::absolute(folder)) {
    const std::string file = _path + "/Info.plist";
    struct stat info;
    // A file that cannot be found is a normal case: defaults apply and infoError() stays empty,
    // unlike the two failures below.
    if (::stat(file.c_str(), &info) != 0) {
        _info = defaultInfo();
        return;
    }
    PropertyListValue read;
    if (!PropertyList::readFile(file, read, &_infoError)) {
        _info = defaultInfo();
        return;
    }
    if (read.kind() != PropertyListValue::Kind::Dictionary) {
        _infoError =
            file + ": the top level is a " + PropertyListValue::kindName(read.kind()) + ", not a dictionary";
        _info = defaultInfo();
        return;
    }
    _info = std::move(read);
}

// The lock is held while the bundle loads, so two threads cannot make two. The mutex is not
// recursive: nothing the constructor runs may call main, mainPath or setMainPath. The bundle is
// not replaced later, so the reference stays good.
Bundle& Bundle::main() {
    std::lock_guard<std::mutex> lock(mainMutex());
    auto& bundle = mainBundle();
    if (!bundle)
        bundle.reset(new Bundle(resolveMainPath()));
    return *bundle;
}

// Asking for the path does not make the bundle, so setMainPath still works afterwards.
std::string Bundle::mainPath() {
    std::lock_guard<std::mutex> lock(mainMutex());
    return mainBundle() ? mainBundle()->path() : Paths::absolute(resolveMainPath());
}

bool Bundle::setMainPath(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mainMutex());
    if (mainBundle())
        return false;
    // Kept as given and made absolute later; an empty folder brings back the default beside the
    // executable. The environment variable still wins over it.
    configuredMainPath() = folder;
    return true;
}

std::string Bundle::infoString(const std::string& key) const {
    const PropertyListValue* value = _info.find(key);
    return value ? value->toText() : std::string();
}

std::string Bundle::identifier() const {
    const std::string id = infoString("CFBundleIdentifier");
    return id.empty() ? kDefaultIdentifier : id;
}

std::string Bundle::name() const {
    return infoString("CFBundleName");
}
std::string Bundle::shortVersion() const {
    return infoString("CFBundleShortVersionString");
}
std::string Bundle::version() const {
    return infoString("CFBundleVersion");
}
std::string Bundle::channelId() const {
    return infoString("ChannelId");
}

bool Bundle::fileSharingEnabled() const {
    const PropertyListValue* value = _info.find("UIFileSharingEnabled");
    return value && value->toBool();
}

std::string Bundle::pathForResource(const std::string& name, const std::string& directory) const {
    if (name.empty())
        return "";
    std::string full = _path + "/";
    if (!directory.empty()) {
        full += directory;
        // "img" and "img/" both lead to "img/a.png" for the name "a.png".
        if (full.back() != '/')
            full += '/';
    }
    full += name;
    struct stat info;
    return ::stat(full.c_str(), &info) == 0 ? full : "";
}

} // namespace host
