/*
 * Checks how render commands are filed into the groups of a queue, first on a bare RenderQueue and
 * then through a Renderer. Filing depends on two pieces of global state besides the command
 * itself: the flag the visiting camera hook reports and the static force-2D counter. Both are read
 * when a command is added, so a test sets them before the push. The fixture swaps the hook in and
 * afterwards drains the counter, so neither leaks into the next test. No GL context is needed,
 * since nothing here draws.
 */
#include <vector>

#include "renderer/CustomCommand.h"
#include "renderer/RenderQueue.h"
#include "renderer/Renderer.h"
#include "renderer/VisitingCamera.h"

using gx::RenderQueue;

namespace {

// The camera flag the filing sees: -1 for no visiting camera.
int g_cameraFlag = -1;

// Installs a visiting camera of the test's choosing; puts the previous hooks back.
class RenderQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = gx::VisitingCamera::getHooks();
        gx::VisitingCamera::Hooks hooks;
        hooks.cameraFlag = [] { return g_cameraFlag; };
        gx::VisitingCamera::setHooks(hooks);
        g_cameraFlag = -1;
    }
    void TearDown() override {
        gx::VisitingCamera::setHooks(saved);
        // The counter is static and outlives each Renderer, so a test that stops between a raise
        // and its lowering would otherwise force 2D on the tests after it.
        while (gx::Renderer::getForce2DQueueCount() > 0)
            gx::Renderer::setForce2DQueue(false);
    }

    gx::VisitingCamera::Hooks saved;
};

// Searches the groups by pointer identity. QUEUE_COUNT comes back when the command is in no group;
// it equals no expected group, so a command that was never filed fails the comparison.
RenderQueue::QUEUE_GROUP groupOf(const RenderQueue& queue, const gx::RenderCommand* command) {
    for (int g = 0; g < RenderQueue::QUEUE_COUNT; ++g) {
        const auto group = static_cast<RenderQueue::QUEUE_GROUP>(g);
        for (const gx::RenderCommand* c : queue.getSubQueue(group))
            if (c == command)
                return group;
    }
    return RenderQueue::QUEUE_COUNT;
}

} // namespace

TEST_F(RenderQueueTest, CommandsAreFiledByZCameraFlag3DAndTheForce2DCounter) {
    const struct {
        float z;
        int cameraFlag;
        bool is3D;
        bool transparent;
        // How many times the counter is raised before the push, and lowered again after it.
        int force2D;
        RenderQueue::QUEUE_GROUP expected;
    } cases[] = {
        {-0.5f, 2, true, false, 0, RenderQueue::GLOBALZ_NEG},        // non-zero z ignores the camera
        {4.0f, 2, true, true, 0, RenderQueue::GLOBALZ_POS},          //
        {0.0f, -1, true, false, 0, RenderQueue::GLOBALZ_ZERO},       // 3D without a visiting camera stays 2D
        {0.0f, 1, true, false, 0, RenderQueue::GLOBALZ_ZERO},        // so does 3D under a camera of flag 1
        {0.0f, 2, true, false, 0, RenderQueue::OPAQUE_3D},           // flag 2: real 3D groups
        {0.0f, 2, true, true, 0, RenderQueue::TRANSPARENT_3D},       //
        {0.0f, 2, false, true, 0, RenderQueue::TRANSPARENT_3D},      // 2D shares the transparent pass
        {0.0f, 2, false, true, 1, RenderQueue::GLOBALZ_ZERO},        // unless a HUD forces 2D
        {0.0f, 2, true, false, 1, RenderQueue::OPAQUE_3D},           // force-2D leaves 3D alone
        {-0.0f, 1, false, true, 0, RenderQueue::GLOBALZ_ZERO},       // negative zero is zero
        {0.0f / 0.0f, 1, false, true, 0, RenderQueue::GLOBALZ_ZERO}, // not a number counts as zero
    };
    for (const auto& c : cases) {
        // A fresh queue for each case, so that the search can only meet this case's command.
        RenderQueue queue;
        gx::CustomCommand command;
        command.init(c.z);
        command.set3D(c.is3D);
        command.setTransparent(c.transparent);
        // The flag and the raises have to precede push_back, which picks the group. Lowering the
        // counter afterwards does not move the command: the case with one raise is still found in
        // GLOBALZ_ZERO.
        g_cameraFlag = c.cameraFlag;
        for (int i = 0; i < c.force2D; ++i)
            gx::Renderer::setForce2DQueue(true);
        queue.push_back(&command);
        for (int i = 0; i < c.force2D; ++i)
            gx::Renderer::setForce2DQueue(false);
        EXPECT_EQ(groupOf(queue, &command), c.expected)
            << "z " << c.z << " flag " << c.cameraFlag << " 3D " << c.is3D << " force " << c.force2D;
    }
}

