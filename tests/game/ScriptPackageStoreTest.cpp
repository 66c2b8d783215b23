/*
 * Builds script packages and zip archives, writes them to the bundle, update or writable folder,
 * and checks what the package store serves, refuses, deletes or unpacks. Packages pass through
 * several layers, each tested here: the sizes read by Serializestream, the module table inside a
 * package, the signature of a downloaded package, and the order in which packages override each
 * other. The store is a singleton, so tests that load twice destroy it in between, and the fixture
 * destroys it at the end.
 */
#include <map>

#include "GameTestSupport.h"
#include "game/MemoryZipReader.h"
#include "game/ScriptPackageStore.h"
#include "game/Serializestream.h"

namespace gametest {
namespace {

class ScriptPackageStoreTest : public GameTest {
protected:
    void TearDown() override {
        ScriptPackageStore::destroyInstance();
        GameTest::TearDown();
    }

    ScriptPackageStore* store() { return ScriptPackageStore::getInstance(); }

    // The chunk the store serves for each key.
    std::map<std::string, std::string> served() {
        std::map<std::string, std::string> chunks;
        // A key that occurs twice would collapse into one here, with the later chunk winning, so a
        // test that cares about duplicates must also check the size of entries().
        for (const auto& entry : store()->entries())
            chunks[entry.key] = std::string(entry.chunk.begin(), entry.chunk.end());
        return chunks;
    }
};

TEST(SerializestreamTest, SizesAreOneByteOrMarkedInts) {
    struct Case {
        std::string bytes;
        bool ok;
        int32_t value;
    };
    // A first byte below FF is the size itself, while FF announces a four-byte int with the lowest
    // byte first: FF 00 01 00 00 gives 256. The lengths are passed explicitly because a zero byte
    // would otherwise end the string early.
    const Case cases[] = {
        {std::string("\xFE", 1), true, 254},
        {std::string("\xFF\x00\x01\x00\x00", 5), true, 256},
        {std::string("\xFF\x00\x01", 3), false, 0},         // the int runs past the end
        {std::string("\xFF\xFF\xFF\xFF\xFF", 5), false, 0}, // negative
        {std::string(), false, 0},
    };
    for (const Case& c : cases) {
        Serializestream stream;
        stream.append(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        // No row expects -7, so a read that reports success without storing a value is caught.
        int32_t value = -7;
        EXPECT_EQ(stream.readSize(value), c.ok) << testing::PrintToString(c.bytes);
        if (c.ok)
            EXPECT_EQ(value, c.value);
        else
            EXPECT_EQ(stream.readPosition(), 0) << "a failed read does not move";
    }
}

TEST(SerializestreamTest, ClearGivesBackOnlyLargeBlocks) {
    Serializestream stream;
    EXPECT_EQ(stream.capacity(), 2048);
    const std::string block(102400, 'x');
    stream.append(block.data(), static_cast<int32_t>(block.size()));
    // The capacity must exceed the 102400 bytes appended by at least one.
    EXPECT_GE(stream.capacity(), 102401);
    // Clearing frees a block this large altogether, leaving a capacity of 0, and the next append
    // starts again at 2048. A block of 2048 is kept through clear for reuse.
    stream.clear();
    EXPECT_EQ(stream.capacity(), 0);
    EXPECT_EQ(stream.size(), 0);
    stream.append("ab", 2);
    EXPECT_EQ(stream.capacity(), 2048);
    stream.clear();
    EXPECT_EQ(stream.capacity(), 2048);
}

// Packages apply in the order S, U1 to U9, then 0, and a later one replaces only the keys it
// contains. So d comes from U2 and is then replaced by U5, g goes from U9 to 0, and a and s stay
// as S has them.
TEST_F(ScriptPackageStoreTest, LaterPackagesOverrideModuleByModule) {
    writeBytes(bundlePath() + "PelvarnS_arm64", package({{"a", "S"}, {"b", "S"}, {"c", "S"}, {"s", "S"}}));
    writeBytes(bundlePath() + "PelvarnU1_arm64", package({{"b", "U1"}}));
    writeBytes(bundlePath() + "PelvarnU2_arm64", package({{"c", "U2"}, {"d", "U2"}}));
    // No update package 3: 4 still counts.
    writeBytes(bundlePath() + "PelvarnU4_arm64", package({{"e", "U4"}}));
    writeBytes(bundlePath() + "PelvarnU5_arm64", package({{"d", "U5"}}));
    writeBytes(bundlePath() + "PelvarnU9_arm64", package({{"f", "U9"}, {"g", "U9"}}));
    writeBytes(bundlePath() + "Pelvarn0_arm64", package({{"g", "0"}}));

    store()->loadPackages();
    const std::map<std::string, std::string> expected = {{"a", "S"},  {"b", "U1"}, {"c", "U2"}, {"d", "U5"},
                                                         {"e", "U4"}, {"f", "U9"}, {"g", "0"},  {"s", "S"}};
    EXPECT_EQ(served(), expected);
    // The map built by served() would hide a key stored twice, so the entries themselves are
    // counted: eight keys, eight entries.
    EXPECT_EQ(store()->entries().size(), expected.size()) << "one entry per key";
}

// The package Pelvarn0 closes the set of updates. Without it U1 is ignored as a whole: a keeps the
// value from S, and b, which only U1 has, is not served.
TEST_F(ScriptPackageStoreTest, WithoutTheClosingPackageOnlyThePrimaryCounts) {
    writeBytes(bundlePath() + "PelvarnS_arm64", package({{"a", "S"}}));
    writeBytes(bundlePath() + "PelvarnU1_arm64", package({{"a", "U1"}, {"b", "U1"}}));
    store()->loadPackages();
    EXPECT_EQ(served(), (std::map<std::string, std::string>{{"a", "S"}}));

    // An empty closing package discards the updates too.
    writeBytes(bundlePath() + "Pelvarn0_arm64", package({}));
    ScriptPackageStore::destroyInstance();
    store()->loadPackages();
    EXPECT_EQ(served(), (std::map<std::string, std::string>{{"a", "S"}}));
}

// A module table is a count followed by a key and a chunk for each module, each preceded by its
// size in the one-byte or FF-marked form. A count or size that the remaining bytes cannot satisfy
// must fail the whole package.
TEST_F(ScriptPackageStoreTest, ModuleTablesThatDoNotFitTheirBytesFailThePackage) {
    const std::string good = moduleTable({{"kept", "return 1"}});
    const std::string cases[] = {
        std::string("\x05\x01k\x01x", 5),                // count 5, one pair present
        std::string("\x01\x01k\x09xy", 6),               // chunk size 9, two bytes left
        std::string("\x01\x01k\xFF\xFF\xFF\xFF\x7F", 8), // chunk size 2^31-1
        std::string("\x01\x01k\xFF\xFE\xFF\xFF\xFF", 8), // negative chunk size
        std::string("\xFF\xFF\xFF\xFF\x7F", 5),          // count 2^31-1
        std::string("\x01\x05k", 3),                     // key runs past the end
    };
    for (const std::string& table : cases) {
        writeBytes(bundlePath() + "pkg", packageOfTable(table));
        // The target starts with an entry of its own so that a partial merge would show: in the
        // first table the pair k, x can be read before the data runs out, yet it must not be
        // added.
        ScriptPackageStore::Entries target = {{"before", {}}};
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store()->loadPackageFile("pkg", target)) << testing::PrintToString(table);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Error loading zip buffer from"), std::string::npos);
        ASSERT_EQ(target.size(), 1u);
        EXPECT_EQ(target[0].key, "before");
    }
    // A sound table in the same wrapping loads, which shows that the failures above come from the
    // tables and not from the way the package is built.
    writeBytes(bundlePath() + "pkg", packageOfTable(good));
    ScriptPackageStore::Entries target;
    EXPECT_TRUE(store()->loadPackageFile("pkg", target));
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(target[0].key, "kept");

    // Bytes that do not decipher into a zip archive.
    writeBytes(bundlePath() + "pkg", std::string(64, 'z'));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store()->loadPackageFile("pkg", target));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error loading zip buffer from"),
              std::string::npos);
    // The entry loaded just before is still there, so a failed load neither adds to the target nor
    // empties it.
    EXPECT_EQ(target.size(), 1u);
}

