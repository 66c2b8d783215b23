/*
 * Checks that FileUtils returns file contents exactly, whether plain, scrambled or inside a zip,
 * and that failed reads and writes are reported cleanly. The scrambling tests write bytes made by
 * FileScrambler and read them back by name through the search paths; data that fails a check must
 * come back untouched. The write tests look at the target and its folder afterwards, so leftovers
 * count as failures. The zip tests build their archives with minizip in the temporary folder.
 */
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>

#include <minizip/zip.h>

#include "base/FileScrambler.h"
#include "engine/base/FileUtilsTestSupport.h"

using gx::Data;
using gx::FileScrambler;
using gx::FileUtils;
using gxtest::readFile;
using gxtest::writeFile;

namespace {

// Builds the result from a byte range, so zero bytes inside the scrambled data survive.
std::string scrambled(const std::string& content, uint8_t key, uint8_t mode) {
    auto bytes = FileScrambler::scramble(reinterpret_cast<const unsigned char*>(content.data()),
                                         content.size(), key, mode);
    return std::string(bytes.begin(), bytes.end());
}

class FileUtilsReadWriteTest : public gxtest::FileUtilsTest {};

TEST_F(FileUtilsReadWriteTest, FileMadeByTheToolReadsBackUnscrambled) {
    const std::string raw = readFile(gxtest::bundleDir() + "res/scrambled.txt");
    const std::string plain = "This text was scrambled by tools/scramble.\n";
    // Scrambling adds six bytes. Checking the raw size first proves that the fixture really is
    // scrambled, so the reads below cannot pass on a plain file.
    ASSERT_EQ(raw.size(), plain.size() + 6);
    EXPECT_EQ(fu_->getStringFromFile("res/scrambled.txt"), plain);
    Data data = fu_->getDataFromFile("res/scrambled.txt");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getBytes()), data.getSize()), plain);
}

TEST_F(FileUtilsReadWriteTest, ScrambledRoundTripsAndRefusals) {
    fu_->addSearchPath(temp_, true);
    // Four modes, three keys and three contents give 36 round trips, among them a single byte, a
    // text with an embedded zero and a long run of one value.
    for (int mode : {0x00, 0x1B, 0xE4, 0xFF}) {
        for (int key : {0x00, 0x5C, 0xFF}) {
            for (const std::string& content :
                 {std::string("x"), std::string("\0\1\2\3", 4), std::string(1000, '\xAB')}) {
                writeFile(temp_ + "s.bin", scrambled(content, uint8_t(key), uint8_t(mode)));
                // The same name is rewritten on each pass, so nothing remembered from the previous
                // one may be used.
                fu_->purgeCachedEntries();
                EXPECT_EQ(fu_->getStringFromFile("s.bin"), content) << key << " " << mode;
            }
        }
    }

    // Six bytes or fewer are never unscrambled, even when the checks would pass.
    const std::string six = scrambled("", 0x42, 0x17);
    ASSERT_EQ(six.size(), 6u);
    writeFile(temp_ + "six.bin", six);
    EXPECT_EQ(fu_->getStringFromFile("six.bin"), six);

    // The check byte and lead byte pass but the sum does not: delivered as read.
    std::string broken = scrambled("checksum", 0x33, 0x99);
    broken[3] = static_cast<char>(broken[3] + 1);
    writeFile(temp_ + "broken.bin", broken);
    EXPECT_EQ(fu_->getStringFromFile("broken.bin"), broken);

    // A wrong check byte, or a wrong lead byte.
    std::string badCheck = scrambled("check", 1, 2);
    // The check byte is third from the end: "check" becomes 11 bytes, so index 8 is changed.
    // Flipping one bit guarantees a different value.
    badCheck[badCheck.size() - 3] ^= 0x01;
    writeFile(temp_ + "badcheck.bin", badCheck);
    EXPECT_EQ(fu_->getStringFromFile("badcheck.bin"), badCheck);
    std::string badLead = scrambled("lead", 1, 2);
    badLead[0] ^= 0x80;
    writeFile(temp_ + "badlead.bin", badLead);
    EXPECT_EQ(fu_->getStringFromFile("badlead.bin"), badLead);
}

