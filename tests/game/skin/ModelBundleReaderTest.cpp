// The skin model reader over the writer's files: plain and zip-packed, the "0.8" sections,
// and the hostile counts and archives; what each file must give is in the writer's
// skin.json.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/NodeData.h"
#include "SkinModelFiles.h"
#include "game/skin/ModelBundleReader.h"

namespace {

std::string readModelTestText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void expectFloats(const rapidjson::Value& expected, const float* actual, int count, const std::string& what) {
    ASSERT_TRUE(expected.IsArray()) << what;
    ASSERT_EQ(static_cast<int>(expected.Size()), count) << what;
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(actual[i], expected[i].GetDouble(), 1e-5) << what << " [" << i << "]";
}

} // namespace

using ModelBundleReaderTest = SkinModelFilesTest;

TEST_F(ModelBundleReaderTest, EveryWrittenFileReadsAsTheWriterDescribesIt) {
    rapidjson::Document expected;
    expected.Parse(readModelTestText(folder / "skin.json").c_str());
    ASSERT_TRUE(expected.IsObject());
    for (auto it = expected.MemberBegin(); it != expected.MemberEnd(); ++it) {
        const std::string file = it->name.GetString();
        const rapidjson::Value& result = it->value;
        ModelBundleReader reader;
        const bool loaded = reader.load(folder / file);
        ASSERT_EQ(loaded, result["load"].GetBool()) << file;
        if (!loaded)
            continue;

        // The sections read behind the pick boxes' back still read as the base reads them.
        gx::MeshDatas meshes;
        EXPECT_TRUE(reader.loadMeshDatas(meshes)) << file;
        EXPECT_EQ(meshes.meshDatas.size(), 2u) << file;

        // Lists start with an entry of their own, so untouched lists are told apart.
        std::vector<gx::AABB> boxes(1);
        std::vector<std::string> names = {"before"};
        std::vector<gx::Mat4> matrices(1);
        const bool picked = reader.readPickBoxes(boxes, names, matrices);
        if (result["pick"].IsBool()) {
            EXPECT_FALSE(picked) << file;
        } else {
            EXPECT_TRUE(picked) << file;
            const rapidjson::Value& picks = result["pick"];
            if (picks.Empty() && file != "box_flag_0.c3b") {
                EXPECT_EQ(names, std::vector<std::string>{"before"}) << file << ": lists untouched";
            } else {
                ASSERT_EQ(names.size(), picks.Size()) << file;
                ASSERT_EQ(boxes.size(), picks.Size()) << file;
                ASSERT_EQ(matrices.size(), picks.Size()) << file;
                for (rapidjson::SizeType i = 0; i < picks.Size(); ++i) {
                    const std::string what = file + " box " + std::to_string(i);
                    EXPECT_EQ(names[i], picks[i][0].GetString()) << what;
                    expectFloats(picks[i][1], &boxes[i]._min.x, 3, what + " min");
                    expectFloats(picks[i][2], &boxes[i]._max.x, 3, what + " max");
                    expectFloats(picks[i][3], matrices[i].m, 16, what + " matrix");
                }
            }
        }

        bool present = false;
        gx::Mat4 matrix(gx::Mat4::IDENTITY);
        const bool boxed = reader.readModelBox(present, matrix);
        const rapidjson::Value& box = result["box"];
        if (box.IsBool()) {
            EXPECT_FALSE(boxed) << file;
            EXPECT_FALSE(present) << file;
        } else if (box.IsNull()) {
            EXPECT_TRUE(boxed) << file;
            EXPECT_FALSE(present) << file;
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(matrix.m[i], gx::Mat4::IDENTITY.m[i]) << file << ": matrix untouched";
        } else {
            EXPECT_TRUE(boxed) << file;
            EXPECT_TRUE(present) << file;
            expectFloats(box, matrix.m, 16, file + " model box");
        }
    }
}

// A count of 0 sizes the lists to empty; a file the reader holds is not read again.
TEST_F(ModelBundleReaderTest, ZeroPickBoxesEmptyTheListsAndTheSamePathIsReadOnce) {
    ModelBundleReader reader;
    ASSERT_TRUE(reader.load(folder / "box_flag_0.c3b"));
    std::vector<gx::AABB> boxes(2);
    std::vector<std::string> names(2);
    std::vector<gx::Mat4> matrices(2);
    EXPECT_TRUE(reader.readPickBoxes(boxes, names, matrices));
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(matrices.empty());

    ASSERT_TRUE(reader.load(folder / "skin_08.c3b"));
    std::remove((folder / "skin_08.c3b").c_str());
    EXPECT_TRUE(reader.load(folder / "skin_08.c3b"));
    EXPECT_TRUE(reader.readPickBoxes(boxes, names, matrices));
    EXPECT_EQ(names, (std::vector<std::string>{"head", "", "body"}));
    // Another path is read anew, and a failed load leaves nothing loaded.
    EXPECT_FALSE(reader.load(folder / "missing.c3b"));
    EXPECT_FALSE(reader.load(folder / "skin_08.c3b"));
    EXPECT_FALSE(reader.load(""));
}

// A JSON model file is read as binary and fails on the magic.
TEST_F(ModelBundleReaderTest, AJsonModelFileFails) {
    std::ofstream(folder / "model.c3t") << "{\"version\": \"0.7\", \"meshes\": []}";
    ModelBundleReader reader;
    EXPECT_FALSE(reader.load(folder / "model.c3t"));
}