// The bundle's package has no signature file and is served all the same; only the copy in the
// update folder needs one. The primary package counts without a closing one, so a single file per
// folder is enough here.
TEST_F(ScriptPackageStoreTest, DownloadedPackagesNeedAValidSignature) {
    SigningKey key;
    key.trust();
    writeBytes(bundlePath() + "PelvarnS_arm64", package({{"m", "bundle"}}));
    const std::string update = package({{"m", "update"}});
    const std::string updated = updatePath() + "PelvarnS_arm64";

    struct Case {
        const char* name;
        std::string signature; // empty: no signature file
        std::string served;
    };
    std::string tampered = key.sign(update);
    // One flipped bit keeps the signature's length, so the refusal cannot come from the length
    // alone.
    tampered[5] ^= 1;
    const Case cases[] = {
        {"unsigned", "", "bundle"},
        {"tampered signature", tampered, "bundle"},
        {"signed by another key", SigningKey().sign(update), "bundle"},
        {"signed", key.sign(update), "update"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(updated, update);
        // Removes the signature of the row before, so that a row with an empty signature has no
        // file at all.
        std::filesystem::remove(updated + ".sig");
        if (!c.signature.empty())
            writeBytes(updated + ".sig", c.signature);
        ScriptPackageStore::destroyInstance();
        testing::internal::CaptureStderr();
        store()->loadPackages();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(served(), (std::map<std::string, std::string>{{"m", c.served}}));
        // The message must appear in exactly the rows that fall back to the bundle, and so must be
        // absent for the signed update.
        EXPECT_EQ(log.find("no valid signature") != std::string::npos, c.served == "bundle") << log;
    }

    // A package changed after signing is refused as well.
    writeBytes(updated, update + "x");
    // The signature is genuine but covers the package without the added x.
    writeBytes(updated + ".sig", key.sign(update));
    ScriptPackageStore::destroyInstance();
    testing::internal::CaptureStderr();
    store()->loadPackages();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(served(), (std::map<std::string, std::string>{{"m", "bundle"}}));
}

// Removal goes by file name, since the files hold just an x and are no real packages. An unrelated
// file in the update folder and a package of the same name in the bundle must both survive.
TEST_F(ScriptPackageStoreTest, RemovingDownloadedPackagesTakesEveryOneWithItsSignature) {
    std::vector<std::string> downloaded = {"PelvarnS_arm64", "Pelvarn0_arm64", "PelvarnC0", "PelvarnC1"};
    for (int i = 1; i <= 9; ++i)
        downloaded.push_back("PelvarnU" + std::to_string(i) + "_arm64");
    for (const std::string& name : downloaded) {
        writeBytes(updatePath() + name, "x");
        writeBytes(updatePath() + name + ".sig", "x");
    }
    writeBytes(updatePath() + "other.png", "x");
    writeBytes(bundlePath() + "PelvarnS_arm64", "x");

    store()->removeDownloadedPackages();
    for (const std::string& name : downloaded) {
        EXPECT_FALSE(std::filesystem::exists(updatePath() + name)) << name;
        EXPECT_FALSE(std::filesystem::exists(updatePath() + name + ".sig")) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(updatePath() + "other.png"));
    EXPECT_TRUE(std::filesystem::exists(bundlePath() + "PelvarnS_arm64"));
}

TEST_F(ScriptPackageStoreTest, ExtractZipUnpacksAWellFormedArchive) {
    const std::string zip = writablePath() + "in.zip";
    // The folder dir has an entry of its own, whereas b has none and must be created from the path
    // of b/c.txt.
    writeBytes(zip,
               zipArchive({{"dir/", ""}, {"dir/a.txt", "alpha"}, {"empty.txt", ""}, {"b/c.txt", "gamma"}}));
    const std::string out = writablePath() + "out/";
    EXPECT_TRUE(ScriptPackageStore::extractZip(zip, out));
    EXPECT_EQ(readBytes(out + "dir/a.txt"), "alpha");
    EXPECT_EQ(readBytes(out + "b/c.txt"), "gamma");
    EXPECT_TRUE(std::filesystem::is_directory(out + "dir"));
    EXPECT_TRUE(std::filesystem::is_regular_file(out + "empty.txt")) << "an empty entry is a file too";
    EXPECT_EQ(readBytes(out + "empty.txt"), "");
    EXPECT_FALSE(std::filesystem::exists(zip));

    // The archive is written again because a successful extraction deletes it, as checked just
    // above.
    writeBytes(zip, zipArchive({}));
    EXPECT_FALSE(ScriptPackageStore::extractZip(zip, out)) << "an archive without entries";
}

TEST_F(ScriptPackageStoreTest, ExtractZipRefusesEntriesThatLeaveTheDestination) {
    // The destination lies two levels down so that a name climbing one level would land in sub,
    // still within the test's own folder, where the loop can look for it.
    const std::string out = writablePath() + "sub/out/";
    const char* const refused[] = {"../escape.txt", "a/../../escape.txt", "/tmp/escape.txt",
                                   "a\\..\\escape.txt", "@link"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        const std::string zip = writablePath() + "in.zip";
        // The harmless entry comes first on purpose: its absence afterwards shows that the names
        // are checked before anything is unpacked.
        writeBytes(zip, zipArchive({{"first.txt", "first"}, {name, "payload"}}));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ScriptPackageStore::extractZip(zip, out));
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(std::filesystem::exists(out + "first.txt")) << "nothing is written";
        EXPECT_FALSE(std::filesystem::exists(writablePath() + "sub/escape.txt"));
        EXPECT_FALSE(std::filesystem::exists(out + "link"));
    }
    // ".." inside a name is not a parent folder.
    const std::string zip = writablePath() + "in.zip";
    writeBytes(zip, zipArchive({{"a..b/c..txt", "ok"}}));
    EXPECT_TRUE(ScriptPackageStore::extractZip(zip, out));
    EXPECT_EQ(readBytes(out + "a..b/c..txt"), "ok");
}

