/*
 * Logs each missing file once per kind and name across all threads. The set of noted names and the
 * place provider are shared, while the asker and the quiet count belong to each thread, so a scope
 * affects only the thread that opened it.
 */
#include "io/MissingFile.h"

#include <atomic>
#include <mutex>
#include <unordered_set>

#include "base/Log.h"
#include "io/FileUtils.h"

namespace gx {

namespace {

std::mutex s_notedMutex;
std::unordered_set<std::string> s_noted;
std::atomic<MissingFile::PlaceProvider> s_placeProvider{nullptr};
// Only the pointer is kept, so the text must outlive its scope.
thread_local const char* t_asker = nullptr;
thread_local int t_quiet = 0;

} // namespace

void MissingFile::note(const std::string& name, const char* what, const char* asker) {
    // Returning before the insert lets a later, unquieted request still log the name.
    if (t_quiet > 0)
        return;
    {
        std::lock_guard<std::mutex> lock(s_notedMutex);
        // The zero byte keeps "tile" + "map" apart from "til" + "emap".
        if (!s_noted.insert(std::string(what) + '\0' + name).second)
            return;
    }
    const PlaceProvider provider = s_placeProvider.load();
    const std::string place = provider != nullptr ? provider() : std::string();
    log("missing %s \"%s\", asked for by %s%s%s%s", what, name.c_str(), t_asker != nullptr ? t_asker : asker,
        place.empty() ? "" : " (", place.c_str(), place.empty() ? "" : ")");
}

bool MissingFile::noteIfAbsent(const std::string& name, const char* what, const char* asker) {
    if (!name.empty() && !FileUtils::getInstance()->fullPathForFilename(name).empty())
        return false;
    note(name, what, asker);
    return true;
}

MissingFile::AskedBy::AskedBy(const char* asker) : _outer(t_asker) {
    // Inner scopes change nothing, and the outermost one restores null.
    if (t_asker == nullptr)
        t_asker = asker;
}

MissingFile::AskedBy::~AskedBy() {
    t_asker = _outer;
}

MissingFile::Quiet::Quiet() {
    ++t_quiet;
}

MissingFile::Quiet::~Quiet() {
    --t_quiet;
}

void MissingFile::setPlaceProvider(PlaceProvider provider) {
    s_placeProvider.store(provider);
}

void MissingFile::forgetNoted() {
    std::lock_guard<std::mutex> lock(s_notedMutex);
    s_noted.clear();
}

} // namespace gx
