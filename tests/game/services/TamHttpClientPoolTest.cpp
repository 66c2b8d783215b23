#include "ServicesTestSupport.h"

#include <filesystem>

#include "scripting/LuaBinding.h"
#include "game/services/HttpReply.h"
#include "support/RecordingHttpServer.h"

namespace gametest {
namespace {

class TamHttpClientPoolTest : public ScriptServicesTest {
protected:
    void SetUp() override {
        // Must come first: it sets L, registers the modules and creates the calls table the
        // handlers below append to.
        ScriptServicesTest::SetUp();
        // The trailing slash matters, since folder and file name are joined as they stand.
        folder = writablePath() + "dl/";
        run("folder = '" + folder + "'");
        // A reply line reads status, dlstatus, dltotal, dlmsg, dlspeed, in that order.
        run("function reply(t) calls[#calls + 1] = 'reply ' .. t.status .. ' ' .. t.dlstatus .. ' ' .. "
            "t.dltotal .. "
            "' ' .. t.dlmsg .. ' ' .. t.dlspeed end");
        run("function progress(t) calls[#calls + 1] = 'progress ' .. t.dlnow .. '/' .. t.dltotal .. ' ' .. "
            "t.dlstatus end");
    }

    // Starts a download from the script and keeps its client in `clients`.
    void download(const std::string& name, int slotCount) {
        run("clients = clients or {}; clients[#clients + 1] = TamHttpClient:download('http://127.0.0.1:9/x', "
            "folder, '" +
            name + "', reply, progress, false, 60, 0, " + std::to_string(slotCount) + ")");
    }

    // Takes a Lua index, so the first download is client 1. An object of another class gives -1,
    // which matches no expected slot.
    int slotOf(int client) {
        lua_getglobal(L, "clients");
        lua_rawgeti(L, -1, client);
        auto* object = dynamic_cast<TamHttpClient*>(static_cast<gx::Ref*>(gx::LuaBinding::toObject(L, -1)));
        lua_settop(L, 0);
        return object != nullptr ? object->getSlot() : -1;
    }

