/*
 * Checks the properties reader from text to typed value: blocks, inheritance, variables, selection
 * by a "#" path, getters and the static parsers. Fixture files are compared as dumps of the whole
 * tree, PropertiesText writes small files for single cases, and several value tests fill an empty
 * object through setString. Reading moves cursors held by the nodes themselves, so a dump or a
 * loop changes what the next cursor call sees. A cursor that runs out returns null once and then
 * starts over, which lets a tree be walked again without a rewind.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/io/FileUtilsTestSupport.h"
#include "io/FileUtils.h"
#include "io/Properties.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "support/TempFolder.h"
#include "TestPaths.h"

namespace {

using gx::Properties;

std::string fixtureDir() {
    return std::string(VOSTEL_TEST_DATA) + "/properties/";
}

// Properties as read back (variables resolved), then blocks, indented by depth.
void dump(Properties* node, int depth, std::string& out) {
    const std::string indent(size_t(depth) * 2, ' ');
    // The null that ends this loop also resets the cursor, so the node can be dumped again.
    while (const char* name = node->getNextProperty()) {
        const char* value = node->getString();
        out += indent + "\"" + name + "\" = " + (value ? "\"" + std::string(value) + "\"" : "<none>") + "\n";
    }
    while (Properties* child = node->getNextNamespace()) {
        // Without arguments getNamespace gives the word that opens the block, and getId the name
        // after it: "blk e {" has the word blk and the id e.
        out += indent + child->getNamespace() + " \"" + child->getId() + "\" {\n";
        dump(child, depth + 1, out);
        out += indent + "}\n";
    }
}

std::string dump(Properties* node) {
    std::string out;
    dump(node, 0, out);
    return out;
}

// The caller owns the object, so it goes into a unique_ptr at once. A failed load gives an empty
// pointer, which tests compare with nullptr.
std::unique_ptr<Properties> load(const std::string& url) {
    return std::unique_ptr<Properties>(Properties::createNonRefCounted(url));
}

// A file made for one test in a temporary folder.
class PropertiesText : public ::testing::Test {
protected:
    // The counter gives a new file name on each call, so a second text in one test does not
    // overwrite the first.
    std::unique_ptr<Properties> read(const std::string& text) {
        const std::string path = _folder / ("text" + std::to_string(++_files) + ".properties");
        // The stream is a temporary, closed at the end of this statement, so the text is written
        // out before load opens the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return load(path);
    }
    testsupport::TempFolder _folder{"gx-properties"};
    int _files = 0;
};

} // namespace

// Every fixture NAME.properties against NAME.dump; a differing dump is left in the build
// folder for review.
TEST(PropertiesFixtures, MatchExpectedDumps) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(fixtureDir()))
        if (entry.path().extension() == ".properties")
            names.push_back(entry.path().stem().string());
    // Directory order is not specified; sorting makes the failures come in the same order on each
    // run.
    std::sort(names.begin(), names.end());
    // Without this an empty or misplaced fixture folder would pass with nothing compared.
    ASSERT_FALSE(names.empty());
    const std::string actualDir = std::string(VOSTEL_BINARY_DIR) + "/properties-actual/";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::unique_ptr<Properties> root = load(fixtureDir() + name + ".properties");
        // A failed assertion leaves the whole test, so the fixtures after this one are not
        // compared in that run.
        ASSERT_NE(root, nullptr);
        const std::string actual = dump(root.get());
        const std::string expected = gxtest::readFile(fixtureDir() + name + ".dump");
        EXPECT_EQ(actual, expected);
        if (actual != expected) {
            std::filesystem::create_directories(actualDir);
            std::ofstream(actualDir + name + ".dump", std::ios::binary) << actual;
        }
    }
}

TEST(PropertiesLoading, NamespaceSelection) {
    const std::string file = fixtureDir() + "select.properties";
    struct Case {
        const char* path;
        const char* dump; // null: no result
    };
    // The path is followed by id, taking the first match: a holds two blocks b, and "#a/b" gives
    // the one with in_b. Block d exists but is empty, so its dump is "", while null means that no
    // block was found.
    const Case cases[] = {
        // A selected namespace stands alone: variables from outside or inside it are gone.
        {"#a", "\"in_a\" = <none>\n"
               "node \"b\" {\n  \"in_b\" = <none>\n  \"in_b_w\" = <none>\n  node \"c\" {\n    \"in_c\" = "
               "\"1\"\n  }\n}\n"
               "node \"b\" {\n  \"second_b\" = \"1\"\n}\n"},
        {"#a/b", "\"in_b\" = <none>\n\"in_b_w\" = <none>\nnode \"c\" {\n  \"in_c\" = \"1\"\n}\n"},
        {"#a/b/c", "\"in_c\" = \"1\"\n"},
        // The first top-level block whose id is empty.
        {"#", "\"anonymous\" = \"1\"\n"},
        {"#d", ""},
        {"#missing", nullptr},
        {"#a/missing", nullptr},
        {"#a/", nullptr},
        {"#b", nullptr}, // only top-level blocks start a path
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::unique_ptr<Properties> selected = load(file + c.path);
        if (!c.dump) {
            EXPECT_EQ(selected, nullptr);
            continue;
        }
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(dump(selected.get()), c.dump);
    }
}

TEST(PropertiesLoading, SelectedNamespaceTakesVariablesOfItsOwn) {
    std::unique_ptr<Properties> b = load(fixtureDir() + "select.properties#a/b");
    ASSERT_NE(b, nullptr);
    // The variable behind in_b was defined outside the selected block, so the value cannot be
    // resolved and the default is returned.
    EXPECT_STREQ(b->getString("in_b", "default"), "default");
    b->setVariable("v", "set later");
    // Variables are resolved when a value is read, so a definition made after loading takes
    // effect.
    EXPECT_STREQ(b->getString("in_b"), "set later");
    // Its blocks look up through the copy they now sit in.
    Properties* c = b->getNamespace("c");
    ASSERT_NE(c, nullptr);
    c->setString("ref", "${v}");
    EXPECT_STREQ(c->getString("ref"), "set later");
}

TEST(PropertiesLoading, EmptyOrMissingFiles) {
    EXPECT_EQ(load(""), nullptr);
    // A missing file gives an empty object, not null; the value tests below use this to get a
    // blank one. With a "#" path there is no block to select, and the result is null.
    std::unique_ptr<Properties> empty = load(fixtureDir() + "no-such-file.properties");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(dump(empty.get()), "");
    EXPECT_EQ(load(fixtureDir() + "no-such-file.properties#a"), nullptr);
}

TEST_F(PropertiesText, LongLinesAreCutAndTheRestReadAsTheNextLine) {
    // 2047 characters make a line; the rest of a longer one is a line of its own.
    const std::string name(2040, 'n');
    std::unique_ptr<Properties> root = read(name + " = 12345678tail = 9\nnext = 1\n");
    ASSERT_NE(root, nullptr);
    // The name takes 2040 characters and " = " three more, which leaves four of the 2047 for the
    // value: "1234". The next line then starts at "5678tail".
    EXPECT_STREQ(root->getString(name.c_str()), "1234");
    EXPECT_STREQ(root->getString("5678tail"), "9");
    EXPECT_STREQ(root->getString("next"), "1");
}

TEST_F(PropertiesText, CyclesAmongNestedAndCopiedBlocksEnd) {
    // A block whose parent sits inside it, and a parent whose own parent replaces it.
    std::unique_ptr<Properties> root =
        read("blk c : p {\n  blk d : e {\n    blk p : d {\n      x = 1\n    }\n  }\n}\n"
             "blk e {\n  y = 2\n}\n"
             "blk self : inner {\n  blk inner {\n    z = 3\n  }\n}\n");
    ASSERT_NE(root, nullptr);
    // The first false matches on the id and not on the block's word; the second keeps the search
    // to direct children, so a deeper block with the same id cannot answer.
    Properties* self = root->getNamespace("self", false, false);
    ASSERT_NE(self, nullptr);
    // z comes from the block nested in self, which is also its parent. Taking its values must not
    // remove the block, as the next check shows.
    EXPECT_STREQ(self->getString("z"), "3");
    EXPECT_NE(self->getNamespace("inner", false, false), nullptr);
    Properties* c = root->getNamespace("c", false, false);
    ASSERT_NE(c, nullptr);
    // The value travels e to d, d to p and p to c, although d and p both lie inside c.
    EXPECT_STREQ(c->getString("y"), "2");
}

TEST_F(PropertiesText, DeepNestingAndLongInheritanceChainsStayBounded) {
    // Nesting past the bound ends the reading there instead of the stack.
    std::string deep;
    // The blocks are left open on purpose; reading them with one call per level and no bound would
    // use up the stack.
    for (int i = 0; i < 100000; ++i)
        deep += "a{\n";
    std::unique_ptr<Properties> nested = read(deep);
    ASSERT_NE(nested, nullptr);
    int depth = 0;
    // Steps into the first block of each level and counts until a node has none; the root itself
    // is not counted.
    for (Properties* node = nested.get(); (node = node->getNextNamespace()) != nullptr;)
        ++depth;
    EXPECT_EQ(depth, 64);

    // 400 blocks each inheriting from the next, declared nearest first: every block ends
    // with all the values down the chain, and resolving stays quick.
    std::string chain;
    // b0 names b1 as its parent, b1 names b2, and so on to b400, so a parent is declared after the
    // block that needs it.
    for (int i = 0; i < 400; ++i)
        chain += "blk b" + std::to_string(i) + " : b" + std::to_string(i + 1) + "\n{\n    v" +
                 std::to_string(i) + " = " + std::to_string(i) + "\n}\n";
    chain += "blk b400\n{\n    end = 1\n}\n";
    std::unique_ptr<Properties> root = read(chain);
    ASSERT_NE(root, nullptr);
    Properties* first = root->getNamespace("b0", false, false);
    ASSERT_NE(first, nullptr);
    // This value is declared in b400 and has to pass through 400 steps to reach b0.
    EXPECT_STREQ(first->getString("end"), "1");
    EXPECT_STREQ(first->getString("v399"), "399");
    EXPECT_STREQ(first->getString("v0"), "0");
}

TEST(PropertiesValues, TypeOfValues) {
    std::unique_ptr<Properties> p(Properties::createNonRefCounted(fixtureDir() + "no-such-file.properties"));
    ASSERT_NE(p, nullptr);
    struct Case {
        const char* value;
        Properties::Type type;
    };
    // A number needs a digit before its point and takes no exponent: "1." passes, ".5" and "1e5"
    // do not. For lists the commas decide, not the parts: "a,b,c,d" has three and counts as VEC4,
    // fifteen give MAT4, and four fit no type, so the value is a STRING.
    const Case cases[] = {
        {"1.5", Properties::NUMBER},
        {"-3", Properties::NUMBER},
        {"7", Properties::NUMBER},
        {"1.", Properties::NUMBER},
        {"1.2.3", Properties::STRING},
        {"-", Properties::STRING},
        {".5", Properties::STRING},
        {"", Properties::STRING},
        {"1e5", Properties::STRING},
        {"a", Properties::STRING},
        {"1,2", Properties::VEC2},
        {"1,2,3", Properties::VEC3},
        {"a,b,c,d", Properties::VEC4},
        {"1,2,3,4,5", Properties::STRING},
        {"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15", Properties::MAT4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        p->setString("v", c.value);
        EXPECT_EQ(p->getType("v"), c.type);
    }
    EXPECT_EQ(p->getType("missing"), Properties::NONE);
    p->setVariable("n", "2.5");
    p->setString("ref", "${n}");
    EXPECT_EQ(p->getType("ref"), Properties::NUMBER); // judged on the resolved value
}

TEST(PropertiesValues, ScalarGetters) {
    std::unique_ptr<Properties> p(Properties::createNonRefCounted(fixtureDir() + "no-such-file.properties"));
    struct Case {
        const char* value;
        bool boolean;
        int integer;
        long longValue;
        float floating;
    };
    // getBool accepts the exact text "true" and nothing else here. The number getters skip leading
    // spaces and stop at the first character that does not fit, so " 42abc" gives 42. getInt
    // clamps to the range of int, while the getLong values need a 64-bit long. The smallest int is
    // written as a subtraction because 2147483648 is not an int literal.
    const Case cases[] = {
        {"true", true, 0, 0, 0.0f},
        {"TRUE", false, 0, 0, 0.0f},
        {"1", false, 1, 1, 1.0f},
        {" 42abc", false, 42, 42, 42.0f},
        {"-7.75", false, -7, -7, -7.75f},
        {"abc", false, 0, 0, 0.0f},
        {"99999999999", false, 2147483647, 99999999999L, 99999999999.0f},
        {"-99999999999", false, -2147483647 - 1, -99999999999L, -99999999999.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        p->setString("v", c.value);
        EXPECT_EQ(p->getBool("v"), c.boolean);
        EXPECT_EQ(p->getInt("v"), c.integer);
        EXPECT_EQ(p->getLong("v"), c.longValue);
        EXPECT_FLOAT_EQ(p->getFloat("v"), c.floating);
    }
    // A missing name gives the caller's default, or false and zero when none is passed.
    EXPECT_TRUE(p->getBool("missing", true));
    EXPECT_FALSE(p->getBool("missing"));
    EXPECT_EQ(p->getInt("missing"), 0);
    EXPECT_EQ(p->getLong("missing"), 0);
    EXPECT_EQ(p->getFloat("missing"), 0.0f);
}

TEST(PropertiesValues, Mat4) {
    std::unique_ptr<Properties> p(Properties::createNonRefCounted(fixtureDir() + "no-such-file.properties"));
    p->setString("m", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16");
    p->setString("short", "1,2,3");
    gx::Mat4 m;
    ASSERT_TRUE(p->getMat4("m", &m));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], float(i + 1)); // storage order
    // Three numbers do not make a matrix. The target is then set to identity, so the sixteen
    // values read above must be gone.
    EXPECT_FALSE(p->getMat4("short", &m));
    const gx::Mat4 identity;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], identity.m[i]);
    // Spoils one element that is zero in the identity, so the reset made by the next call can be
    // seen.
    m.m[3] = 5.0f;
    EXPECT_FALSE(p->getMat4("missing", &m));
    EXPECT_EQ(m.m[3], 0.0f);
}

TEST(PropertiesParsers, Vectors) {
    struct Case {
        const char* text;
        int count; // numbers the text holds for parseVecN, 0 when none parse
        float x, y, z, w;
    };
    // Blanks before a number, an exponent and text after the last number are accepted: "2e1" is
    // 20. In "1 ,2" the blank before the comma ends the list after one number, too few for even a
    // Vec2.
    const Case cases[] = {
        {"1, 2", 2, 1, 2, 0, 0}, {"1,2,3,4", 4, 1, 2, 3, 4}, {"  -1.5,\t2e1,3 trailing", 3, -1.5f, 20, 3, 0},
        {"1 ,2", 1, 1, 0, 0, 0}, // a comma must follow its number
        {"x,1", 0, 0, 0, 0, 0},  {"", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The nines appear in no case, so a target left untouched would show up below.
        gx::Vec2 v2(9, 9);
        gx::Vec3 v3(9, 9, 9);
        gx::Vec4 v4(9, 9, 9, 9);
        // Surplus numbers are ignored: "1,2,3,4" satisfies all three parsers, which take the first
        // two, three or four.
        EXPECT_EQ(Properties::parseVec2(c.text, &v2), c.count >= 2);
        EXPECT_EQ(Properties::parseVec3(c.text, &v3), c.count >= 3);
        EXPECT_EQ(Properties::parseVec4(c.text, &v4), c.count >= 4);
        if (c.count >= 2)
            EXPECT_TRUE(v2.x == c.x && v2.y == c.y);
        else
            EXPECT_TRUE(v2.x == 0 && v2.y == 0);
        if (c.count >= 3)
            EXPECT_TRUE(v3.x == c.x && v3.y == c.y && v3.z == c.z);
        else
            EXPECT_TRUE(v3.x == 0 && v3.y == 0 && v3.z == 0);
        if (c.count >= 4)
            EXPECT_TRUE(v4.x == c.x && v4.y == c.y && v4.z == c.z && v4.w == c.w);
        else
            EXPECT_TRUE(v4.x == 0 && v4.y == 0 && v4.z == 0 && v4.w == 0);
    }
    // Null text fails even without a target, and good text with a null target still reports
    // success, so a caller can test the form alone.
    EXPECT_FALSE(Properties::parseVec2(nullptr, nullptr));
    EXPECT_TRUE(Properties::parseVec3("1,2,3", nullptr));
}

TEST(PropertiesParsers, AxisAngle) {
    gx::Quaternion q(9, 9, 9, 9);
    // The angle is in degrees. 180 about z gives sin 90 = 1 for z and cos 90 = 0 for w; without
    // normalising, the axis length of 2 would show in z.
    ASSERT_TRUE(Properties::parseAxisAngle("0,0,2,180", &q)); // the axis is normalised
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
    EXPECT_NEAR(q.z, 1.0f, 1e-6f);
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);
    ASSERT_TRUE(Properties::parseAxisAngle("1,0,0,90", &q));
    // Half of 90 degrees is 45, whose sine and cosine are both the square root of 0.5.
    EXPECT_NEAR(q.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
    EXPECT_FALSE(Properties::parseAxisAngle("1,0,0", &q));
    // A failed parse leaves the identity rotation, with w at 1, and not four zeros as the vector
    // parsers do.
    EXPECT_TRUE(q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1);
    // Filled with nines again, because the identity left by the previous failure would hide a
    // missing reset.
    q = gx::Quaternion(9, 9, 9, 9);
    EXPECT_FALSE(Properties::parseAxisAngle(nullptr, &q));
    EXPECT_TRUE(q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1);
}

TEST(PropertiesParsers, Colours) {
    struct Case {
        const char* text;
        bool ok3, ok4;
        gx::Vec4 expected; // x, y, z for the Vec3 form when ok3
    };
    // The digit count decides which overload accepts the text: six after "#" for Vec3, eight for
    // Vec4, and neither takes the other's form. Each pair becomes a value from 0 to 1, so 80 is
    // 128 / 255, about 0.502.
    const Case cases[] = {
        {"#FF0000", true, false, gx::Vec4(1, 0, 0, 0)},
        {"#00ff80", true, false, gx::Vec4(0, 1, 128 / 255.0f, 0)},
        {"#FF000080", false, true, gx::Vec4(1, 0, 0, 128 / 255.0f)},
        {"#F00", false, false, gx::Vec4()},
        {"FF0000", false, false, gx::Vec4()},
        {"#GGGGGG", false, false, gx::Vec4()},
        {"FF0000FF", false, false, gx::Vec4()},
        {nullptr, false, false, gx::Vec4()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        gx::Vec3 v3(9, 9, 9);
        gx::Vec4 v4(9, 9, 9, 9);
        EXPECT_EQ(Properties::parseColor(c.text, &v3), c.ok3);
        EXPECT_EQ(Properties::parseColor(c.text, &v4), c.ok4);
        // On failure the target is cleared to zeros, so the nines must be gone in that case too.
        const gx::Vec4 want3 = c.ok3 ? c.expected : gx::Vec4(0, 0, 0, 0);
        const gx::Vec4 want4 = c.ok4 ? c.expected : gx::Vec4(0, 0, 0, 0);
        EXPECT_NEAR(v3.x, want3.x, 1e-6f);
        EXPECT_NEAR(v3.y, want3.y, 1e-6f);
        EXPECT_NEAR(v3.z, want3.z, 1e-6f);
        EXPECT_NEAR(v4.x, want4.x, 1e-6f);
        EXPECT_NEAR(v4.y, want4.y, 1e-6f);
        EXPECT_NEAR(v4.z, want4.z, 1e-6f);
        EXPECT_NEAR(v4.w, want4.w, 1e-6f);
    }
}

TEST(PropertiesValues, TypedGettersReadResolvedValues) {
    std::unique_ptr<Properties> root = load(fixtureDir() + "variables.properties");
    ASSERT_NE(root, nullptr);
    Properties* derived = root->getNamespace("derived", false, false);
    ASSERT_NE(derived, nullptr);
    gx::Vec3 colour;
    EXPECT_TRUE(derived->getVec3("colour", &colour));
    EXPECT_TRUE(colour.x == 1 && colour.y == 0 && colour.z == 0);
    // The type and the vector are both judged on the text after variables are resolved.
    EXPECT_EQ(derived->getType("colour"), Properties::VEC3);
    root->setString("hex", "#0000FF");
    EXPECT_TRUE(root->getColor("hex", &colour));
    // The last pair, FF, is 255 / 255.
    EXPECT_EQ(colour.z, 1.0f);
    gx::Vec2 v2;
    EXPECT_FALSE(root->getVec2("missing", &v2));
}

TEST(PropertiesTree, IterationWrapsAround) {
    std::unique_ptr<Properties> root = load(fixtureDir() + "properties.properties");
    ASSERT_NE(root, nullptr);
    std::vector<std::string> first, second;
    while (const char* name = root->getNextProperty())
        first.push_back(name);
    // No rewind is needed: the null that ended the first loop put the cursor back before the first
    // property.
    while (const char* name = root->getNextProperty())
        second.push_back(name);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.front(), "a");
    // A repeated name stays as two properties, and the iteration meets both.
    EXPECT_EQ(std::count(first.begin(), first.end(), "repeated"), 2);

    std::unique_ptr<Properties> blocks = load(fixtureDir() + "blocks.properties");
    ASSERT_NE(blocks, nullptr);
    Properties* a = blocks->getNextNamespace();
    ASSERT_NE(a, nullptr);
    EXPECT_NE(blocks->getNextNamespace(), a);
    // rewind also works in the middle of a walk, so the first block comes next again.
    blocks->rewind();
    EXPECT_EQ(blocks->getNextNamespace(), a);
}

TEST(PropertiesTree, CursorReadsAndWrites) {
    std::unique_ptr<Properties> root = load(fixtureDir() + "properties.properties");
    ASSERT_NE(root, nullptr);
    // A null name means the property under the cursor, and before the first getNextProperty there
    // is none, so writing fails and reading gives the default.
    EXPECT_FALSE(root->setString(nullptr, "x")); // the cursor is on nothing yet
    EXPECT_EQ(root->getString(), nullptr);
    EXPECT_STREQ(root->getString(nullptr, "dflt"), "dflt");
    ASSERT_STREQ(root->getNextProperty(), "a");
    EXPECT_STREQ(root->getString(), "b = c");
    // A null value is stored as an empty string; the property itself remains.
    EXPECT_TRUE(root->setString(nullptr, nullptr));
    EXPECT_STREQ(root->getString("a"), "");
    // The first of a repeated name is the one read and replaced.
    EXPECT_STREQ(root->getString("repeated"), "1");
    EXPECT_TRUE(root->setString("repeated", "one"));
    EXPECT_STREQ(root->getString("repeated"), "one");
    // An appended property is met at the end of an iteration in progress.
    EXPECT_TRUE(root->setString("appended", "z"));
    std::string last;
    while (const char* name = root->getNextProperty())
        last = name;
    EXPECT_EQ(last, "appended");
    EXPECT_TRUE(root->exists("appended"));
    EXPECT_FALSE(root->exists("absent"));
    EXPECT_FALSE(root->exists(nullptr));
}

TEST(PropertiesTree, NamespaceLookup) {
    std::unique_ptr<Properties> root = load(fixtureDir() + "blocks.properties");
    ASSERT_NE(root, nullptr);
    // By default the search goes by id through the whole tree. The same id is not found among the
    // direct children below, so this block lies deeper.
    Properties* first = root->getNamespace("first");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->getNamespace(), "pass");
    EXPECT_EQ(root->getNamespace("first", false, false), nullptr);
    // By namespace, depth first: material's subtree comes before the later blocks.
    Properties* pass = root->getNamespace("pass", true);
    ASSERT_NE(pass, nullptr);
    EXPECT_STREQ(pass->getId(), "first");
    Properties* inner = root->getNamespace("inner", true);
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(inner->getId(), "one");
    EXPECT_EQ(root->getNamespace("technique", true, false), nullptr);
    EXPECT_EQ(root->getNamespace(nullptr), nullptr);
}

TEST(PropertiesTree, Variables) {
    std::unique_ptr<Properties> root = load(fixtureDir() + "variables.properties");
    ASSERT_NE(root, nullptr);
    Properties* block = root->getNamespace("block", true, false);
    ASSERT_NE(block, nullptr);
    Properties* inner = block->getNamespace("inner", true, false);
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(inner->getVariable("local"), "here");
    EXPECT_STREQ(inner->getVariable("c"), "2");
    // Lookup goes outward from a block to its parents and not inward, so the root does not see a
    // variable defined further in.
    EXPECT_EQ(root->getVariable("local"), nullptr);
    EXPECT_STREQ(root->getVariable("local", "dflt"), "dflt");
    // A name written as "${c}" asks for the variable itself and not for a property.
    EXPECT_STREQ(root->getString("${c}"), "2");
    EXPECT_STREQ(root->getString("${nope}", "dflt"), "dflt");
    EXPECT_STREQ(root->getString("undefined", "dflt"), "dflt");
    // Setting changes the outermost definition; a new name stays in the block asked.
    inner->setVariable("c", "3");
    // The change was made through inner but is seen from the root, so no separate copy of c was
    // created in the inner block.
    EXPECT_STREQ(root->getVariable("c"), "3");
    inner->setVariable("fresh", nullptr);
    // A null value is stored as an empty string, and the new variable is not visible from the
    // enclosing block.
    EXPECT_STREQ(inner->getVariable("fresh"), "");
    EXPECT_EQ(block->getVariable("fresh"), nullptr);
    // Names longer than 255 characters are refused rather than cut.
    const std::string longName(256, 'v');
    // 256 characters are one over the limit, so the reference does not resolve and the default
    // comes back.
    root->setString("long", ("${" + longName + "}").c_str());
    root->setVariable(longName.c_str(), "x");
    EXPECT_STREQ(root->getString("long", "dflt"), "dflt");
    const std::string maxName(255, 'v');
    root->setString("max", ("${" + maxName + "}").c_str());
    // Defined after the property that refers to it, which works because the reference is resolved
    // by the read below.
    root->setVariable(maxName.c_str(), "y");
    EXPECT_STREQ(root->getString("max"), "y");
}
