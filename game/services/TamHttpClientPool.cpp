// The download pool of TamHttpClient: 8 engine downloaders, the clients indexed by task id.
#include "game/services/TamHttpClient.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <vector>

#include "base/Log.h"
#include "base/RefPtr.h"
#include "network/Downloader.h"
#include "scripting/LuaEngine.h"
#include "scripting/ScriptValue.h"
#include "game/ScriptPackageStore.h"
#include "game/services/DataFolders.h"
#include "game/services/HttpReply.h"
#include "io/MissingFile.h"

namespace {

// Room taken up front so that the table seldom has to move while it grows; it is no limit on the
// number of downloads.
constexpr size_t kReservedClients = 10000;

TamHttpClient::DownloaderFactory s_factory;
// Unfinished downloads per slot. The counts live outside the pool, so whoever drops the pool must
// also zero them.
int s_busyCount[TamHttpClient::kSlotCount] = {};
// Upper bound for the slotCount of a download. At 6, slots 6 and 7 stay idle until
// setMaxDownloadSlots raises it.
int s_maxDownloadSlots = 6;
// Guards the progress fields and the cancelling of a task.
std::mutex s_clientMutex;

void callHandler(int handler, const gx::ScriptValueDict& table) {
    if (handler == 0 || !gx::LuaEngine::hasInstance())
        return;
    gx::LuaStack* stack = gx::LuaEngine::getInstance()->getLuaStack();
    stack->pushLuaValueDict(table);
    stack->executeFunctionByHandler(handler, 1);
}

} // namespace

// Links downloader callbacks to clients. A task's identifier is the decimal index of its client in
// the table, so entries are cleared but never erased: erasing one would shift the later clients
// away from their ids. The table holds one reference to each unfinished client.
class TamHttpClientPool {
public:
    // The clients by task id; an entry is cleared once its final report has run.
    std::vector<TamHttpClient*> clients;
    std::unique_ptr<gx::network::Downloader> slots[TamHttpClient::kSlotCount];

    static TamHttpClientPool* instance;

    // Made on the first download and again on the first one after stopAllDownloads.
    static TamHttpClientPool* get() {
        if (instance == nullptr)
            instance = new TamHttpClientPool();
        return instance;
    }

    TamHttpClientPool() {
        clients.reserve(kReservedClients);
        for (auto& slot : slots) {
            // An empty factory selects the engine's downloader. A factory that is set must return
            // an object, since the callbacks are stored in it right away.
            slot = s_factory ? s_factory() : std::make_unique<gx::network::Downloader>();
            // The callbacks capture nothing; they reach the clients through the static instance
            // and the task's identifier.
            slot->onDataTaskSuccess = [](const gx::network::DownloadTask& task, std::vector<unsigned char>&) {
                onSuccess(task);
            };
            slot->onFileTaskSuccess = [](const gx::network::DownloadTask& task) { onSuccess(task); };
            slot->onTaskProgress = [](const gx::network::DownloadTask& task, int64_t, int64_t received,
                                      int64_t expected) { onProgress(task, received, expected); };
            slot->onTaskError = [](const gx::network::DownloadTask& task, int code, int internalCode,
                                   const std::string& text) { onError(task, code, internalCode, text); };
        }
    }

    // The slots are reset by hand because members are destroyed after this body, and by then the
    // clients would already have been given up while downloaders could still report on them.
    ~TamHttpClientPool() {
        // Last first; a destroyed downloader reports nothing more.
        for (int i = TamHttpClient::kSlotCount - 1; i >= 0; --i)
            slots[i].reset();
        // Clients without a final report give up their reference now.
        for (TamHttpClient* client : clients)
            if (client != nullptr)
                client->autorelease();
    }

