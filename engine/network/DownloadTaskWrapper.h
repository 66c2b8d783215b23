#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace gx {
namespace network {

class DownloadTask;

// The platform back end's record of one task: the chunks a memory task has received and
// not yet handed over.
class DownloadTaskWrapper {
public:
    explicit DownloadTaskWrapper(const std::shared_ptr<const DownloadTask>& task) : _task(task) {}

    const std::shared_ptr<const DownloadTask>& get() const { return _task; }
    void addData(std::vector<unsigned char>& chunk);
    // Copies whole chunks, oldest first, while the next one still fits; they are dropped.
    int64_t transferDataToBuffer(void* buffer, int64_t length);

    int64_t bytesReceived() const { return _bytesReceived; }
    int64_t totalBytesReceived() const { return _totalBytesReceived; }

private:
    std::shared_ptr<const DownloadTask> _task;
    std::deque<std::vector<unsigned char>> _dataArray;
    int64_t _bytesReceived = 0;
    int64_t _totalBytesReceived = 0;
};

} // namespace network
} // namespace gx
