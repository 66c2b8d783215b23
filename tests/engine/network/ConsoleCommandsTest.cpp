// Built-in commands that work on the main thread: the test pumps the scheduler while it
// waits for their replies.

#include "ConsoleTestSupport.h"

#include "2d/Scene.h"
#include "io/FileUtils.h"
#include "renderer/TextureCache.h"

using namespace consoletest;

namespace {

const std::string kPrompt = "> ";

// Talks to the console over a plain socket from the test's own thread, which is also the one that
// pumps the scheduler. The greeting prompt is consumed in SetUp, so a test's first read starts
// with the answer to its own command.
class ConsoleCommands : public ConsoleFixture {
protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        client = std::make_unique<Client>(port);
        client->expect(kPrompt);
    }
    void TearDown() override {
        // The connection is closed before the base class takes the console down.
        client.reset();
        ConsoleFixture::TearDown();
    }

    // A command without output; then one more frame runs what it queued.
    void tell(const std::string& line) {
        client->send(line);
        // No pumping during this wait: the prompt has to come while the command's work is still
        // queued. A command that printed something first would fail here, since its text would
        // stand where the prompt is expected.
        EXPECT_EQ(client->expect(kPrompt), kPrompt) << line;
        pump();
    }

    std::unique_ptr<Client> client;
};

} // namespace

TEST_F(ConsoleCommands, SwipeWalksTheLongerAxisOnePointAStep) {
    // The longer axis covers 10 points, so there are 10 steps of 1 in x and 0.5 in y. With the
    // starting touch that makes 11 events: BEGAN at (0, 0), nine MOVED, and ENDED at (10, 5). Step
    // 4, for example, is at (4, 2).
    tell("touch swipe 0 0 10 5\n");
    ASSERT_EQ(seen.size(), 11u);
    EXPECT_EQ(seen.front().code, gx::EventTouch::EventCode::BEGAN);
    EXPECT_EQ(seen.back().code, gx::EventTouch::EventCode::ENDED);
    EXPECT_FLOAT_EQ(seen.back().x, 10);
    EXPECT_FLOAT_EQ(seen.back().y, 5);
    for (int step = 1; step <= 9; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(seen[step].code, gx::EventTouch::EventCode::MOVED);
        EXPECT_FLOAT_EQ(seen[step].x, static_cast<float>(step));
        EXPECT_FLOAT_EQ(seen[step].y, 0.5f * static_cast<float>(step));
        // One id throughout marks the events as a single touch.
        EXPECT_EQ(seen[step].id, seen[0].id);
    }
}

TEST_F(ConsoleCommands, ASwipeAlongYMovesBackwardsToo) {
    // Here y is the longer axis: 10 steps of -1 in y and -0.4 in x. The first step lands on (3.6,
    // 9), and the ninth has y at 1.
    tell("touch swipe 4 10 0 0\n");
    ASSERT_EQ(seen.size(), 11u);
    EXPECT_FLOAT_EQ(seen[1].x, 3.6f);
    EXPECT_FLOAT_EQ(seen[1].y, 9);
    EXPECT_FLOAT_EQ(seen[9].y, 1);
}

TEST_F(ConsoleCommands, ResolutionSetsAndPrintsTheDesignSize) {
    // The third number selects the policy; 2 is SHOW_ALL, and the query below prints it back as
    // the same number.
    tell("resolution 960 640 2\n");
    EXPECT_EQ(view->getDesignResolutionSize().width, 960);
    EXPECT_EQ(view->getDesignResolutionSize().height, 640);
    EXPECT_EQ(view->getResolutionPolicy(), gx::ResolutionPolicy::SHOW_ALL);

    client->send("resolution\n");
    std::string reply = client->read(4096, pumping(), 500ms);
    // Only the design size and the policy are pinned; the text before them is left open, so this
    // searches instead of comparing the whole reply.
    EXPECT_NE(reply.find("\t960 x 640 (design resolution)\nResolution Policy: 2\n"), std::string::npos)
        << reply;
}

TEST_F(ConsoleCommands, StatusQueriesAnswerFromTheMainThread) {
    struct Query {
        const char* line;
        std::string reply;
    };
    // The projection changes only for a window with a size.
    view->setFrameSize(960, 640);
    view->setDesignResolutionSize(960, 640, gx::ResolutionPolicy::SHOW_ALL);
    director->setProjection(gx::Director::Projection::_3D);
    for (const Query& query : std::vector<Query>{
             {"projection\n", "Current projection: 3d\n"},
             {"fps\n", "FPS is: off\n"},
         }) {
        SCOPED_TRACE(query.line);
        // The serving thread sends its prompt as soon as it has queued the query; the main
        // thread's answer follows with a prompt of its own. For "fps" the full exchange is "> FPS
        // is: off\n> ".
        std::string expected = kPrompt + query.reply + kPrompt;
        client->send(query.line);
        EXPECT_EQ(client->expect(expected, pumping()), expected);
    }
    tell("projection 2d\n");
    EXPECT_EQ(director->getProjection(), gx::Director::Projection::_2D);
}

