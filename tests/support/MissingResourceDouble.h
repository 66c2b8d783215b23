#pragma once

// The game's missing-resource road without the scripts: a game file list of the given
// names, the download requests recorded, and a deliver step that puts a file where the
// list stores it and announces it with finishMissingRes.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/ZipTestSupport.h"
#include "io/FileUtils.h"
#include "io/ResourceManager.h"

namespace testsupport {

class MissingResourceDouble {
public:
    // folder is on the search path; the list is written into it.
    void install(const std::string& folder, const std::vector<std::string>& listed) {
        _folder = folder;
        std::string lines;
        for (const std::string& name : listed)
            lines += name + ",0,0\n";
        ziptest::writeFile(folder + "/missing-list.in", lines);
        ASSERT_TRUE(
            ziptest::runTool("reslist", {"gamefiles", folder + "/missing-list.in", folder + "/game.list"}));
        gx::ResourceManager* resources = gx::ResourceManager::getInstance();
        resources->updateGameFileList(folder + "/game.list");
        resources->addDownloadResEventHandler(
            [this](const std::string& name) { _requested.push_back(name); });
    }

    // No game file list: the list state is process-wide, so tests start and end with this.
    static void reset(const std::string& folder) {
        ziptest::writeFile(folder + "/missing-empty.in", "");
        ASSERT_TRUE(
            ziptest::runTool("reslist", {"gamefiles", folder + "/missing-empty.in", folder + "/empty.list"}));
        gx::ResourceManager::getInstance()->updateGameFileList(folder + "/empty.list");
        gx::ResourceManager::getInstance()->updateGameFileList("");
        gx::ResourceManager::destroyInstance();
    }

    // Copies fixture to the listed name's stored place, then announces the name.
    void deliver(const std::string& name, const std::string& fixture) {
        const std::string stored = gx::FileUtils::getInstance()->getNewFilename(name);
        const std::filesystem::path target = std::filesystem::path(_folder) / stored;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(fixture, target, std::filesystem::copy_options::overwrite_existing);
        gx::FileUtils::getInstance()->purgeCachedEntries();
        gx::ResourceManager::getInstance()->finishMissingRes(name);
    }

    const std::vector<std::string>& requested() const { return _requested; }

private:
    std::string _folder;
    std::vector<std::string> _requested;
};

} // namespace testsupport
