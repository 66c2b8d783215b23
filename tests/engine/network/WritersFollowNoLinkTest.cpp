// The network layer's writers of files named by scripts and servers (the cookie file, a
// download's temporary file) open what the file gate checked: a link planted at the name
// they write is never followed out of the data folders.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/director/DirectorTestSupport.h"
#include "io/FileUtils.h"
#include "network/CookieFile.h"
#include "network/DownloaderCURLImpl.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string textOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(WritersFollowNoLink, PlantedLinksLeaveTheOutsideAlone) {
    ScopedDataRoot root;
    gx::FileUtils::destroyInstance();
    const std::string documents = gx::FileUtils::getInstance()->getWritablePath();
    testsupport::TempFolder outside("gx-writers-outside");
    const std::string victim = outside / "victim";

    struct Case {
        const char* what;
        // The name the writer used to open, where the link is planted; to the outside
        // folder itself when that name is a folder, else to the file in it.
        std::string planted;
        bool plantedFolder;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"the cookie file's temporary file", documents + "cookies.txt.tmp", false,
         [&] {
             gx::network::CookieFile cookies(documents + "cookies.txt");
             gx::network::CookieRecord record;
             record.domain = "example.com";
             record.path = "/";
             record.name = "session";
             record.value = "v";
             record.expires = "0";
             cookies.addOrUpdateCookie(record);
             cookies.writeCookieFile();
         }},
        {"a download's temporary file", documents + "file.bin.tmp", false,
         [&] {
             gx::network::DownloadTaskCURL task;
             task.init(documents + "file.bin", ".tmp");
             if (task._fp != nullptr)
                 std::fputs("downloaded", task._fp);
             task.closeFile();
         }},
        {"a download's folder", documents + "into", true,
         [&] {
             gx::network::DownloadTaskCURL task;
             task.init(documents + "into/file.bin", ".tmp");
             if (task._fp != nullptr)
                 std::fputs("downloaded", task._fp);
             task.closeFile();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        { std::ofstream(victim) << "kept"; }
        fs::create_symlink(c.plantedFolder ? outside.path() : victim, c.planted);
        ::testing::internal::CaptureStdout();
        c.write();
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(textOf(victim), "kept");
        for (const auto& entry : fs::directory_iterator(outside.path()))
            EXPECT_EQ(entry.path().filename(), "victim");
        fs::remove(c.planted);
    }
    gx::FileUtils::destroyInstance();
}

} // namespace