    std::string folder;
};

// The limit stays within 1 to 8: -3 becomes 1 and 20 becomes 8. It outlives a test, so TearDown
// sets it back to 6.
TEST_F(TamHttpClientPoolTest, SlotLimitIsClamped) {
    const std::pair<int, int> cases[] = {{0, 1}, {-3, 1}, {1, 1}, {5, 5}, {8, 8}, {20, 8}};
    for (const auto& c : cases) {
        run("TamHttpClient:setMaxDownloadSlots(" + std::to_string(c.first) + ")");
        EXPECT_EQ(TamHttpClient::getMaxDownloadSlots(), c.second) << c.first;
    }
}

TEST_F(TamHttpClientPoolTest, DownloadsGoToTheLeastBusySlot) {
    for (const char* name : {"a", "b", "c", "d"})
        download(name, 3);
    EXPECT_EQ(slotOf(1), 0);
    EXPECT_EQ(slotOf(2), 1);
    EXPECT_EQ(slotOf(3), 2);
    EXPECT_EQ(slotOf(4), 0); // all three busy: the lowest wins
    // All eight downloaders are built together, although these calls allow only three slots.
    ASSERT_EQ(slots.size(), 8u);
    EXPECT_EQ(slots[0]->tasks.size(), 2u);
    EXPECT_EQ(slots[0]->tasks[0]->identifier, "0");
    EXPECT_EQ(slots[0]->tasks[0]->storagePath, folder + "a");
    // Identifiers count across the pool, not per slot: the third download is "2" and is the first
    // task of slot 2.
    EXPECT_EQ(slots[2]->tasks[0]->identifier, "2");

    // Slot 1 finishes: the next download goes there; a slot count of 1 keeps to slot 0.
    slots[1]->finish("1");
    EXPECT_EQ(calls(), "reply 200 0 0 1 0");
    EXPECT_EQ(TamHttpClient::getBusyCount(1), 0);
    // Slot 0 holds two downloads and slot 2 one; slot 1 is the lowest of the idle ones.
    download("e", 8);
    EXPECT_EQ(slotOf(5), 1);
    download("f", 1);
    EXPECT_EQ(slotOf(6), 0);
    // The limit cuts the candidates.
    run("TamHttpClient:setMaxDownloadSlots(1)");
    // Slot 0 is chosen though others are idle: the limit of 1 overrides the requested 8.
    download("g", 8);
    EXPECT_EQ(slotOf(7), 0);
}

TEST_F(TamHttpClientPoolTest, ProgressAndErrorsReachTheScript) {
    download("a", 1);
    slots[0]->progress("0", 10, 40);
    slots[0]->progress("0", 40, 40);
    // On failure the status is 10000 plus the internal code, here 10007, and dlstatus carries the
    // error code 1.
    slots[0]->finish("0", 1, 7, "the transfer failed");
    EXPECT_EQ(calls(), "progress 10/40 0|progress 40/40 0|reply 10007 1 0 the transfer failed 0");
    // A late report names no client any more.
    slots[0]->finish("0");
    slots[0]->progress("0", 1, 2);
    EXPECT_EQ(calls(), "");
}

TEST_F(TamHttpClientPoolTest, StopFromTheProgressHandlerEndsTheDownload) {
    run("function progress(t) calls[#calls + 1] = 'progress ' .. t.dlnow; clients[1]:stop() end");
    download("a", 1);
    slots[0]->progress("0", 5, 10);
    // Stopping reaches the back end as a cancel; the single reply comes from the finish report
    // below, as 10000 + 42.
    ASSERT_EQ(slots[0]->cancelled, std::vector<std::string>{"0"});
    // The back end ends a cancelled transfer with an error report.
    slots[0]->finish("0", 1, 42, "cancelled");
    EXPECT_EQ(calls(), "progress 5|reply 10042 1 0 cancelled 0");
    EXPECT_EQ(TamHttpClient::getBusyCount(0), 0);
}

// Over the engine's downloader and a server on 127.0.0.1: the progress handler runs outside
// the task's lock, so it may stop the download (or every download) it hears of.
TEST_F(TamHttpClientPoolTest, TheProgressHandlerOfATransferMayStopIt) {
    testsupport::RecordingHttpServer server(std::string(256 * 1024, 'x'));
    TamHttpClient::stopAllDownloads();
    TamHttpClient::setDownloaderFactory(nullptr);
    for (const char* stop : {"clients[#clients]:stop()", "TamHttpClient:stopAllDownloads()"}) {
        SCOPED_TRACE(stop);
        // The flag limits the stop to the first progress report; later ones return at once.
        run(std::string("stopped = false\n"
                        "function progress(t)\n"
                        "  if stopped then return end\n"
                        "  stopped = true\n  ") +
            stop + "\nend");
        run("clients = {TamHttpClient:download('" + server.url("/file") +
            "', folder, 'a', reply, progress, false)}");
        ASSERT_TRUE(pumpUntil([&] {
            run("done = stopped");
            lua_getglobal(L, "done");
            const bool stopped = lua_toboolean(L, -1);
            lua_pop(L, 1);
            // Both are needed: the count alone could be 0 because the transfer ended before any
            // progress was heard.
            return stopped && TamHttpClient::getBusyCount(0) == 0;
        }));
        // Empties the log so that nothing carries over into the next round.
        calls();
    }
}

// A download unpacked where it lands, from a peer on 127.0.0.1: every entry is written
// (an empty one too); an archive with an entry that inflates past the engine's limit fails
// with status 5, and that entry never lands.
TEST_F(TamHttpClientPoolTest, ADownloadIsUnpackedWithinTheInflateLimit) {
    const size_t limit = 256 * 1024;
    const ScopedInflateLimit scoped(limit);
    struct Row {
        const char* what;
        std::string entry;
        int status;
    };
    // An entry of exactly the limit, 262144 bytes, still passes; the second row's is 32 times
    // that.
    const Row rows[] = {
        {"within the limit", std::string(limit, 'w'), 0},
        {"past the limit", std::string(32 * limit, 'p'), HttpReply::kInflateFailed},
    };
    TamHttpClient::stopAllDownloads();
    TamHttpClient::setDownloaderFactory(nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Otherwise entry.bin from the first row would still be there when the second checks that
        // it is absent.
        std::filesystem::remove_all(folder);
        testsupport::RecordingHttpServer server(
            zipArchive({{"res/", ""}, {"res/empty.txt", ""}, {"res/entry.bin", row.entry}}));
        run("clients = {TamHttpClient:download('" + server.url("/pack.zip") +
            "', folder, 'pack.zip', reply, progress, true)}");
        std::string seen;
        ASSERT_TRUE(pumpUntil([&] {
            // calls() empties the log at each look, so the pieces are gathered here.
            seen += calls();
            return seen.find("reply") != std::string::npos;
        })) << seen;
        // The HTTP status is 200 in both rows; only dlstatus tells that unpacking failed.
        EXPECT_NE(seen.find("reply 200 " + std::to_string(row.status) + " "), std::string::npos) << seen;
        EXPECT_TRUE(std::filesystem::is_regular_file(folder + "res/empty.txt"));
        if (row.status == 0)
            EXPECT_EQ(readBytes(folder + "res/entry.bin"), row.entry);
        else
            EXPECT_FALSE(std::filesystem::exists(folder + "res/entry.bin"));
    }
}

TEST_F(TamHttpClientPoolTest, StopAllDownloadsStartsANewPool) {
    download("a", 3);
    download("b", 3);
    StandInTransfers* old = slots[1];
    run("TamHttpClient:stopAllDownloads()");
    EXPECT_EQ(TamHttpClient::getBusyCount(0), 0);
    EXPECT_EQ(TamHttpClient::getBusyCount(1), 0);
    (void)old; // destroyed with its downloader: it reports nothing more
    slots.clear();
    download("c", 3);
    ASSERT_EQ(slots.size(), 8u);
    // Numbering starts again at "0" with the new pool.
    EXPECT_EQ(slots[0]->tasks[0]->identifier, "0");
    slots[0]->finish("0");
    EXPECT_EQ(calls(), "reply 200 0 0 0 0");
}

TEST_F(TamHttpClientPoolTest, RefusedDownloadsReturnNil) {
    // Covers an empty URL, names that climb out, are absolute or hold a backslash, folders outside
    // the data folder, and a name without a folder.
    const char* refused[] = {
        "TamHttpClient:download('', folder, 'a', reply, progress)",
        "TamHttpClient:download('http://x/', folder, '../x', reply, progress)",
        "TamHttpClient:download('http://x/', folder, '/etc/x', reply, progress)",
        "TamHttpClient:download('http://x/', folder, 'a\\\\b', reply, progress)",
        "TamHttpClient:download('http://x/', '/tmp/', 'x', reply, progress)",
        "TamHttpClient:download('http://x/', folder .. '../../', 'x', reply, progress)",
        "TamHttpClient:download('http://x/', '', 'x', reply, progress)",
    };
    for (const char* call : refused) {
        run(std::string("result = ") + call + "; kind = type(result)");
        lua_getglobal(L, "kind");
        EXPECT_STREQ(lua_tostring(L, -1), "nil") << call;
        lua_settop(L, 0);
    }
    // A subfolder inside the data folder stays allowed; both parts empty download into memory.
    run("ok1 = TamHttpClient:download('http://x/', folder, 'spx/hero.spx', reply, progress) ~= nil");
    run("ok2 = TamHttpClient:download('http://x/', '', '', reply, progress) ~= nil");
    run("assert(ok1 and ok2)");
    // Index 1 is the second accepted download, so the refused calls queued nothing here. Without a
    // slot count both went to slot 0.
    EXPECT_EQ(slots[0]->tasks[1]->storagePath, "");
    EXPECT_EQ(calls(), "");
}

} // namespace
} // namespace gametest
