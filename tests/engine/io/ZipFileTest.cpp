/*
 * Exercises gx::ZipFile on archives that minizip writes, opened either from a path or from a
 * memory buffer. The parameterized fixture writes one sample archive per test and runs the same
 * reading and filter checks over both sources. The remaining tests cover archives that do not
 * open, buffer lifetime, systematic damage and false declared sizes. The helpers entryData and
 * allNames turn lookups and the name walk into plain values, with "<null>" for a refused entry.
 */
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/ZipTestSupport.h"
#include "io/FileUtils.h"
#include "io/ZipFile.h"

namespace {

// The fixed seed makes each call with the same size return the same bytes. Values stay within 0 to
// 15, half a byte of information each, which leaves deflate something to gain.
std::string randomContent(size_t size) {
    std::mt19937 rng(5);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(rng() % 16); // compressible, so deflate has real work
    }
    return bytes;
}

// Built once, so the archive writer and the later comparisons see identical content. Order
// matters: allNames is compared against it and the filter test takes the 10000-byte entry by index
// 2. "dir2/d.txt" is there to catch a filter that matches "dir" without the slash.
const ziptest::Entries& sampleEntries() {
    static const ziptest::Entries entries = {
        {"a.txt", "first entry\n"},
        {"dir/b.txt", "inside dir\n"},
        {"dir/sub/c.bin", randomContent(10000)},
        {"dir2/d.txt", "not in dir/\n"},
        {"empty.txt", ""},
    };
    return entries;
}

// Data of an entry; "<null>" when the reader refuses it.
std::string entryData(gx::ZipFile& zip, const std::string& name) {
    ssize_t size = -1;
    unsigned char* bytes = zip.getFileData(name, &size);
    // A null pointer means refusal, while an empty entry must give a non-null buffer with size 0.
    // Otherwise "empty.txt" would read as "<null>" instead of "".
    if (bytes == nullptr) {
        EXPECT_EQ(size, 0);
        return "<null>";
    }
    std::string data(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    std::free(bytes);
    return data;
}

std::vector<std::string> allNames(gx::ZipFile& zip) {
    std::vector<std::string> names;
    // An empty name ends the walk, whether the last entry was passed or the archive never opened.
    for (std::string name = zip.getFirstFilename(); !name.empty(); name = zip.getNextFilename()) {
        names.push_back(name);
    }
    return names;
}

// The same archive opened from a file and from memory.
class ZipFileTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        setenv("VOSTEL_DATA_ROOT", (_dir.slashed() + "data").c_str(), 1);
        _path = _dir.slashed() + "sample.zip";
        ASSERT_TRUE(ziptest::writeZip(_path, sampleEntries()));
        _bytes = ziptest::readFile(_path);
    }

    // Runs before the fixture's members are destroyed, so the FileUtils singleton goes away while
    // the temporary folder still exists.
    void TearDown() override { gx::FileUtils::destroyInstance(); }

    // Parameter true opens the bytes read back in SetUp, false opens the file itself. An empty
    // filter admits every entry.
    std::unique_ptr<gx::ZipFile> open(const std::string& filter) {
        if (GetParam()) {
            return gx::ZipFile::createWithBuffer(_bytes.data(), _bytes.size(), filter);
        }
        return std::unique_ptr<gx::ZipFile>(new gx::ZipFile(_path, filter));
    }

    testsupport::TempFolder _dir;
    std::string _path;
    std::string _bytes;
};

} // namespace

TEST_P(ZipFileTest, ListsAndReadsEveryEntry) {
    auto zip = open("");
    std::vector<std::string> expected;
    for (const auto& entry : sampleEntries()) {
        expected.push_back(entry.first);
        // Compared inside EXPECT_TRUE so that a mismatch prints the entry name and not 10000 bytes
        // of binary data.
        EXPECT_TRUE(entryData(*zip, entry.first) == entry.second) << entry.first;
    }
    EXPECT_EQ(allNames(*zip), expected);
    EXPECT_EQ(entryData(*zip, "missing.txt"), "<null>");
    EXPECT_EQ(entryData(*zip, ""), "<null>");
    EXPECT_EQ(entryData(*zip, "dir/"), "<null>") << "a folder is only a prefix";
}

TEST_P(ZipFileTest, FilterIndexesOnlyEntriesBeginningWithIt) {
    auto zip = open("dir/");
    EXPECT_EQ(entryData(*zip, "dir/b.txt"), "inside dir\n");
    EXPECT_TRUE(entryData(*zip, "dir/sub/c.bin") == sampleEntries()[2].second);
    EXPECT_EQ(entryData(*zip, "a.txt"), "<null>");
    EXPECT_EQ(entryData(*zip, "dir2/d.txt"), "<null>");
    // The name walk still covers the whole archive.
    EXPECT_EQ(zip->getFirstFilename(), "a.txt");
    EXPECT_EQ(allNames(*zip).size(), sampleEntries().size());
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, ZipFileTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Memory" : "File";
                         });