    // The client of a task of the current pool, or null for a late report.
    static TamHttpClient* find(const gx::network::DownloadTask& task) {
        int index = -1;
        // Identifier "12" gives index 12. Text without a number, a negative index and one past the
        // table all give null, as does a report when no pool exists.
        if (instance == nullptr || std::sscanf(task.identifier.c_str(), "%d", &index) != 1 || index < 0 ||
            static_cast<size_t>(index) >= instance->clients.size())
            return nullptr;
        return instance->clients[static_cast<size_t>(index)];
    }

    // Takes the client out of the table for its final report; it lives to the frame's end.
    static TamHttpClient* finish(const gx::network::DownloadTask& task) {
        TamHttpClient* client = find(task);
        if (client == nullptr)
            return nullptr;
        int index = 0;
        std::sscanf(task.identifier.c_str(), "%d", &index);
        // Cleared before any handler runs, so a second report for the same task finds null and is
        // ignored.
        instance->clients[static_cast<size_t>(index)] = nullptr;
        client->autorelease();
        // The slot becomes free before the script hears of the end, so a download started from the
        // handler already sees the lower count. The test against 0 keeps the count from going
        // negative.
        if (client->_slot >= 0 && client->_slot < TamHttpClient::kSlotCount && s_busyCount[client->_slot] > 0)
            --s_busyCount[client->_slot];
        return client;
    }

    // Without a progress handler nothing is recorded either, so the two byte fields keep their old
    // values.
    static void onProgress(const gx::network::DownloadTask& task, int64_t received, int64_t expected) {
        TamHttpClient* client = find(task);
        if (client == nullptr || client->_progressHandler == 0)
            return;
        gx::ScriptValueDict table;
        {
            // The table is filled under the lock and used after it. stop takes the same mutex,
            // which one thread cannot lock twice.
            std::lock_guard<std::mutex> lock(s_clientMutex);
            client->_totalExpected = static_cast<int>(std::min<int64_t>(expected, 0x7fffffff));
            client->_received = static_cast<int>(std::min<int64_t>(received, 0x7fffffff));
            // A float holds whole numbers exactly up to 16,777,216; beyond that the byte counts
            // are rounded, so 16,777,217 arrives as 16,777,216.
            table.emplace("dltotal", gx::ScriptValue(static_cast<float>(client->_totalExpected)));
            table.emplace("dlnow", gx::ScriptValue(static_cast<float>(client->_received)));
            table.emplace("dlstatus", gx::ScriptValue(client->_status));
        }
        // Outside the lock: the handler may stop the download.
        gx::RefPtr<TamHttpClient> keep(client);
        callHandler(client->_progressHandler, table);
    }

    // Unpacking comes before the report, so the handler finds the archive's content in the folder
    // when it runs.
    static void onSuccess(const gx::network::DownloadTask& task) {
        TamHttpClient* client = finish(task);
        if (client == nullptr)
            return;
        // A task into memory has nothing to unpack.
        if (client->_inflateOrUnzip && !client->_targetPath.empty() &&
            !ScriptPackageStore::extractZip(client->_targetPath, client->_folder)) {
            // The transfer itself succeeded, so "status" stays 200 and the failed unpacking shows
            // in "dlstatus" alone.
            client->_status = HttpReply::kInflateFailed;
            gx::log("unzip file:%s failed!", client->_targetPath.c_str());
        }
        client->_message = task.identifier;
        gx::ScriptValueDict table;
        table.emplace("status", gx::ScriptValue(200));
        table.emplace("dlstatus", gx::ScriptValue(client->_status));
        table.emplace("dltotal", gx::ScriptValue(0));
        table.emplace("dlmsg", gx::ScriptValue(client->_message));
        table.emplace("dlspeed", gx::ScriptValue(client->_speed));
        callHandler(client->_replyHandler, table);
    }

    static void onError(const gx::network::DownloadTask& task, int code, int internalCode,
                        const std::string& text) {
        TamHttpClient* client = finish(task);
        if (client == nullptr)
            return;
        gx::ScriptValueDict table;
        // Moves transport errors out of the range of HTTP codes: an internal code of 7 is reported
        // as 10007.
        table.emplace("status", gx::ScriptValue(10000 + internalCode));
        table.emplace("dlstatus", gx::ScriptValue(code));
        table.emplace("dltotal", gx::ScriptValue(0));
        table.emplace("dlmsg", gx::ScriptValue(text));
        table.emplace("dlspeed", gx::ScriptValue(client->_speed));
        callHandler(client->_replyHandler, table);
    }
};