TEST_F(ConsoleCommands, SceneGraphCountsEveryNodeWithItsDescription) {
    gx::Scene* scene = gx::Scene::create();
    gx::Node* parent = gx::Node::create();
    parent->setTag(7);
    // The second argument is the local order and the third the tag, so the child shows up as tag 8
    // in the listing.
    parent->addChild(gx::Node::create(), 0, 8);
    scene->addChild(parent);
    director->runWithScene(scene);
    director->mainLoop(1.0f / 60.0f);

    // The scene holds its default camera, a node of its own.
    client->send("scenegraph\n");
    std::string reply = client->read(200, pumping(), 1000ms);
    // Position 0 means that nothing may come before the scene's own description except the prompt
    // and a line feed.
    EXPECT_EQ(reply.find("> \n " + scene->getDescription() + "\n"), 0u) << reply;
    // One dash is added per level: "-" for the parent and "--" for its child. The total of 4 is
    // the scene, its camera, the parent and the child.
    EXPECT_NE(reply.find("\n- <Node | Tag = 7\n-- <Node | Tag = 8\nTotal Nodes: 4\n> "), std::string::npos)
        << reply;
}

TEST_F(ConsoleCommands, FpsSwitchesTheStatisticsDisplay) {
    tell("fps on\n");
    EXPECT_TRUE(director->isDisplayStats());
    std::string expected = kPrompt + "FPS is: on\n" + kPrompt;
    client->send("fps\n");
    EXPECT_EQ(client->expect(expected, pumping()), expected);
    tell("fps off\n");
    EXPECT_FALSE(director->isDisplayStats());
}

TEST_F(ConsoleCommands, TextureAndFileListingsComeFromTheirCaches) {
    gx::TextureCache* textures = director->getTextureCache();
    ASSERT_NE(textures, nullptr);
    // The expected text is taken from the cache itself just before the query, so the test does not
    // depend on which textures happen to be loaded.
    std::string expected = kPrompt + textures->getCachedTextureInfo() + kPrompt;
    client->send("texture\n");
    EXPECT_EQ(client->expect(expected, pumping()), expected);
    tell("texture flush\n");

    gx::FileUtils* files = gx::FileUtils::getInstance();
    const std::string writable = files->getWritablePath();
    files->writeStringToFile("kept", writable + "listed.txt");
    files->addSearchPath(writable);
    // This lookup is what puts the name into the full path cache. Without it the listing below
    // would have no line for listed.txt.
    const std::string full = files->fullPathForFilename("listed.txt");
    ASSERT_EQ(full, writable + "listed.txt");
    client->send("fileutils\n");
    std::string reply = client->read(4096, pumping(), 500ms);
    EXPECT_NE(reply.find("\nFull Path Cache:\n"), std::string::npos) << reply;
    EXPECT_NE(reply.find("\nlisted.txt -> " + full + "\n"), std::string::npos) << reply;
    tell("fileutils flush\n");
    EXPECT_TRUE(files->getFullPathCache().empty());
}

TEST_F(ConsoleCommands, AnAddedCommandReplacesABuiltInOneAndIsListed) {
    console->addCommand({"version", "the test's version", [](int socket, const std::string& args) {
                             gx::Console::sendFormatted(socket, "test [%s]\n", args.c_str());
                         }});
    // The name ends at the first space and the rest is the argument text: the second space and the
    // inner run of three survive, while the space before the line feed is dropped.
    client->send("version  a   b \n");
    // The added handler answers on the serving thread, so its text comes before the prompt, unlike
    // the queued commands, where a prompt comes first.
    std::string expected = "test [ a   b]\n" + kPrompt;
    EXPECT_EQ(client->expect(expected), expected);
    client->send("help\n");
    std::string help = client->read(2000, {}, 500ms);
    // The prompt right after the entry shows that the replacement is listed last.
    EXPECT_NE(help.find("\tversion\t\t\tthe test's version\n> "), std::string::npos) << help;
}

TEST_F(ConsoleCommands, WorkQueuedForAClientThatLeftNeverReachesTheNextClient) {
    // The reply is queued for the main thread; the client leaves before it runs.
    client->send("fps\n");
    // Reading just the prompt without pumping leaves the reply to "fps" waiting in the scheduler.
    EXPECT_EQ(client->expect(kPrompt), kPrompt);
    client.reset();
    // Time for the serving loop to see the closed peer and drop it.
    std::this_thread::sleep_for(200ms);

    // Had the socket been closed at the drop, the newcomer would get its number and the reply.
    Client next(port);
    // The newcomer has to be connected before the pump, since otherwise the stale reply would have
    // nobody to reach by mistake.
    EXPECT_EQ(next.expect(kPrompt), kPrompt);
    pump();
    // Nothing within 300 ms means that the old reply was not delivered here.
    EXPECT_EQ(next.read(1, {}, 300ms), "");
}

TEST_F(ConsoleCommands, DirectorResumeEndsAPauseItself) {
    for (const char* line : {"director pause\n", "director resume\n"}) {
        client->send(line);
        EXPECT_EQ(client->expect(kPrompt), kPrompt);
        // In the second round the director is already paused, so the queued resume has to run
        // inside a paused main loop. If a pause also held back this work, the console could not
        // end it.
        director->mainLoop(1.0f / 60.0f);
        EXPECT_EQ(director->isPaused(), std::string(line) == "director pause\n") << line;
    }
}