TEST(ZipFileOpenTest, AnArchiveThatDoesNotOpenIsEmpty) {
    testsupport::TempFolder dir;
    setenv("VOSTEL_DATA_ROOT", (dir.slashed() + "data").c_str(), 1);
    gx::ZipFile missing(dir.slashed() + "nothing.zip");
    EXPECT_EQ(missing.getFirstFilename(), "");
    EXPECT_EQ(missing.getNextFilename(), "");
    EXPECT_EQ(entryData(missing, "a.txt"), "<null>");

    const std::string notZip = "this is not a zip archive at all";
    // A buffer that is no archive, or a null one, must still yield an object: both pointers are
    // dereferenced below without a check.
    for (auto& zip : {gx::ZipFile::createWithBuffer(notZip.data(), notZip.size()),
                      gx::ZipFile::createWithBuffer(nullptr, 0)}) {
        EXPECT_EQ(zip->getFirstFilename(), "");
        EXPECT_EQ(entryData(*zip, "a.txt"), "<null>");
    }
    gx::FileUtils::destroyInstance();
}

TEST(ZipFileOpenTest, MemoryArchiveOutlivesTheCallersBuffer) {
    std::string bytes = ziptest::zipBytes({{"x.txt", "kept"}});
    auto zip = gx::ZipFile::createWithBuffer(bytes.data(), bytes.size());
    // Overwrites the bytes before giving up the storage, so an archive that still pointed into the
    // caller's string would find zeros or released memory instead of "kept".
    bytes.assign(bytes.size(), '\0');
    bytes.clear();
    bytes.shrink_to_fit();
    EXPECT_EQ(entryData(*zip, "x.txt"), "kept");
}

// Cut and damaged archives must give either the exact entry or nothing (run under ASan).
TEST(ZipFileOpenTest, TruncatedAndCorruptArchivesFailCleanly) {
    const std::string bytes = ziptest::zipBytes(sampleEntries());
    ASSERT_FALSE(bytes.empty());
    auto check = [](const std::string& damaged, const std::string& what) {
        auto zip = gx::ZipFile::createWithBuffer(damaged.data(), damaged.size());
        // The names themselves may be damaged, so they are not compared. The walk only has to end
        // without a bad memory access.
        allNames(*zip);
        for (const auto& entry : sampleEntries()) {
            const std::string got = entryData(*zip, entry.first);
            EXPECT_TRUE(got == "<null>" || got == entry.second) << what << ", entry " << entry.first;
        }
    };
    // The step keeps the number of cuts at 300 or fewer: an archive of 6000 bytes gives a step of
    // 21 and 286 cuts. The full length is not among them, so each input lacks at least one byte.
    for (size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 300) {
        check(bytes.substr(0, cut), "cut at " + std::to_string(cut));
    }
    std::mt19937 rng(11);
    for (size_t position = 0; position < bytes.size(); position += 1 + bytes.size() / 400) {
        std::string damaged = bytes;
        // The mask lies between 1 and 255, never 0, so the chosen byte really changes.
        damaged[position] = static_cast<char>(damaged[position] ^ (1 + rng() % 255));
        check(damaged, "byte " + std::to_string(position) + " changed");
    }
}

// An entry that declares nearly 4 GiB in both of its headers is refused before a block of
// that size is made, through the archive object and through the file layer alike.
TEST(ZipFileOpenTest, DeclaredSizesTheEntryCannotHoldAreRefused) {
    std::string bytes = ziptest::zipBytes({{"x", "x"}});
    const size_t local = bytes.find("PK\x03\x04");
    const size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    // The uncompressed size sits 22 bytes into a local header and 24 bytes into a central one. The
    // little-endian bytes give 0xfffffffe, one below the value that marks a ZIP64 size. Changing
    // both keeps the headers in agreement, so a mere mismatch cannot cause the refusal.
    for (size_t at : {local + 22, central + 24})
        bytes.replace(at, 4, "\xfe\xff\xff\xff");
    auto zip = gx::ZipFile::createWithBuffer(bytes.data(), bytes.size());
    EXPECT_EQ(entryData(*zip, "x"), "<null>");

    testsupport::TempFolder dir;
    setenv("VOSTEL_DATA_ROOT", (dir.slashed() + "data").c_str(), 1);
    ziptest::writeFile(dir.slashed() + "big.zip", bytes);
    // Starts at -1 so that the 0 expected below must have been written by the failed call.
    ssize_t size = -1;
    EXPECT_EQ(gx::FileUtils::getInstance()->getFileDataFromZip(dir.slashed() + "big.zip", "x", &size),
              nullptr);
    EXPECT_EQ(size, 0);
    gx::FileUtils::destroyInstance();
}
