/*
 * Turns download tasks into session transfers, and session events into the progress and finish
 * handlers of the owning back end. Creating a task stores an entry under a fresh id and starts or
 * queues it; events carry that id, and one whose entry has gone is dropped. The completion event
 * takes the entry out of the dictionary, moves the queue on and reports the result. No lock guards
 * the dictionary or the queue, so calls and events must share the main thread. Resume data written
 * by doDestroy is read again by createFileTask.
 */
#include "network/DownloaderAppleImpl.h"

#include "base/Log.h"
#include "io/FileUtils.h"
#include "io/WritableFolders.h"
#include "network/DownloaderApple.h"
#include "network/ResumeData.h"
#include "scheduler/ScheduledWork.h"
#include "scheduler/Scheduler.h"

#include "host/storage/Paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace gx {
namespace network {

namespace {

// A reader sees the old file or the whole new one, never a half-written one.
bool writeAtomically(const std::string& bytes, const std::string& path) {
    return WritableFolders::writeFile(path, bytes.data(), bytes.size(), "keep the resume data in");
}

// The finished download copied to its destination through the file gate; the error number
// when it fails.
int copyInto(const std::string& source, const std::string& destination) {
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(source.c_str(), "rb"), std::fclose);
    // fopen need not set errno, so EIO stands in: a plain 0 would read as success in the caller.
    if (!in)
        return errno ? errno : EIO;
    std::unique_ptr<FILE, int (*)(FILE*)> out(WritableFolders::openStream(destination, "wb", "download into"),
                                              std::fclose);
    if (!out)
        return EACCES;
    char buffer[65536];
    size_t count = 0;
    // Reads up to 64 KiB at a time: 150000 bytes arrive as 65536, 65536 and 18928, and the 0 after
    // them ends the loop.
    while ((count = std::fread(buffer, 1, sizeof buffer, in.get())) > 0)
        if (std::fwrite(buffer, 1, count, out.get()) != count)
            return errno ? errno : EIO;
    // fread returns 0 at the end and on an error alike, so ferror tells them apart. The output is
    // closed by hand because fclose flushes the last bytes and may fail, on a full disk for
    // instance; release keeps the smart pointer from closing it a second time.
    if (std::ferror(in.get()) || std::fclose(out.release()) != 0)
        return errno ? errno : EIO;
    return 0;
}

} // namespace

// The delegate must be owned by a shared_ptr, because start calls shared_from_this. outer is not
// owned, and doDestroy clears it.
DownloaderAppleImpl::DownloaderAppleImpl(DownloaderApple* outer, const DownloaderHints& hints)
    : _outer(outer), _hints(hints) {
    // The session trusts what the system trusts, and the game's own CA file.
    _caFile = FileUtils::getInstance()->fullPathForFilename("sslca.pem");
}

DownloaderAppleImpl::~DownloaderAppleImpl() {}

std::string DownloaderAppleImpl::destinationOf(const std::string& storagePath) {
    std::string path = storagePath;
    if (path.compare(0, 7, "file://") == 0)
        path = path.substr(7);
    if (!path.empty() && path[0] == '/')
        return path;
    return host::Paths::documentsDirectory() + "/" + path;
}

std::string DownloaderAppleImpl::resumeDataPath(const DownloadTask& task) const {
    return destinationOf(task.storagePath) + _hints.tempFileNameSuffix;
}

DownloaderAppleImpl::Entry* DownloaderAppleImpl::find(uint64_t id) {
    auto found = _taskDict.find(id);
    return found == _taskDict.end() ? nullptr : &found->second;
}

uint64_t DownloaderAppleImpl::createDataTask(const std::shared_ptr<const DownloadTask>& task) {
    DownloadSessionTask::Request request{task->requestURL, _hints.timeoutInSeconds, _caFile};
    return add(task, std::make_unique<DownloadSessionTask>(DownloadSessionTask::Kind::DATA, request));
}