// Each entry streams to its file within the inflate limit: one past it is refused, with a
// line saying so, before its file changes (an older file of that name stays whole); one at
// the limit is written whole, and so is an empty one over an older file.
TEST_F(ScriptPackageStoreTest, ExtractZipStreamsEachEntryWithinTheInflateLimit) {
    const size_t limit = 256 * 1024;
    const ScopedInflateLimit scoped(limit);
    const std::string out = writablePath() + "limited/";
    struct Row {
        const char* name;
        size_t size;
        bool written;
    };
    // The limit is inclusive: 262144 bytes are written, 262145 are refused.
    const Row rows[] = {
        {"at-limit.bin", limit, true},
        {"past-limit.bin", limit + 1, false},
        {"far-past.bin", 64 * limit, false},
        {"empty.bin", 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::create_directories(out);
        // The older content tells the outcomes apart: it must be replaced when the entry is
        // written, even by an empty one, and remain when the entry is refused.
        writeBytes(out + row.name, "older");
        const std::string zip = writablePath() + "in.zip";
        writeBytes(zip, zipArchive({{"first.txt", "first"}, {row.name, std::string(row.size, 'z')}}));
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(ScriptPackageStore::extractZip(zip, out), row.written);
        const std::string log =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        // Unlike a bad name, an entry that is too large does not stop the ones before it, so
        // first.txt is written in the refused rows as well.
        EXPECT_EQ(readBytes(out + "first.txt"), "first");
        if (row.written) {
            EXPECT_EQ(readBytes(out + row.name), std::string(row.size, 'z'));
        } else {
            EXPECT_EQ(readBytes(out + row.name), "older");
            EXPECT_NE(log.find("past the limit of " + std::to_string(limit)), std::string::npos) << log;
        }
        // Nothing half-written is left beside the files.
        for (const auto& entry : std::filesystem::directory_iterator(out))
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
        // Starts the next row with an empty folder, as a first.txt left over from this one would
        // satisfy its check.
        std::filesystem::remove_all(out);
    }
}

// The first entry of an archive in memory is read within the same limit.
TEST_F(ScriptPackageStoreTest, TheFirstEntryInMemoryIsReadWithinTheInflateLimit) {
    const size_t limit = 256 * 1024;
    const ScopedInflateLimit scoped(limit);
    // The same boundary as for extraction to files: exactly the limit is read in full, and one
    // byte more makes readFirstEntry return false and log the limit.
    for (const size_t size : {limit, limit + 1, 64 * limit}) {
        SCOPED_TRACE(size);
        const std::string zip = zipArchive({{"modules", std::string(size, 'm')}});
        MemoryZipReader reader;
        ASSERT_TRUE(reader.open(reinterpret_cast<const unsigned char*>(zip.data()), zip.size()));
        Serializestream stream;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool read = reader.readFirstEntry(stream);
        const std::string log =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(read, size <= limit);
        if (read)
            EXPECT_EQ(stream.size(), int32_t(size));
        else
            EXPECT_NE(log.find("past the limit of " + std::to_string(limit)), std::string::npos) << log;
    }
}

} // namespace
} // namespace gametest
