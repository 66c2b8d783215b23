// The SPX reader against files written by an independent writer (tests/support/spx_writer.py),
// and the data cache over them.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "../GameTestSupport.h"
#include "TestPaths.h"
#include "game/spx/SPX_AnimationData.h"
#include "game/spx/SPX_DataCache.h"
#include "game/spx/SPX_TileElement.h"
#include "support/TempFolder.h"

namespace {

// Reads generated animation files back through the reader and compares what it holds, as text,
// with the expectation written beside each file. The text form leaves no room for drift: the dump
// is compared whole, so field order, spacing and hex case must match the writer's. The later tests
// cover lookups that fail, the data cache and key points. Each test generates the files into its
// own temporary folder, but the cache is static and outlives a test, which is why it is purged
// after each one.
std::string hexText(const std::string& text) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        out.push_back(kDigits[static_cast<unsigned char>(c) >> 4]);
        out.push_back(kDigits[static_cast<unsigned char>(c) & 15]);
    }
    return out;
}

std::string rectText(const SPX_Rect& r) {
    std::ostringstream out;
    // The casts make coordinates print as plain integers whatever type the rect stores, so no
    // decimal point can upset the text comparison.
    out << static_cast<int>(r.x1) << ' ' << static_cast<int>(r.y1) << ' ' << static_cast<int>(r.x2) << ' '
        << static_cast<int>(r.y2);
    return out.str();
}

// The records in the writer's text form.
std::string describe(int result, const SPX_AnimationData& data) {
    std::ostringstream out;
    out << "result " << result << '\n';
    // A failed load is described by its result line alone, so nothing is checked about records
    // read before the failure.
    if (result != 0)
        return out.str();
    out << "trailer " << data.trailerFlag << '\n' << "bounds " << rectText(data.getFileBounds()) << '\n';
    for (const SPX_Image& image : data.images)
        out << "image " << image.id << ' ' << image.valueA << ' ' << image.valueB << ' '
            << hexText(image.name) << '\n';
    for (const SPX_RecordList& tile : data.tiles) {
        out << "tile " << tile.kind << ' ' << tile.imageId << ' ' << tile.imageIndex;
        // Grid numbers are printed for kind 1 only; other kinds go straight from the image index
        // to the clip count.
        if (tile.kind == 1)
            out << " grid " << tile.grid1 << ' ' << tile.grid2 << ' ' << tile.grid3 << ' ' << tile.grid4;
        out << " count " << tile.clipCount << '\n';
        for (const SPX_Rect& clip : tile.clips)
            out << "clip " << rectText(clip) << '\n';
    }
    for (const SPX_Frame& frame : data.frames) {
        out << "frame " << frame.id << ' ' << rectText(frame.bounds) << '\n';
        for (const auto& element : frame.elements) {
            // The cast is unchecked: it holds only while the reader puts nothing but tile elements
            // into a frame.
            const auto& tile = static_cast<const SPX_TileElement&>(*element);
            out << "element " << tile.value << ' ' << static_cast<int>(tile.x) << ' '
                << static_cast<int>(tile.y) << ' ' << tile.flag << ' ' << tile.tileIndex << ' '
                << tile.clipIndex << '\n';
        }
        for (const SPX_Rect& rect : frame.collisionRects)
            out << "collision " << rectText(rect) << '\n';
    }
    for (const SPX_Action& action : data.actions) {
        out << "action " << hexText(action.name) << ' ' << action.transform << " rect "
            << rectText(action.rect) << " bounds " << rectText(action.bounds) << '\n';
        for (const SPX_FrameEntry& entry : action.entries)
            out << "entry " << entry.frameIndex << ' ' << entry.delay << '\n';
        for (const auto& key : action.keyPoints)
            out << "key " << hexText(key.first) << ' ' << key.second.first << ' ' << key.second.second
                << '\n';
    }
    // These lines follow the container's own iteration order, and the expectation has to list the
    // names in that same order.
    for (const auto& index : data.actionIndexByName)
        out << "index " << hexText(index.first) << ' ' << index.second << '\n';
    return out.str();
}

std::string readText(const std::string& path) {
    // Binary mode keeps the bytes as written. A file that can't be opened gives an empty string,
    // which can't equal a description, since that starts with "result".
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SPX_AnimationDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        gametest::root();
        ASSERT_FALSE(folder.path().empty());
        const std::string command =
            "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/spx_writer.py " + folder.path();
        // A non-zero status is a fatal failure in SetUp, so the test body doesn't run against an
        // empty or half-filled folder.
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void TearDown() override { SPX_DataCache::purgeIdleData(); }

    std::string path(const std::string& name) const { return folder / (name + ".spx"); }

    testsupport::TempFolder folder{"spx"};
};