uint64_t DownloaderAppleImpl::createFileTask(const std::shared_ptr<const DownloadTask>& task) {
    DownloadSessionTask::Request request{task->requestURL, _hints.timeoutInSeconds, _caFile};
    const std::string resumePath = resumeDataPath(*task);
    ResumeData resume;
    bool resumable = false;
    FileUtils* files = FileUtils::getInstance();
    if (files->isFileExist(resumePath)) {
        // Data for another URL would splice two files together.
        resumable = ResumeData::parse(files->getStringFromFile(resumePath), &resume) &&
                    resume.url == task->requestURL;
        if (!resumable)
            log("DownloaderApple: the resume data in %s does not fit %s; starting afresh", resumePath.c_str(),
                task->requestURL.c_str());
    }
    return add(task, std::make_unique<DownloadSessionTask>(DownloadSessionTask::Kind::DOWNLOAD, request,
                                                           resumable ? &resume : nullptr));
}

uint64_t DownloaderAppleImpl::add(const std::shared_ptr<const DownloadTask>& task,
                                  std::unique_ptr<DownloadSessionTask> sessionTask) {
    // Ids begin at 1, which leaves 0 free as the queue's mark for a started task. The entry is
    // filled before startOrQueue, since start looks it up by id.
    const uint64_t id = ++_lastId;
    Entry& entry = _taskDict[id];
    entry.sessionTask = std::move(sessionTask);
    entry.wrapper = std::make_unique<DownloadTaskWrapper>(task);
    startOrQueue(id);
    return id;
}

void DownloaderAppleImpl::startOrQueue(uint64_t id) {
    // 0 means no limit, as the hints say.
    const uint32_t limit = _hints.countOfMaxProcessingTasks;
    if (limit == 0 || _taskQueue.size() < limit) {
        start(id);
        _taskQueue.push_back(0);
    } else {
        _taskQueue.push_back(id);
    }
}

void DownloaderAppleImpl::start(uint64_t id) {
    Entry* entry = find(id);
    if (!entry)
        return;
    Scheduler* scheduler = Scheduler::getMain();
    if (!scheduler)
        log("DownloaderApple: no running scheduler, so %s is not reported",
            entry->sessionTask->originalURL().c_str());
    // A weak pointer, so an event that arrives after the delegate has gone does nothing; a
    // successful lock keeps the delegate alive until the handler returns, even when that handler
    // destroys the downloader.
    const std::weak_ptr<DownloaderAppleImpl> weak = shared_from_this();
    DownloadSessionTask::Events events;
    events.onData = [weak, id](std::vector<unsigned char>& chunk) {
        if (auto self = weak.lock())
            self->didReceiveData(id, chunk);
    };
    events.onWrite = [weak, id](int64_t written, int64_t total, int64_t expected) {
        if (auto self = weak.lock())
            self->didWriteData(id, written, total, expected);
    };
    events.onResume = [weak, id](int64_t offset, int64_t) {
        if (auto self = weak.lock())
            self->didResumeAtOffset(id, offset);
    };
    events.onEnd = [weak, id](int error, const std::string& text) {
        if (auto self = weak.lock())
            self->didComplete(id, error, text);
    };
    entry->sessionTask->resume(ScheduledWork::queueOf(scheduler), events);
}

void DownloaderAppleImpl::advanceQueue() {
    while (!_taskQueue.empty()) {
        const uint64_t id = _taskQueue.front();
        _taskQueue.pop_front();
        if (id != 0) {
            start(id);
            return;
        }
    }
}

// Only asks the session task to stop; the entry stays until didComplete takes it out.
void DownloaderAppleImpl::cancel(uint64_t id) {
    if (Entry* entry = find(id))
        entry->sessionTask->cancel();
}

void DownloaderAppleImpl::didReceiveData(uint64_t id, std::vector<unsigned char>& chunk) {
    Entry* entry = find(id);
    if (!entry || !_outer)
        return;
    DownloadTaskWrapper* wrapper = entry->wrapper.get();
    // Stored first, so the handler can fetch this chunk at once through the transfer function it
    // is given. That function holds a bare wrapper pointer and must not be kept beyond the call.
    wrapper->addData(chunk);
    // A copy: the handler may destroy the downloader, and with it the callback.
    const auto progress = _outer->onProgress;
    if (progress)
        progress(*wrapper->get(), wrapper->bytesReceived(), wrapper->totalBytesReceived(),
                 entry->sessionTask->countOfBytesExpectedToReceive(),
                 [wrapper](void* buffer, int64_t length) {
                     return wrapper->transferDataToBuffer(buffer, length);
                 });
}

