/*
 * Runs grid effects over one fixed rectangle and compares the points or tile corners they write
 * with reference tables and worked values, without looking at a drawn picture. A test usually
 * makes an effect, puts it on a fresh node through started, and calls update with a progress from
 * 0 to 1 itself; the start has to come first, because it gives the node the grid that update
 * writes to. The sequence test goes through run instead, where the Director's action manager turns
 * delta times into progress. The reference tables are included inside the anonymous namespace,
 * after the row structs they are made of.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "2d/Grid3D.h"
#include "2d/NodeGrid.h"
#include "2d/TiledGrid3D.h"
#include "actions/ActionGrid3D.h"
#include "actions/ActionInstant.h"
#include "actions/ActionManager.h"
#include "actions/ActionTiledGrid.h"
#include "actions/ActionTween.h"
#include "actions/PageTurn3D.h"
#include "actions/ReverseTime.h"
#include "actions/Sequence.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "engine/2d/SpriteTestSupport.h"

using gx::Size;
using gx::Vec2;
using gx::Vec3;

namespace {

// One expected point: at progress t the effect has grid point (i, j) at (x, y, z). Rows with the
// same effect and time should stand together, since the test builds a new grid whenever that pair
// changes from one row to the next.
struct VertexRow {
    const char* effect;
    float t;
    int i;
    int j;
    float x;
    float y;
    float z;
};

// One expected tile. The twelve values are x, y, z of the bottom left, bottom right, top left and
// top right corner in turn, so corners[5] is the z of the bottom right one.
struct TileRow {
    const char* effect;
    float t;
    int i;
    int j;
    float corners[12];
};

// One expected result of a fade's testFunc for tile (i, j) at time t, where 1 stands for a whole
// tile and 0 for one that is gone.
struct FadeDistance {
    const char* effect;
    float t;
    int i;
    int j;
    float distance;
};

#include "engine/actions/GridReferences.inc"

// The rectangle every reference effect runs over.
const gx::Rect kRect(10, 20, 200, 120);

// The effects of the reference tables, made with the tables' parameters.
gx::GridAction* makeEffect(const std::string& name) {
    // These parameters and the stored tables belong together: changing a number here moves the
    // points away from their references. A name that matches no branch ends in the null return,
    // which the two table tests catch with an assertion.
    if (name == "Waves3D")
        return gx::Waves3D::create(1, Size(4, 3), 2, 15);
    if (name == "Ripple3D")
        return gx::Ripple3D::create(1, Size(4, 3), Vec2(60, 50), 80, 3, 12);
    if (name == "Liquid")
        return gx::Liquid::create(1, Size(4, 3), 2, 10);
    // A single cell has four points and all of them lie on the border, so this case has no inner
    // point for Liquid to move.
    if (name == "Liquid1x1")
        return gx::Liquid::create(1, Size(1, 1), 2, 10);
    if (name == "Waves")
        return gx::Waves::create(1, Size(4, 3), 2, 8, true, true);
    if (name == "Twirl")
        return gx::Twirl::create(1, Size(4, 3), Vec2(110, 80), 1, 3);
    if (name == "Lens3D")
        return gx::Lens3D::create(1, Size(4, 3), Vec2(110, 80), 70);
    if (name == "Lens3DConcave") {
        gx::Lens3D* lens = gx::Lens3D::create(1, Size(4, 3), Vec2(60, 60), 70);
        // The strength and the concave switch are no arguments of create, so they are set here,
        // before the caller starts the effect.
        lens->setLensEffect(0.5f);
        lens->setConcave(true);
        return lens;
    }
    if (name == "FlipX3D")
        return gx::FlipX3D::create(1);
    if (name == "FlipY3D")
        return gx::FlipY3D::create(1);
    if (name == "PageTurn3D")
        return gx::PageTurn3D::create(1, Size(4, 3));
    if (name == "FadeOutTRTiles")
        return gx::FadeOutTRTiles::create(1, Size(4, 4));
    if (name == "FadeOutBLTiles")
        return gx::FadeOutBLTiles::create(1, Size(4, 4));
    if (name == "FadeOutUpTiles")
        return gx::FadeOutUpTiles::create(1, Size(4, 4));
    if (name == "FadeOutDownTiles")
        return gx::FadeOutDownTiles::create(1, Size(4, 4));
    if (name == "WavesTiles3D")
        return gx::WavesTiles3D::create(1, Size(4, 3), 2, 20);
    if (name == "JumpTiles3D")
        return gx::JumpTiles3D::create(1, Size(4, 3), 2, 30);
    if (name == "ShuffleTiles")
        return gx::ShuffleTiles::create(1, Size(4, 3), 7);
    if (name == "ShuffleTiles2x2")
        return gx::ShuffleTiles::create(1, Size(2, 2), 7);
    if (name == "TurnOffTiles")
        return gx::TurnOffTiles::create(1, Size(5, 2));
    if (name == "SplitRows")
        return gx::SplitRows::create(1, 3);
    if (name == "SplitCols")
        return gx::SplitCols::create(1, 3);
    return nullptr;
}

// The engine's and numpy's sines may differ in the last bit; PageTurn3D chains several.
bool near(float actual, float expected) {
    // The allowance has an absolute and a relative part. For an expected 200 it is 0.0001 + 0.004
    // = 0.0041; for an expected 0 the absolute part alone remains, and without it the smallest
    // rounding error near zero would fail.
    return std::fabs(actual - expected) <= 1e-4f + 2e-5f * std::fabs(expected);
}

std::string where(const char* effect, float t, int i, int j) {
    // std::to_string writes a float with six decimals, so times that differ by less than that give
    // the same text. This matters because the table tests use the text, with i and j set to 0, as
    // the key of an effect and time pair.
    return std::string(effect) + " t=" + std::to_string(t) + " (" + std::to_string(i) + "," +
           std::to_string(j) + ")";
}

std::vector<float> flatten(const gx::Quad3& q) {
    // The order is the one of TileRow::corners, so an index means the same coordinate in both. A
    // hidden tile comes out as twelve zeros, which the tests for hidden tiles compare with
    // directly.
    return {q.bl.x, q.bl.y, q.bl.z, q.br.x, q.br.y, q.br.z, q.tl.x, q.tl.y, q.tl.z, q.tr.x, q.tr.y, q.tr.z};
}

// Every current point or tile corner of the node's grid, in grid order.
std::vector<float> gridValues(gx::NodeGrid* node) {
    std::vector<float> values;
    // The node must already have a grid here, so the effect has to be started before its values
    // are read.
    gx::GridBase* base = node->getGrid();
    const Size size = base->getGridSize();
    if (auto* grid = dynamic_cast<gx::Grid3D*>(base)) {
        // A vertex grid has one point more than it has cells in each direction, hence the <=: 4 x
        // 3 cells give 5 * 4 = 20 points and 60 values.
        for (int i = 0; i <= size.width; ++i) {
            for (int j = 0; j <= size.height; ++j) {
                const Vec3 v = grid->getVertex(Vec2(i, j));
                values.insert(values.end(), {v.x, v.y, v.z});
            }
        }
    } else if (auto* tiles = dynamic_cast<gx::TiledGrid3D*>(base)) {
        // Tiles do not share corners, so each one brings twelve values of its own: 4 x 3 tiles
        // give 144.
        for (int i = 0; i < size.width; ++i) {
            for (int j = 0; j < size.height; ++j) {
                const std::vector<float> q = flatten(tiles->getTile(Vec2(i, j)));
                values.insert(values.end(), q.begin(), q.end());
            }
        }
    }
    // A grid of neither kind leaves the list empty, and two empty lists compare as equal.
    return values;
}

// A node that takes tween values.
class TweenNode : public gx::Node, public gx::ActionTweenDelegate {
public:
    // Storing key and value as one string lets a single comparison of the list check the key, the
    // value and the order of the calls.
    void applyTweenValue(float value, const std::string& key) override {
        received.push_back(key + "=" + fmt(value));
    }
    static std::string fmt(float value) {
        char text[32];
        // %g drops trailing zeros, so 10 becomes "10" and 12.5 stays "12.5".
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        return text;
    }
    std::vector<std::string> received;
};

class GridActions : public SpriteGLTest {
protected:
    // A node grid over the reference rectangle with the effect started on it.
    gx::NodeGrid* started(gx::GridAction* action) {
        gx::NodeGrid* node = gx::NodeGrid::create(kRect);
        // Starting the action directly, without the action manager, leaves the progress to the
        // test, which may then call update with any t, also a smaller one than before.
        action->startWithTarget(node);
        return node;
    }
    // Runs the action on the node through the Director's manager, one step per delta time.
    void run(gx::Node* node, gx::Action* action, std::initializer_list<float> dts) {
        // The manager is shared by all nodes of a test, so a later run also steps actions that an
        // earlier run left unfinished.
        gx::ActionManager* manager = director->getActionManager();
        manager->addAction(action, node, false);
        // The lists begin with a delta of 0, which starts the action at its beginning; the deltas
        // after it add up to the elapsed time.
        for (float dt : dts)
            manager->update(dt);
    }
};

} // namespace

// The effect is made, started and updated once for each run of rows with the same effect and time;
// the rows that follow read their points from that same grid.
TEST_F(GridActions, VertexEffectsMatchTheFloat32References) {
    std::string current;
    gx::NodeGrid* node = nullptr;
    std::unique_ptr<gx::ReleasePool> pool;
    for (const VertexRow& row : kVertexRows) {
        const std::string key = where(row.effect, row.t, 0, 0);
        if (key != current) {
            // Each grid holds a window-sized picture: one at a time.
            pool.reset();
            // The old pool has to be gone before this line: the new expression runs before reset
            // deletes the old object, so a single reset would let two pools, and two grids, exist
            // at once.
            pool.reset(new gx::ReleasePool("grid case"));
            current = key;
            gx::GridAction* action = makeEffect(row.effect);
            ASSERT_NE(action, nullptr) << row.effect;
            node = started(action);
            // This check is what makes the static_cast below valid for all rows that share the
            // grid.
            ASSERT_NE(dynamic_cast<gx::Grid3D*>(node->getGrid()), nullptr) << row.effect;
            action->update(row.t);
        }
        const Vec3 v = static_cast<gx::Grid3D*>(node->getGrid())->getVertex(Vec2(row.i, row.j));
        EXPECT_TRUE(near(v.x, row.x) && near(v.y, row.y) && near(v.z, row.z))
            << where(row.effect, row.t, row.i, row.j) << ": (" << v.x << ", " << v.y << ", " << v.z
            << "), expected (" << row.x << ", " << row.y << ", " << row.z << ")";
    }
}

// Groups its rows by key as the vertex test does, but expects a tile grid and checks all twelve
// corner values, so a failure names the coordinate that is off.
TEST_F(GridActions, TileEffectsMatchTheFloat32References) {
    std::string current;
    gx::NodeGrid* node = nullptr;
    std::unique_ptr<gx::ReleasePool> pool;
    for (const TileRow& row : kTileRows) {
        const std::string key = where(row.effect, row.t, 0, 0);
        if (key != current) {
            // Emptying the pool also ends the life of the previous node and effect, so node must
            // not be used again until started has set it anew.
            pool.reset();
            pool.reset(new gx::ReleasePool("tile case"));
            current = key;
            gx::GridAction* action = makeEffect(row.effect);
            ASSERT_NE(action, nullptr) << row.effect;
            node = started(action);
            ASSERT_NE(dynamic_cast<gx::TiledGrid3D*>(node->getGrid()), nullptr) << row.effect;
            action->update(row.t);
        }
        const std::vector<float> q =
            flatten(static_cast<gx::TiledGrid3D*>(node->getGrid())->getTile(Vec2(row.i, row.j)));
        for (int k = 0; k < 12; ++k)
            EXPECT_TRUE(near(q[k], row.corners[k])) << where(row.effect, row.t, row.i, row.j) << " value "
                                                    << k << ": " << q[k] << ", expected " << row.corners[k];
    }
}

TEST_F(GridActions, FadeDistancesFollowTheirCorners) {
    for (const FadeDistance& row : kFadeDistances) {
        gx::ReleasePool pool("fade case");
        // The cast requires each row to name an effect of the FadeOutTRTiles family.
        auto* fade = static_cast<gx::FadeOutTRTiles*>(makeEffect(row.effect));
        // testFunc needs the grid size given to create but no target, so the effect is never
        // started here.
        const float distance = fade->testFunc(Size(row.i, row.j), row.t);
        EXPECT_TRUE(near(distance, row.distance))
            << where(row.effect, row.t, row.i, row.j) << ": " << distance << ", expected " << row.distance;
    }
    // The Part's 4 x 4 examples at t = 1: the corner tile gone, (1, 1) almost, (3, 3) shrunk.
    gx::FadeOutTRTiles* tr = gx::FadeOutTRTiles::create(1, Size(4, 4));
    EXPECT_EQ(tr->testFunc(Size(0, 0), 1.0f), 0.0f);
    // For tile (1, 1) the base is (1 + 1) / (4 + 4) = 0.25, and 0.25 to the sixth is about
    // 0.00024. Tile (3, 3) has 6 / 8 = 0.75, which gives about 0.178.
    EXPECT_FLOAT_EQ(tr->testFunc(Size(1, 1), 1.0f), std::pow(2.0f / 8.0f, 6.0f));
    EXPECT_FLOAT_EQ(tr->testFunc(Size(3, 3), 1.0f), std::pow(6.0f / 8.0f, 6.0f));
    EXPECT_EQ(tr->testFunc(Size(3, 3), 0.0f), 1.0f);
    // Falling down hides every row at the end, row 0 included.
    gx::FadeOutDownTiles* down = gx::FadeOutDownTiles::create(1, Size(4, 4));
    gx::NodeGrid* node = started(down);
    down->update(1.0f);
    auto* grid = static_cast<gx::TiledGrid3D*>(node->getGrid());
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(flatten(grid->getTile(Vec2(i, j))), std::vector<float>(12, 0.0f)) << i << "," << j;
}

TEST_F(GridActions, TheEdgeCasesOfTheEffects) {
    // Liquid leaves a 1 x 1 grid and every border point where they were.
    gx::Liquid* liquid = gx::Liquid::create(1, Size(4, 3), 2, 10);
    gx::NodeGrid* node = started(liquid);
    // The time is one at which the six inner points, i from 1 to 3 and j from 1 to 2, are all off
    // their places in x or y.
    liquid->update(0.3f);
    auto* grid = static_cast<gx::Grid3D*>(node->getGrid());
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 3; ++j) {
            const bool border = i == 0 || j == 0 || i == 4 || j == 3;
            const Vec3 v = grid->getVertex(Vec2(i, j));
            const Vec3 base = grid->getOriginalVertex(Vec2(i, j));
            // The comparison works both ways: a border point that moved fails, and so does an
            // inner point that stayed.
            EXPECT_EQ(border, v.x == base.x && v.y == base.y) << i << "," << j;
        }
    }

    // FlipX3D at t = 0 sets the left corners' x to 0 and leaves the right ones.
    gx::FlipX3D* flip = gx::FlipX3D::create(1);
    node = started(flip);
    flip->update(0.0f);
    grid = static_cast<gx::Grid3D*>(node->getGrid());
    EXPECT_EQ(grid->getVertex(Vec2(0, 0)).x, 0.0f);
    EXPECT_EQ(grid->getVertex(Vec2(0, 1)).x, 0.0f);
    // The right edge of the rectangle is its left edge plus its width, 10 + 200 = 210.
    EXPECT_EQ(grid->getVertex(Vec2(1, 0)).x, 210.0f);
    // The flip works on a single cell, so two columns make the init return false.
    EXPECT_FALSE(flip->initWithSize(Size(2, 1), 1.0f));

    // PageTurn3D draws its grid with depth testing.
    gx::PageTurn3D* page = gx::PageTurn3D::create(1, Size(4, 3));
    node = started(page);
    EXPECT_TRUE(static_cast<gx::Grid3D*>(node->getGrid())->getNeedDepthTestForBlit());

    // Grids that cannot be built are refused.
    EXPECT_EQ(gx::Waves3D::create(1, Size(0, 3), 1, 1), nullptr);
    EXPECT_EQ(gx::ShuffleTiles::create(1, Size(2, -1), 7), nullptr);
    EXPECT_EQ(gx::SplitRows::create(1, 0), nullptr);
}

TEST_F(GridActions, Lens3DWritesOnlyWhenItsPositionChanged) {
    gx::Lens3D* lens = gx::Lens3D::create(1, Size(4, 3), Vec2(110, 80), 70);
    gx::NodeGrid* node = started(lens);
    auto* grid = static_cast<gx::Grid3D*>(node->getGrid());
    // The first update writes the lens although no position was set after create. Point (2, 1)
    // lies at (10 + 2 * 50, 20 + 40) = (110, 60), 20 away from the centre and so inside the radius
    // of 70.
    lens->update(0.0f);
    const float bulge = grid->getVertex(Vec2(2, 1)).z;
    EXPECT_GT(bulge, 0.0f);

    // A mark of our own survives updates while the lens stays where it is.
    grid->setVertex(Vec2(2, 1), Vec3(0, 0, -5));
    lens->update(0.5f);
    // Floats near 80 are about 0.0000076 apart, so this literal rounds to exactly 80 and the lens
    // has not moved.
    lens->setPosition(Vec2(110, 80.0000001f));
    lens->update(0.7f);
    EXPECT_EQ(grid->getVertex(Vec2(2, 1)).z, -5.0f);

    // A real move makes the next update write the grid again, which replaces the mark with the
    // bulge.
    lens->setPosition(Vec2(110, 81));
    lens->update(0.7f);
    EXPECT_GT(grid->getVertex(Vec2(2, 1)).z, 0.0f);
    EXPECT_EQ(lens->getPosition().y, 81.0f);
}

// A clone takes the arguments of create but not what setters changed afterwards: the rate is back
// at 1 and the lens strength at its default of 0.7.
TEST_F(GridActions, ClonesStartFromTheConstructionValues) {
    gx::Waves3D* waves = gx::Waves3D::create(2, Size(4, 3), 2, 15);
    waves->setAmplitudeRate(0.5f);
    gx::Waves3D* copy = waves->clone();
    EXPECT_EQ(copy->getAmplitudeRate(), 1.0f);
    EXPECT_EQ(copy->getAmplitude(), 15.0f);
    EXPECT_EQ(copy->getDuration(), 2.0f);
    EXPECT_EQ(copy->getGridSize().width, 4.0f);

    gx::Lens3D* lens = gx::Lens3D::create(1, Size(4, 3), Vec2(60, 60), 70);
    lens->setLensEffect(0.5f);
    lens->setConcave(true);
    gx::Lens3D* lensCopy = lens->clone();
    EXPECT_EQ(lensCopy->getLensEffect(), 0.7f);
    gx::NodeGrid* node = started(lensCopy);
    lensCopy->update(0.0f);
    // Convex again: a point inside the lens rises.
    EXPECT_GT(static_cast<gx::Grid3D*>(node->getGrid())->getVertex(Vec2(2, 1)).z, 0.0f);

    // The instant grid actions copy themselves as their reverse.
    EXPECT_NE(gx::ReuseGrid::create(2)->reverse(), nullptr);
    EXPECT_NE(gx::StopGrid::create()->reverse(), nullptr);
}

// Each effect reversed shows at time t what the effect shows at 1 - t.
TEST_F(GridActions, ReverseRunsEveryEffectBackwards) {
    const char* effects[] = {
        "Waves3D",        "Ripple3D",       "Liquid",           "Waves",        "Twirl",
        "Lens3D",         "FlipX3D",        "FlipY3D",          "PageTurn3D",   "FadeOutTRTiles",
        "FadeOutBLTiles", "FadeOutUpTiles", "FadeOutDownTiles", "WavesTiles3D", "JumpTiles3D",
        "ShuffleTiles",   "TurnOffTiles",   "SplitRows",        "SplitCols"};
    // Factories are kept instead of effects, because each case needs two separate instances, one
    // to run forward and one to wrap in its reverse.
    std::vector<std::function<gx::GridAction*()>> makers;
    for (const char* name : effects)
        makers.push_back([name] { return makeEffect(name); });
    // The random effects have no rows in the reference tables, so makeEffect does not know them
    // and they are made here.
    makers.push_back([] { return gx::Shaky3D::create(1, Size(4, 3), 4, true); });
    makers.push_back([] { return gx::ShakyTiles3D::create(1, Size(4, 3), 4, true); });
    makers.push_back([] { return gx::ShatteredTiles3D::create(1, Size(4, 3), 4, false); });

    for (const auto& make : makers) {
        for (float t : {0.0f, 0.25f, 1.0f}) {
            gx::ReleasePool pool("reverse case");
            gx::GridAction* forward = make();
            // The reverse must be a ReverseTime around the effect, not an effect with changed
            // parameters.
            auto* backward = dynamic_cast<gx::ReverseTime*>(make()->reverse());
            ASSERT_NE(backward, nullptr);
            EXPECT_EQ(backward->getDuration(), forward->getDuration());
            gx::NodeGrid* a = started(forward);
            gx::NodeGrid* b = gx::NodeGrid::create(kRect);
            backward->startWithTarget(b);
            // The generator gets the same seed before each of the two updates, so effects that
            // draw random offsets while updating draw the same ones. Both starts lie before the
            // seeding, so what an effect draws at its start is not covered by it.
            std::srand(11);
            forward->update(1.0f - t);
            std::srand(11);
            backward->update(t);
            // The values may be compared exactly, since both sides compute from the same progress:
            // t = 0.25 becomes 0.75 without rounding. The loop variable is a reference into
            // makers, so the pointer difference is the effect's index.
            EXPECT_EQ(gridValues(a), gridValues(b)) << "effect " << &make - &makers[0] << " t=" << t;
        }
    }
}

TEST_F(GridActions, ShakesStayInTheirRangeAndARangeBelowOneKeepsStill) {
    gx::Shaky3D* shaky = gx::Shaky3D::create(1, Size(4, 3), 3, true);
    gx::NodeGrid* node = started(shaky);
    shaky->update(0.5f);
    auto* grid = static_cast<gx::Grid3D*>(node->getGrid());
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 3; ++j) {
            const Vec3 v = grid->getVertex(Vec2(i, j));
            const Vec3 base = grid->getOriginalVertex(Vec2(i, j));
            // The points start at whole coordinates, x at 10, 60 and so on up to 210 and y at 20,
            // 60, 100 and 140, so the differences are exact and trunc can test for whole steps. A
            // range of 3 allows the six values from -3 to 2; 3 itself is excluded.
            for (float d : {v.x - base.x, v.y - base.y, v.z - base.z}) {
                EXPECT_EQ(d, std::trunc(d));
                EXPECT_GE(d, -3.0f);
                EXPECT_LE(d, 2.0f);
            }
        }
    }

    for (gx::GridAction* still :
         {static_cast<gx::GridAction*>(gx::Shaky3D::create(1, Size(4, 3), 0, true)),
          static_cast<gx::GridAction*>(gx::ShakyTiles3D::create(1, Size(4, 3), -2, true)),
          static_cast<gx::GridAction*>(gx::ShatteredTiles3D::create(1, Size(4, 3), 0, true))}) {
        gx::NodeGrid* stillNode = started(still);
        // The values are read after the start, since that is what gives the node its grid.
        const std::vector<float> before = gridValues(stillNode);
        still->update(0.5f);
        EXPECT_EQ(gridValues(stillNode), before);
    }

    // Shattered tiles scatter once and stay.
    gx::ShatteredTiles3D* shattered = gx::ShatteredTiles3D::create(1, Size(4, 3), 5, true);
    node = started(shattered);
    shattered->update(0.1f);
    const std::vector<float> scattered = gridValues(node);
    // No seed is set between the two updates, so a second scattering would draw other offsets and
    // show up as a difference.
    shattered->update(0.9f);
    EXPECT_EQ(gridValues(node), scattered);
}

TEST_F(GridActions, SeededOrdersRepeatAndLeaveTheSharedGeneratorAlone) {
    // The 4 x 3 order of seed 7 on every start, tile k ending on cell order[k].
    gx::ShuffleTiles* shuffle = gx::ShuffleTiles::create(1, Size(4, 3), 7);
    // The second start must build the order anew from the seed; shuffling the already shuffled
    // order once more would give other deltas.
    for (int start = 0; start < 2; ++start) {
        started(shuffle);
        for (int k = 0; k < 12; ++k) {
            // Tiles are numbered column by column with three to a column, so tile 5 is (1, 2). If
            // its place in the order held 10, its goal would be cell (3, 1) and its delta (2, -1).
            const int i = k / 3;
            const int j = k % 3;
            const Size delta = shuffle->getDelta(Size(i, j));
            EXPECT_EQ(delta.width, static_cast<float>(kShuffleOrder[k] / 3) - i)
                << "start " << start << " tile " << k;
            EXPECT_EQ(delta.height, static_cast<float>(kShuffleOrder[k] % 3) - j)
                << "start " << start << " tile " << k;
        }
    }

    // Another user's draws are the same with a seeded shuffle starting in between.
    std::srand(1234);
    // The elements of a braced list are evaluated from left to right, so first[0] is the first
    // draw.
    const int first[3] = {std::rand(), std::rand(), std::rand()};
    std::srand(1234);
    const int a = std::rand();
    // The two seeded effects start between the first and the second draw; a single call of
    // std::rand by either of them would shift b and c.
    started(gx::ShuffleTiles::create(1, Size(8, 8), 7));
    started(gx::TurnOffTiles::create(1, Size(8, 8), 3));
    const int b = std::rand();
    const int c = std::rand();
    EXPECT_EQ(a, first[0]);
    EXPECT_EQ(b, first[1]);
    EXPECT_EQ(c, first[2]);

    // The all-ones seed leaves the order to the shared generator's state.
    gx::ShuffleTiles* free = gx::ShuffleTiles::create(1, Size(4, 3), static_cast<unsigned int>(-1));
    std::srand(99);
    started(free);
    // Each delta is packed into one number. The width lies between -3 and 3 and the height between
    // -2 and 2, so width * 10 + height differs for different deltas.
    std::vector<float> deltas;
    for (int k = 0; k < 12; ++k)
        deltas.push_back(free->getDelta(Size(k / 3, k % 3)).width * 10 +
                         free->getDelta(Size(k / 3, k % 3)).height);
    // The same state before the second start must lead to the same order, which shows that the
    // order comes from std::rand.
    std::srand(99);
    started(free);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(free->getDelta(Size(k / 3, k % 3)).width * 10 + free->getDelta(Size(k / 3, k % 3)).height,
                  deltas[static_cast<std::size_t>(k)]);
}

TEST_F(GridActions, TurnOffTilesHidesTheFirstTilesOfItsOrder) {
    gx::TurnOffTiles* off = gx::TurnOffTiles::create(1, Size(5, 2));
    gx::NodeGrid* node = started(off);
    // Ten tiles at progress 0.35 make 3.5, and the fraction is dropped: three tiles are hidden.
    off->update(0.35f);
    auto* grid = static_cast<gx::TiledGrid3D*>(node->getGrid());
    for (int k = 0; k < 10; ++k) {
        // Two tiles stand in a column, so the quotient by 2 is the column and the remainder the
        // row.
        const Vec2 pos(kTurnOffOrder[k] / 2, kTurnOffOrder[k] % 2);
        const bool hidden = flatten(grid->getTile(pos)) == std::vector<float>(12, 0.0f);
        EXPECT_EQ(hidden, k < 3) << "order place " << k;
    }
    // Going back shows them all again.
    off->update(0.0f);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(flatten(grid->getTile(Vec2(k / 2, k % 2))),
                  flatten(grid->getOriginalTile(Vec2(k / 2, k % 2))));
}

TEST_F(GridActions, SequencesStartFlatUnlessTheGridIsReused) {
    gx::NodeGrid* plain = gx::NodeGrid::create(kRect);
    // The reference holds the first grid beyond its time on the node, so that it can still be
    // compared and asked for its state afterwards.
    gx::RefPtr<gx::GridBase> firstGrid;
    // The call sits between the two effects in the sequence, at the one moment when the first has
    // finished and the second has not yet started.
    auto keep = gx::CallFunc::create([&] { firstGrid.reset(plain->getGrid()); });
    // The deltas add up to 0.65 s: the step from 0.25 to 0.55 crosses the change at 0.5, and the
    // last one leaves the second effect 0.15 s into its run.
    run(plain,
        gx::Sequence::create({gx::Waves3D::create(0.5f, Size(4, 3), 1, 20), keep,
                              gx::Waves3D::create(0.5f, Size(4, 3), 1, 20)}),
        {0.0f, 0.25f, 0.3f, 0.1f});
    ASSERT_TRUE(firstGrid);
    auto* second = static_cast<gx::Grid3D*>(plain->getGrid());
    EXPECT_NE(second, firstGrid.get());
    EXPECT_FALSE(firstGrid->isActive());
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 3; ++j)
            EXPECT_EQ(second->getOriginalVertex(Vec2(i, j)).z, 0.0f);

    // With ReuseGrid(1) between them the second carries on from the first one's last shape.
    gx::NodeGrid* reused = gx::NodeGrid::create(kRect);
    gx::Waves3D* alone = gx::Waves3D::create(0.5f, Size(4, 3), 1, 20);
    gx::NodeGrid* reference = started(alone);
    // Progress 1 gives the shape in which the first effect of the sequence ends, so this grid
    // serves as the reference for the reused one.
    alone->update(1.0f);
    run(reused,
        gx::Sequence::create({gx::Waves3D::create(0.5f, Size(4, 3), 1, 20), gx::ReuseGrid::create(1),
                              gx::Waves3D::create(0.5f, Size(4, 3), 1, 20)}),
        {0.0f, 0.25f, 0.3f, 0.1f});
    auto* kept = static_cast<gx::Grid3D*>(reused->getGrid());
    auto* shape = static_cast<gx::Grid3D*>(reference->getGrid());
    // ReuseGrid(1) allows a single reuse, and the start of the second effect has used it up.
    EXPECT_EQ(kept->getReuseGrid(), 0);
    EXPECT_TRUE(kept->isActive());
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 3; ++j) {
            // The original points of the reused grid are the ones the second effect starts from,
            // so they must hold the first effect's final depth and not the flat 0 checked above.
            const Vec3 base = kept->getOriginalVertex(Vec2(i, j));
            EXPECT_EQ(base.z, shape->getVertex(Vec2(i, j)).z) << i << "," << j;
        }
    }

    // StopGrid switches the grid off; the node draws plainly again.
    run(reused, gx::StopGrid::create(), {0.0f});
    EXPECT_FALSE(reused->getGrid()->isActive());
}

TEST_F(GridActions, AGridKeptForReuseThatDoesNotFitIsReplaced) {
    gx::NodeGrid* node = gx::NodeGrid::create(kRect);
    // A tile grid of the same size, active and marked for reuse: a vertex effect cannot use it.
    gx::TiledGrid3D* tiles = gx::TiledGrid3D::create(Size(4, 3), kRect);
    tiles->setActive(true);
    tiles->setReuseGrid(1);
    node->setGrid(tiles);
    gx::Waves3D* waves = gx::Waves3D::create(1, Size(4, 3), 1, 10);
    waves->startWithTarget(node);
    ASSERT_NE(dynamic_cast<gx::Grid3D*>(node->getGrid()), nullptr);
    EXPECT_TRUE(node->getGrid()->isActive());
    EXPECT_FALSE(tiles->isActive());

    // Of another size, or inactive: a new flat grid too.
    gx::Grid3D* other = static_cast<gx::Grid3D*>(node->getGrid());
    other->setReuseGrid(1);
    gx::Waves3D* bigger = gx::Waves3D::create(1, Size(8, 6), 1, 10);
    bigger->startWithTarget(node);
    EXPECT_NE(node->getGrid(), other);
    EXPECT_EQ(node->getGrid()->getGridSize().width, 8.0f);
    bigger->update(0.5f);

    // Here kind and size both fit and the reuse mark is set; being inactive is enough to have the
    // grid replaced.
    gx::GridBase* current = node->getGrid();
    current->setReuseGrid(1);
    current->setActive(false);
    gx::Waves3D* again = gx::Waves3D::create(1, Size(8, 6), 1, 10);
    again->startWithTarget(node);
    EXPECT_NE(node->getGrid(), current);

    // An effect whose grid was replaced under it writes nothing.
    waves->update(0.5f);
    // In its own grid this corner would lie at x = 210 and in the node's present 8 x 6 grid at 10
    // + 4 * 25 = 110, so 0 means that neither was read.
    EXPECT_EQ(waves->getOriginalVertex(Vec2(4, 3)).x, 0.0f);
}

TEST_F(GridActions, OnANodeThatIsNoNodeGridNothingHappens) {
    gx::Node* node = gx::Node::create();
    for (gx::FiniteTimeAction* action :
         {static_cast<gx::FiniteTimeAction*>(gx::Waves3D::create(1, Size(4, 3), 1, 10)),
          static_cast<gx::FiniteTimeAction*>(gx::FadeOutTRTiles::create(1, Size(4, 3))),
          static_cast<gx::FiniteTimeAction*>(gx::ShuffleTiles::create(1, Size(4, 3), 7)),
          static_cast<gx::FiniteTimeAction*>(gx::TurnOffTiles::create(1, Size(4, 3))),
          static_cast<gx::FiniteTimeAction*>(gx::StopGrid::create()),
          static_cast<gx::FiniteTimeAction*>(gx::ReuseGrid::create(1)),
          static_cast<gx::FiniteTimeAction*>(gx::ActionTween::create(1, "width", 0, 1))}) {
        // Each action goes through a whole run, start, middle and end, and must get through it
        // without a grid or a tween delegate.
        action->startWithTarget(node);
        action->update(0.5f);
        action->update(1.0f);
    }
    // No grid was made for it and no tween value reached it: the node is as it was made.
    const gx::Node* fresh = gx::Node::create();
    EXPECT_EQ(node->getChildrenCount(), 0);
    EXPECT_EQ(node->getContentSize().width, fresh->getContentSize().width);
    EXPECT_EQ(node->getContentSize().height, fresh->getContentSize().height);
    EXPECT_EQ(node->getPositionX(), fresh->getPositionX());
    EXPECT_EQ(node->getPositionY(), fresh->getPositionY());
    EXPECT_EQ(node->getScaleX(), fresh->getScaleX());
    EXPECT_EQ(node->getRotation(), fresh->getRotation());
    EXPECT_EQ(node->isVisible(), fresh->isVisible());
    EXPECT_EQ(node->getOpacity(), fresh->getOpacity());
    // memcmp looks at the bytes of the whole matrix, so even 0 against -0 would count as a change.
    EXPECT_TRUE(memcmp(node->getNodeToParentTransform().m, fresh->getNodeToParentTransform().m,
                       sizeof(fresh->getNodeToParentTransform().m)) == 0);
}

TEST_F(GridActions, ActionTweenDrivesTheKeyedValueBothWays) {
    TweenNode* node = new TweenNode();
    // A plain new has no pool behind it, so the node is handed to the current one here.
    node->autorelease();
    gx::ActionTween* tween = gx::ActionTween::create(2, "width", 10, 20);
    tween->startWithTarget(node);
    // At a quarter of the way from 10 to 20 the value is 10 + 0.25 * 10 = 12.5.
    for (float t : {0.0f, 0.25f, 1.0f})
        tween->update(t);
    EXPECT_EQ(node->received, (std::vector<std::string>{"width=10", "width=12.5", "width=20"}));

    node->received.clear();
    // The reverse swaps the two ends, so the same quarter gives 20 - 2.5 = 17.5.
    gx::ActionTween* back = tween->reverse();
    EXPECT_EQ(back->getDuration(), 2.0f);
    back->startWithTarget(node);
    for (float t : {0.0f, 0.25f, 1.0f})
        back->update(t);
    EXPECT_EQ(node->received, (std::vector<std::string>{"width=20", "width=17.5", "width=10"}));

    node->received.clear();
    // The tween has already run when it is cloned, and the copy still goes from 10 to 20: halfway
    // it gives 15.
    gx::ActionTween* copy = tween->clone();
    copy->startWithTarget(node);
    copy->update(0.5f);
    EXPECT_EQ(node->received, (std::vector<std::string>{"width=15"}));
}
