/*
 * Checks how FileUtils reads and writes whole files, unscrambles scrambled ones on the way and
 * takes single entries out of zip archives. Test files are written directly or with FileScrambler
 * and minizip, then read back through FileUtils and compared byte for byte. Damaged input is
 * covered too: a scrambled file that fails its checks comes back as it is, while a damaged zip
 * entry gives no data. Writes are tested up to a forced failure halfway, which must leave the old
 * file in place.
 */
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>

#include <minizip/zip.h>

#include "engine/io/FileUtilsTestSupport.h"
#include "io/FileScrambler.h"

using gx::Data;
using gx::FileScrambler;
using gx::FileUtils;
using gxtest::readFile;
using gxtest::writeFile;

namespace {

// Scrambles in memory and returns a string, so tests can damage chosen bytes before writing the
// file.
std::string scrambled(const std::string& content, uint8_t key, uint8_t mode) {
    auto bytes = FileScrambler::scramble(reinterpret_cast<const unsigned char*>(content.data()),
                                         content.size(), key, mode);
    return std::string(bytes.begin(), bytes.end());
}

class FileUtilsReadWriteTest : public gxtest::FileUtilsTest {};

TEST_F(FileUtilsReadWriteTest, FileMadeByTheToolReadsBackUnscrambled) {
    const std::string raw = readFile(gxtest::bundleDir() + "res/scrambled.txt");
    const std::string plain = "This text was scrambled by tools/scramble.\n";
    // Scrambling adds six bytes. Checking the raw size first shows that the file on disk is not
    // simply the plain text.
    ASSERT_EQ(raw.size(), plain.size() + 6);
    EXPECT_EQ(_fu->getStringFromFile("res/scrambled.txt"), plain);
    Data data = _fu->getDataFromFile("res/scrambled.txt");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getBytes()), data.getSize()), plain);
}

TEST_F(FileUtilsReadWriteTest, ScrambledRoundTripsAndRefusals) {
    _fu->addSearchPath(_temp, true);
    // Four modes, three keys and three contents give 36 round trips. The one-byte content makes a
    // file of seven bytes, the shortest that is unscrambled.
    for (int mode : {0x00, 0x1B, 0xE4, 0xFF}) {
        for (int key : {0x00, 0x5C, 0xFF}) {
            for (const std::string& content :
                 {std::string("x"), std::string("\0\1\2\3", 4), std::string(1000, '\xAB')}) {
                writeFile(_temp + "s.bin", scrambled(content, uint8_t(key), uint8_t(mode)));
                // The same file name is rewritten each round, so cached entries are dropped before
                // the next read.
                _fu->purgeCachedEntries();
                EXPECT_EQ(_fu->getStringFromFile("s.bin"), content) << key << " " << mode;
            }
        }
    }

    // Six bytes or fewer are never unscrambled, even when the checks would pass.
    const std::string six = scrambled("", 0x42, 0x17);
    ASSERT_EQ(six.size(), 6u);
    writeFile(_temp + "six.bin", six);
    EXPECT_EQ(_fu->getStringFromFile("six.bin"), six);

    // The check byte and lead byte pass but the sum does not: delivered as read.
    std::string broken = scrambled("checksum", 0x33, 0x99);
    broken[3] = static_cast<char>(broken[3] + 1);
    writeFile(_temp + "broken.bin", broken);
    EXPECT_EQ(_fu->getStringFromFile("broken.bin"), broken);

    // A wrong check byte, or a wrong lead byte.
    std::string badCheck = scrambled("check", 1, 2);
    // The check byte is third from the end; flipping one bit is enough to make the file count as
    // plain.
    badCheck[badCheck.size() - 3] ^= 0x01;
    writeFile(_temp + "badcheck.bin", badCheck);
    EXPECT_EQ(_fu->getStringFromFile("badcheck.bin"), badCheck);
    std::string badLead = scrambled("lead", 1, 2);
    // The lead byte is the first of the file.
    badLead[0] ^= 0x80;
    writeFile(_temp + "badlead.bin", badLead);
    EXPECT_EQ(_fu->getStringFromFile("badlead.bin"), badLead);
}