// A file task's bytes go to disk, so the transfer function handed to the handler has nothing to
// give and returns 0.
void DownloaderAppleImpl::didWriteData(uint64_t id, int64_t bytesWritten, int64_t totalBytesWritten,
                                       int64_t totalBytesExpected) {
    Entry* entry = find(id);
    if (!entry || !_outer)
        return;
    const auto progress = _outer->onProgress;
    if (progress)
        progress(*entry->wrapper->get(), bytesWritten, totalBytesWritten, totalBytesExpected,
                 [](void*, int64_t) { return int64_t(0); });
}

void DownloaderAppleImpl::didResumeAtOffset(uint64_t id, int64_t offset) {
    Entry* entry = find(id);
    if (!entry || !_outer)
        return;
    logToSystem("[TODO]DownloaderAppleImpl downloadTask: \"%s\" didResumeAtOffset: %lld",
                entry->sessionTask->originalURL().c_str(), static_cast<long long>(offset));
}

// Called by didComplete, which has checked that _outer and the finish handler are set. A failed
// copy ends the task with -2 and the error number as internal code.
void DownloaderAppleImpl::didFinishDownloading(uint64_t, Entry& entry) {
    const DownloadTask& task = *entry.wrapper->get();
    const std::string destination = destinationOf(task.storagePath);
    WritableFolders::remove(destination);
    const int error = copyInto(entry.sessionTask->downloadedFile(), destination);
    std::vector<unsigned char> none;
    const auto finish = _outer->onFinish;
    if (error != 0) {
        finish(task, -2, error, std::strerror(error), none);
        return;
    }
    // With ".tmp" as suffix, "/d/a.zip.tmp" is removed beside the new "/d/a.zip". With an empty
    // suffix both paths are the same, and the remove would delete the file just copied.
    if (!_hints.tempFileNameSuffix.empty())
        WritableFolders::remove(destination + _hints.tempFileNameSuffix);
    finish(task, 0, 0, "", none);
}

void DownloaderAppleImpl::didComplete(uint64_t id, int error, const std::string& errorText) {
    auto found = _taskDict.find(id);
    if (found == _taskDict.end())
        return;
    // Out of the dictionary first: a handler may destroy the downloader.
    Entry entry = std::move(found->second);
    _taskDict.erase(found);
    // Runs before any handler, so the start of the next transfer does not depend on what the
    // handler does.
    advanceQueue();
    if (!_outer)
        return;
    const std::shared_ptr<const DownloadTask> task = entry.wrapper->get();
    const long status = entry.sessionTask->statusCode();
    std::vector<unsigned char> data;
    const auto finish = _outer->onFinish;
    if (!finish)
        return;
    if (error != 0) {
        finish(*task, -3, error, errorText, data);
    } else if (!task->storagePath.empty()) {
        // A resumed transfer's 206 passes as well as a 200; a 404 ends with -3 and internal code
        // 0, and its body is not copied to the destination.
        if (status <= 399) {
            didFinishDownloading(id, entry);
        } else {
            char text[1024];
            std::snprintf(text, sizeof text, "Downloader: Failed to download %s with status code (%d)",
                          task->requestURL.c_str(), int(status));
            finish(*task, -3, 0, text, data);
        }
    } else {
        data.resize(size_t(entry.wrapper->bytesReceived()));
        entry.wrapper->transferDataToBuffer(data.data(), int64_t(data.size()));
        finish(*task, 0, 0, "", data);
    }
}

void DownloaderAppleImpl::doDestroy() {
    FileUtils* files = FileUtils::getInstance();
    for (auto& item : _taskDict) {
        const DownloadTask& task = *item.second.wrapper->get();
        if (task.storagePath.empty()) {
            item.second.sessionTask->cancel();
            continue;
        }
        ResumeData resume;
        if (!item.second.sessionTask->cancelByProducingResumeData(&resume))
            continue;
        const std::string path = resumeDataPath(task);
        // The part up to and including the last slash: "/d/p/a.zip.tmp" gives "/d/p/". It is
        // created here because createFileTask does not create it.
        const std::string folder = path.substr(0, path.find_last_of('/') + 1);
        const std::string text = resume.serialize();
        if ((!folder.empty() && !files->createDirectory(folder)) || !writeAtomically(text, path))
            log("DownloaderApple: cannot keep the resume data of %s in %s", task.requestURL.c_str(),
                path.c_str());
    }
    // Events still on their way find no outer and report nothing.
    _outer = nullptr;
}

} // namespace network
} // namespace gx