TEST_F(RenderQueueTest, OnlyNonZeroZGroupsAreSortedAndStably) {
    RenderQueue queue;
    // Negative values sit at indices 0, 2 and 6, positive ones at 1, 4 and 5, and the single zero
    // at 3. Each sign has one pair of equal values, which shows whether ties keep their submission
    // order.
    const float zs[] = {-1.0f, 3.0f, -2.0f, 0.0f, 2.0f, 3.0f, -1.0f};
    // Sized once and never resized, because the queue holds pointers to the elements.
    std::vector<gx::CustomCommand> commands(7);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        commands[i].init(zs[i]);
        queue.push_back(&commands[i]);
    }
    queue.sort();
    // -2 comes first, then the two -1 commands in the order they were pushed: indices 2, 0, 6. The
    // positive group gives 2, 3, 3 in the same way: indices 4, 1, 5.
    const std::vector<gx::RenderCommand*> negative = {&commands[2], &commands[0], &commands[6]};
    const std::vector<gx::RenderCommand*> positive = {&commands[4], &commands[1], &commands[5]};
    EXPECT_EQ(queue.getSubQueue(RenderQueue::GLOBALZ_NEG), negative);
    EXPECT_EQ(queue.getSubQueue(RenderQueue::GLOBALZ_POS), positive);
    EXPECT_EQ(queue.getSubQueueSize(RenderQueue::GLOBALZ_ZERO), 1u);
    EXPECT_EQ(queue.size(), 7u);
    queue.clear();
    EXPECT_EQ(queue.size(), 0u);
}

TEST_F(RenderQueueTest, RenderZeroesAnUnmatchedForce2DRaiseAndEmptiesTheQueues) {
    gx::Renderer renderer;
    gx::CustomCommand command;
    command.init(1.0f);
    // Two raises with no lowering. The count has to drop from 2 to 0 in one render, so a render
    // that only took one off would fail.
    gx::Renderer::setForce2DQueue(true);
    gx::Renderer::setForce2DQueue(true);
    renderer.addCommand(&command);
    EXPECT_EQ(gx::Renderer::getForce2DQueueCount(), 2);
    // Without a GL view nothing is drawn, but the queues still empty.
    renderer.render();
    EXPECT_EQ(gx::Renderer::getForce2DQueueCount(), 0);
    EXPECT_EQ(renderer.getRenderQueue(0).size(), 0u);
}

TEST_F(RenderQueueTest, PushedGroupsReceiveTheCommandsUntilPopped) {
    gx::Renderer renderer;
    // Queue 0 is the one that receives commands while no group is pushed; the new id names a
    // second queue next to it.
    const int id = renderer.createRenderQueue();
    gx::CustomCommand outer, inner;
    renderer.addCommand(&outer);
    renderer.pushGroup(id);
    renderer.addCommand(&inner);
    renderer.popGroup();
    // One command in each queue: the push diverted only the inner one, and did not copy it into
    // queue 0 as well.
    EXPECT_EQ(renderer.getRenderQueue(0).size(), 1u);
    EXPECT_EQ(renderer.getRenderQueue(id).size(), 1u);
    // Cleaning reaches the created queues too, not just queue 0.
    renderer.clean();
    EXPECT_EQ(renderer.getRenderQueue(id).size(), 0u);
}