TEST_F(SPX_AnimationDataTest, EveryWrittenFileReadsAsTheWriterDescribesIt) {
    int cases = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().extension() != ".expect")
            continue;
        const std::string name = entry.path().stem().string();
        SPX_AnimationData data;
        const int result = data.loadFile(path(name));
        EXPECT_EQ(describe(result, data), readText(entry.path().string())) << name;
        // The name is kept only after a successful load; a failed one leaves it empty.
        EXPECT_EQ(data.fileName, result == 0 ? path(name) : std::string()) << name;
        ++cases;
    }
    // Without this lower bound the loop would pass even if the writer had produced no expectation
    // at all.
    EXPECT_GE(cases, 30);
}

TEST_F(SPX_AnimationDataTest, AMissingNameGivesFiveAndTheIndexAnswersMinusOne) {
    SPX_AnimationData data;
    EXPECT_EQ(data.loadFile("spx-absent/absent.spx"), SPX_AnimationData::kNotFound);
    ASSERT_EQ(data.loadFile(path("v14_duplicates")), 0);
    EXPECT_EQ(data.getActionIndex("walk"), 2);
    EXPECT_EQ(data.getActionIndex("run"), -1);
    EXPECT_EQ(data.getActionIndex(nullptr), -1);
    // Image names are resolved against the folder of the data file, here with a name that climbs
    // out of it through "..".
    EXPECT_EQ(data.imagePath(1), folder / "../shared/fx.png");
}

TEST_F(SPX_AnimationDataTest, TheCacheKeepsLoadedSetsAndPurgesTheIdleOnes) {
    SPX_AnimationData* const emptyBefore = SPX_DataCache::findData(""); // other tests may have made it
    EXPECT_EQ(SPX_DataCache::getData(""), nullptr);
    EXPECT_EQ(SPX_DataCache::findData(""), emptyBefore) << "an empty name creates nothing";
    // A load that fails returns null and leaves no entry behind, as the lookup on the next line
    // shows.
    EXPECT_EQ(SPX_DataCache::getData(path("bad_magic")), nullptr);
    EXPECT_EQ(SPX_DataCache::findData(path("bad_magic")), nullptr);

    SPX_AnimationData* idle = SPX_DataCache::getData(path("v13_keys"));
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(SPX_DataCache::getData(path("v13_keys")), idle);
    SPX_AnimationData* used = SPX_DataCache::getData(path("v14"));
    ASSERT_NE(used, nullptr);
    // Marks the set as in use by hand, with no sprite involved, so that the purge below has one
    // set to keep and one to drop.
    used->useCount = 2;
    // The empty set is stored under the empty name, counts as having its images loaded from the
    // start and survives the purge.
    SPX_AnimationData* empty = SPX_DataCache::getEmptyData();
    EXPECT_TRUE(empty->imagesLoaded);

    SPX_DataCache::purgeIdleData();
    EXPECT_EQ(SPX_DataCache::findData(path("v13_keys")), nullptr);
    EXPECT_EQ(SPX_DataCache::findData(path("v14")), used);
    EXPECT_EQ(SPX_DataCache::findData(""), empty);
    // At a count of 2 the purge in TearDown would pass this set over, as the one above did.
    used->useCount = 1;
}

TEST_F(SPX_AnimationDataTest, KeyPointsComeFromTheNamedOrTheFirstAction) {
    using Point = std::pair<float, float>;
    // The pair gives an exact comparison of both coordinates. Leaving the action out passes null,
    // which selects the first action.
    const auto keyPoint = [](const std::string& file, const std::string& key, const char* action = nullptr) {
        const gx::Vec2 point = SPX_DataCache::getActionKeyPoint(file, key, action);
        return Point(point.x, point.y);
    };
    const std::string file = path("v14_duplicates");
    EXPECT_EQ(keyPoint(file, "head"), Point(11, 12));
    EXPECT_EQ(keyPoint(file, "foot", "walk"), Point(1, 2));
    // The temporary string lives until the whole call has finished, so the pointer from c_str()
    // stays valid during the lookup.
    EXPECT_EQ(keyPoint(file, "hand", std::string(127, 'n').c_str()), Point(0, 0));
    // An unknown action doesn't fall back to the first one: "head" was found there at (11, 12),
    // yet here the answer is (0, 0). A caller can't tell that from a key point really at the
    // origin.
    EXPECT_EQ(keyPoint(file, "head", "run"), Point(0, 0));
    EXPECT_EQ(keyPoint(folder / "absent.spx", "head"), Point(0, 0));
    EXPECT_EQ(keyPoint(path("empty"), "head"), Point(0, 0));
}

} // namespace
