#include "game/services/MD5Task.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "base/Log.h"
#include "base/RefPtr.h"
#include "io/MD5Digest.h"
#include "scheduler/AsyncTaskPool.h"
#include "scheduler/Scheduler.h"
#include "scripting/LuaEngine.h"
#include "scripting/ScriptValue.h"
#include "nxf/util/CMd5Encrypt.h"

MD5Task* MD5Task::create() {
    auto* task = new (std::nothrow) MD5Task();
    if (task != nullptr)
        task->autorelease();
    return task;
}

MD5Task::~MD5Task() {
    if (_handler != 0 && gx::LuaEngine::hasInstance())
        gx::LuaEngine::getInstance()->removeScriptHandler(_handler);
}

std::string MD5Task::fileMD5(const std::string& path) {
    return path.empty() ? std::string() : gx::utils::getFileMD5Hash(path);
}

std::string MD5Task::textMD5(const std::string& text, long long count) {
    const long long length = std::clamp<long long>(count, 0, static_cast<long long>(text.size()));
    return nxf::CMd5Encrypt::encryptToHex(reinterpret_cast<const unsigned char*>(text.data()),
                                          static_cast<int>(length));
}

bool MD5Task::fileMD5Asyn(const std::vector<std::string>& paths, int handler) {
    if (paths.empty())
        return false;
    if (_running) {
        gx::log("MD5Task: a digest run is still going; the new one is refused");
        return false;
    }
    gx::Scheduler* scheduler = gx::Scheduler::getMain();
    if (scheduler == nullptr) {
        gx::log("MD5Task: no main-thread scheduler to report to");
        return false;
    }
    _paths = paths;
    _digests.clear();
    if (_handler != 0 && _handler != handler && gx::LuaEngine::hasInstance())
        gx::LuaEngine::getInstance()->removeScriptHandler(_handler);
    _handler = handler;
    _running = true;

    // One task of the engine's file-task pool a file: the Director's reset (a soft restart,
    // the end of the program) drops the waiting ones and waits for the running one before
    // the file layer goes, and a dropped run never reports. Each file's digest lands in its
    // own slot; the completions come back in order on the main thread, and the last one
    // reports. The task crosses in moved references only.
    auto digests = std::make_shared<std::vector<std::string>>(paths.size());
    gx::AsyncTaskPool* pool = gx::AsyncTaskPool::getInstance();
    for (size_t i = 0; i < paths.size(); ++i) {
        gx::AsyncTaskPool::TaskCallBack completion;
        if (i + 1 == paths.size()) {
            completion = [task = gx::RefPtr<MD5Task>(this), digests](void*) mutable {
                task->complete(std::move(*digests));
            };
        }
        pool->enqueue(gx::AsyncTaskPool::TaskType::TASK_IO, std::move(completion), nullptr,
                      [path = paths[i], digests, i] { (*digests)[i] = fileMD5(path); });
    }
    return true;
}

void MD5Task::complete(std::vector<std::string> digests) {
    _digests = std::move(digests);
    _running = false;
    if (_handler == 0 || !gx::LuaEngine::hasInstance())
        return;
    gx::ScriptValueList list;
    list.reserve(_digests.size());
    for (const std::string& digest : _digests)
        list.emplace_back(digest);
    gx::ScriptValueDict table;
    table.emplace("data", gx::ScriptValue(list));
    gx::LuaStack* stack = gx::LuaEngine::getInstance()->getLuaStack();
    stack->pushLuaValueDict(table);
    stack->executeFunctionByHandler(_handler, 1);
}