TEST_F(FileUtilsReadWriteTest, ReadStatusesAndEmptyFiles) {
    _fu->addSearchPath(_temp, true);
    writeFile(_temp + "empty.txt", "");
    // Starts with old text, so a successful read of an empty file has to clear it.
    std::string out = "old";
    gx::ResizableBufferAdapter<std::string> adapter(&out);
    EXPECT_EQ(_fu->getContents("empty.txt", &adapter), FileUtils::ReadStatus::Success);
    EXPECT_EQ(out, "");
    EXPECT_EQ(_fu->getContents("", &adapter), FileUtils::ReadStatus::NoFile);
    EXPECT_EQ(_fu->getContents("missing.txt", &adapter), FileUtils::ReadStatus::NoFile);
    // An absolute path skips the search, so a missing file shows up when it is opened. The
    // relative name above already fails in the search and gives NoFile.
    EXPECT_EQ(_fu->getContents(_temp + "missing.txt", &adapter), FileUtils::ReadStatus::OpenError);
    // A folder opens but cannot be read.
    EXPECT_EQ(_fu->getContents(_temp, &adapter), FileUtils::ReadStatus::ReadError);

    // Starts at a wrong value to prove that a failed read sets the size to 0.
    ssize_t size = 99;
    EXPECT_EQ(_fu->getFileData("missing.txt", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    unsigned char* bytes = _fu->getFileData("res/a.txt", "r", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "bundle a");
    // The caller owns the bytes and releases them with free.
    std::free(bytes);
    EXPECT_TRUE(_fu->getDataFromFile("missing.txt").isNull());
}

TEST_F(FileUtilsReadWriteTest, WritesReplaceAndTruncate) {
    const std::string path = _temp + "out.txt";
    // The explicit length keeps the zero byte, which must reach the file like any other.
    EXPECT_TRUE(_fu->writeStringToFile(std::string("a\0b", 3), path));
    EXPECT_EQ(readFile(path), std::string("a\0b", 3));
    EXPECT_TRUE(_fu->writeStringToFile("", path));
    EXPECT_EQ(readFile(path), "");
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>("bytes"), 5);
    EXPECT_TRUE(_fu->writeDataToFile(data, path));
    EXPECT_EQ(readFile(path), "bytes");
    // Writing does not create missing parent folders.
    EXPECT_FALSE(_fu->writeStringToFile("x", _temp + "no/such/folder/out.txt"));
    EXPECT_FALSE(_fu->writeStringToFile("x", ""));
    // Nothing but the target is left in the folder.
    EXPECT_EQ(_fu->listFiles(_temp).size(), 3u); // ".", ".." and out.txt
}

TEST_F(FileUtilsReadWriteTest, FailedWriteLeavesTheOldFileIntact) {
    const std::string path = _temp + "keep.txt";
    ASSERT_TRUE(_fu->writeStringToFile("old contents", path));

    // A file-size limit makes the write stop short, as a full disk would.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write fails with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Lowers just the soft limit, which a process may raise again up to the hard limit without
    // special rights.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, so that the limit and the signal handler are restored
    // before any check can fail and print.
    const bool written = _fu->writeStringToFile(std::string(4096, 'n'), path);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(path), "old contents");
    EXPECT_EQ(_fu->listFiles(_temp).size(), 3u); // no temporary file left behind
}

class FileUtilsZipTest : public gxtest::FileUtilsTest {
protected:
    // A stored (uncompressed) entry, so its bytes can be found and damaged in the file.
    void makeZip(const std::string& path, int method) {
        zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(zip, nullptr);
        // The second entry is empty, which lets a test tell an empty entry from a missing one.
        for (const auto& entry : {std::make_pair("Data/Entry.txt", kContent), std::make_pair("empty", "")}) {
            zip_fileinfo info;
            // Zeroed info means no date or attributes are passed for the entry.
            std::memset(&info, 0, sizeof(info));
            ASSERT_EQ(zipOpenNewFileInZip(zip, entry.first, &info, nullptr, 0, nullptr, 0, nullptr, method,
                                          Z_DEFAULT_COMPRESSION),
                      ZIP_OK);
            ASSERT_EQ(zipWriteInFileInZip(zip, entry.second, unsigned(std::strlen(entry.second))), ZIP_OK);
            ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
        }
        ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
    }

    // The repeated words give deflate something to shorten.
    static constexpr const char* kContent = "zip entry contents, long enough to compress compress compress";
};

TEST_F(FileUtilsZipTest, ReadsEntriesByExactName) {
    const std::string path = _temp + "a.zip";
    makeZip(path, Z_DEFLATED);
    ssize_t size = -1;
    unsigned char* bytes = _fu->getFileDataFromZip(path, "Data/Entry.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), kContent);
    std::free(bytes);

    bytes = _fu->getFileDataFromZip(path, "empty", &size);
    // An empty entry still returns a buffer, which must be freed; null is kept for failures.
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 0);
    std::free(bytes);

    size = -1;
    // Names must match in case as well, and the failure resets the size.
    EXPECT_EQ(_fu->getFileDataFromZip(path, "data/entry.txt", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(_fu->getFileDataFromZip(path, "missing", &size), nullptr);
    EXPECT_EQ(_fu->getFileDataFromZip(_temp + "none.zip", "empty", &size), nullptr);
    EXPECT_EQ(_fu->getFileDataFromZip("", "empty", &size), nullptr);
}

TEST_F(FileUtilsZipTest, DamagedEntryIsAFailure) {
    // In a stored entry the changed byte is still readable, so just the CRC can reveal it; in a
    // deflated one the codes may break first.
    for (int method : {0, Z_DEFLATED}) {
        const std::string path = _temp + "damaged.zip";
        makeZip(path, method);
        std::string zip = readFile(path);
        // Damage a byte inside the first entry's data (just after its local header).
        const size_t dataStart = 30 + std::strlen("Data/Entry.txt");
        zip[dataStart + 5] = static_cast<char>(zip[dataStart + 5] ^ 0x20);
        writeFile(path, zip);
        ssize_t size = -1;
        EXPECT_EQ(_fu->getFileDataFromZip(path, "Data/Entry.txt", &size), nullptr) << method;
        EXPECT_EQ(size, 0);
    }
}

} // namespace