TEST_F(FileUtilsReadWriteTest, ReadStatusesAndEmptyFiles) {
    fu_->addSearchPath(temp_, true);
    writeFile(temp_ + "empty.txt", "");
    // The old text shows that a successful read of an empty file clears the target instead of
    // leaving it as it was.
    std::string out = "old";
    gx::ResizableBufferAdapter<std::string> adapter(&out);
    EXPECT_EQ(fu_->getContents("empty.txt", &adapter), FileUtils::ReadStatus::Success);
    EXPECT_EQ(out, "");
    EXPECT_EQ(fu_->getContents("", &adapter), FileUtils::ReadStatus::NoFile);
    EXPECT_EQ(fu_->getContents("missing.txt", &adapter), FileUtils::ReadStatus::NoFile);
    // An absolute path skips the search and is passed on without a check that it exists, so the
    // failure shows up on opening and not as NoFile.
    EXPECT_EQ(fu_->getContents(temp_ + "missing.txt", &adapter), FileUtils::ReadStatus::OpenError);
    // A folder opens but cannot be read.
    EXPECT_EQ(fu_->getContents(temp_, &adapter), FileUtils::ReadStatus::ReadError);

    // A value other than zero proves that a failed read resets the size.
    ssize_t size = 99;
    EXPECT_EQ(fu_->getFileData("missing.txt", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    unsigned char* bytes = fu_->getFileData("res/a.txt", "r", &size);
    ASSERT_NE(bytes, nullptr);
    // The length comes from size and not from a terminator. The caller owns the buffer and frees
    // it.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "bundle a");
    std::free(bytes);
    EXPECT_TRUE(fu_->getDataFromFile("missing.txt").isNull());
}

TEST_F(FileUtilsReadWriteTest, WritesReplaceAndTruncate) {
    const std::string path = temp_ + "out.txt";
    EXPECT_TRUE(fu_->writeStringToFile(std::string("a\0b", 3), path));
    EXPECT_EQ(readFile(path), std::string("a\0b", 3));
    // Writing an empty text must cut the existing three bytes, not leave them in place.
    EXPECT_TRUE(fu_->writeStringToFile("", path));
    EXPECT_EQ(readFile(path), "");
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>("bytes"), 5);
    EXPECT_TRUE(fu_->writeDataToFile(data, path));
    EXPECT_EQ(readFile(path), "bytes");
    EXPECT_FALSE(fu_->writeStringToFile("x", temp_ + "no/such/folder/out.txt"));
    EXPECT_FALSE(fu_->writeStringToFile("x", ""));
    // Nothing but the target is left in the folder.
    EXPECT_EQ(fu_->listFiles(temp_).size(), 3u); // ".", ".." and out.txt
}

TEST_F(FileUtilsReadWriteTest, FailedWriteLeavesTheOldFileIntact) {
    const std::string path = temp_ + "keep.txt";
    ASSERT_TRUE(fu_->writeStringToFile("old contents", path));

    // A file-size limit makes the write stop short, as a full disk would.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error that the code under test can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again afterwards. 16 bytes is far below
    // the 4096 written.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = fu_->writeStringToFile(std::string(4096, 'n'), path);
    // The limit holds for the whole process, so it is restored before any check that could leave
    // the test early.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(path), "old contents");
    EXPECT_EQ(fu_->listFiles(temp_).size(), 3u); // no temporary file left behind
}

class FileUtilsZipTest : public gxtest::FileUtilsTest {
protected:
    // A stored (uncompressed) entry, so its bytes can be found and damaged in the file.
    void makeZip(const std::string& path, int method) {
        zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(zip, nullptr);
        for (const auto& entry : {std::make_pair("Data/Entry.txt", kContent), std::make_pair("empty", "")}) {
            zip_fileinfo info;
            // Zeroed so that the date and attribute fields of the entry do not hold stray stack
            // values.
            std::memset(&info, 0, sizeof(info));
            ASSERT_EQ(zipOpenNewFileInZip(zip, entry.first, &info, nullptr, 0, nullptr, 0, nullptr, method,
                                          Z_DEFAULT_COMPRESSION),
                      ZIP_OK);
            ASSERT_EQ(zipWriteInFileInZip(zip, entry.second, unsigned(std::strlen(entry.second))), ZIP_OK);
            ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
        }
        ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
    }

    static constexpr const char* kContent = "zip entry contents, long enough to compress compress compress";
};

TEST_F(FileUtilsZipTest, ReadsEntriesByExactName) {
    const std::string path = temp_ + "a.zip";
    makeZip(path, Z_DEFLATED);
    ssize_t size = -1;
    unsigned char* bytes = fu_->getFileDataFromZip(path, "Data/Entry.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), kContent);
    std::free(bytes);

    bytes = fu_->getFileDataFromZip(path, "empty", &size);
    // An empty entry gives a non-null buffer with size 0; a missing entry also has size 0, so only
    // the pointer tells them apart.
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 0);
    std::free(bytes);

    size = -1;
    // Names are compared with case, so the lower-case spelling is a miss.
    EXPECT_EQ(fu_->getFileDataFromZip(path, "data/entry.txt", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(fu_->getFileDataFromZip(path, "missing", &size), nullptr);
    EXPECT_EQ(fu_->getFileDataFromZip(temp_ + "none.zip", "empty", &size), nullptr);
    EXPECT_EQ(fu_->getFileDataFromZip("", "empty", &size), nullptr);
}

TEST_F(FileUtilsZipTest, DamagedEntryIsAFailure) {
    // In a stored entry the changed byte can still be read, so only the checksum reveals it. In a
    // deflated entry the damage hits the compressed stream.
    for (int method : {0, Z_DEFLATED}) {
        const std::string path = temp_ + "damaged.zip";
        makeZip(path, method);
        std::string zip = readFile(path);
        // Damage a byte inside the first entry's data (just after its local header).
        const size_t dataStart = 30 + std::strlen("Data/Entry.txt");
        zip[dataStart + 5] = static_cast<char>(zip[dataStart + 5] ^ 0x20);
        writeFile(path, zip);
        ssize_t size = -1;
        EXPECT_EQ(fu_->getFileDataFromZip(path, "Data/Entry.txt", &size), nullptr) << method;
        EXPECT_EQ(size, 0);
    }
}

} // namespace