TamHttpClientPool* TamHttpClientPool::instance = nullptr;

TamHttpClient* TamHttpClient::download(const std::string& url, const std::string& folder,
                                       const std::string& fileName, int replyHandler, int progressHandler,
                                       bool unzip, int, int, int slotCount, const std::string& md5,
                                       bool keepPartial) {
    if (url.empty()) {
        gx::MissingFile::note(url, "download address", "TamHttpClient::download");
        return nullptr;
    }
    const std::string targetPath = folder + fileName;
    // Refused before the pool is touched, so the call uses up no task id and no place on a slot.
    if (!targetPath.empty() && !DataFolders::isSafeTarget(folder, fileName))
        return nullptr;
    TamHttpClientPool* pool = TamHttpClientPool::get();

    auto* client = new TamHttpClient();
    client->_replyHandler = replyHandler;
    client->_progressHandler = progressHandler;
    // The client's index is the table size before the push: the first download of a pool is "0",
    // the next "1". The client must be in the table before its task is created, or an early report
    // would not find it.
    const int index = static_cast<int>(pool->clients.size());
    pool->clients.push_back(client);
    char identifier[16];
    std::snprintf(identifier, sizeof(identifier), "%d", index);

    // The least busy of the candidates, the lowest on a tie.
    const int candidates = std::min(slotCount, s_maxDownloadSlots);
    // With counts 2, 1, 1 and three candidates, slot 1 beats slot 0, and slot 2 does not beat slot
    // 1 because 1 is not less than 1. A slotCount of 0 or less skips the loop and leaves slot 0.
    int slot = 0;
    for (int i = 1; i < candidates; ++i)
        if (s_busyCount[i] < s_busyCount[slot])
            slot = i;
    client->_slot = slot;
    // Counted before the task is created, so that a report which comes at once has something to
    // take off.
    ++s_busyCount[slot];
    client->_inflateOrUnzip = unzip;
    client->_targetPath = targetPath;
    client->_folder = folder;

    gx::network::Downloader* downloader = pool->slots[slot].get();
    auto task = targetPath.empty()
                    ? downloader->createDownloadDataTask(url, identifier)
                    : downloader->createDownloadFileTask(url, targetPath, identifier, md5, keepPartial);
    std::lock_guard<std::mutex> lock(s_clientMutex);
    // Until this is set, stop does nothing and getTaskId gives empty text.
    client->_task = task;
    return client;
}

void TamHttpClient::stop() {
    std::shared_ptr<const gx::network::DownloadTask> task;
    {
        std::lock_guard<std::mutex> lock(s_clientMutex);
        task = _task;
    }
    // Cancelling may report at once, and the report takes the lock.
    if (task)
        task->cancel();
}

void TamHttpClient::stopAllDownloads() {
    delete TamHttpClientPool::instance;
    TamHttpClientPool::instance = nullptr;
    // The dropped downloads never pass through finish, which would have lowered their counts.
    std::fill(std::begin(s_busyCount), std::end(s_busyCount), 0);
}

void TamHttpClient::setMaxDownloadSlots(int count) {
    // The upper bound also keeps the slot search inside the arrays. Downloads already running stay
    // on their slots.
    s_maxDownloadSlots = std::clamp(count, 1, kSlotCount);
}

int TamHttpClient::getMaxDownloadSlots() {
    return s_maxDownloadSlots;
}

void TamHttpClient::setDownloaderFactory(const DownloaderFactory& factory) {
    s_factory = factory;
}

int TamHttpClient::getBusyCount(int slot) {
    return slot >= 0 && slot < kSlotCount ? s_busyCount[slot] : 0;
}
