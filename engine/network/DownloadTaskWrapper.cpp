/*
 * Queues received chunks and hands them over whole, keeping a count of waiting bytes beside a
 * running total.
 */
#include "network/DownloadTaskWrapper.h"

#include <cstring>

namespace gx {
namespace network {

void DownloadTaskWrapper::addData(std::vector<unsigned char>& chunk) {
    // Read before the move, which empties the caller's chunk.
    const int64_t length = int64_t(chunk.size());
    _dataArray.push_back(std::move(chunk));
    _bytesReceived += length;
    _totalBytesReceived += length;
}

int64_t DownloadTaskWrapper::transferDataToBuffer(void* buffer, int64_t length) {
    int64_t copied = 0;
    // With chunks of 4, 3 and 5 bytes and room for 8, the first two go and 7 is returned; 5 bytes
    // stay waiting, and the total remains 12. A front chunk larger than the buffer gives 0.
    while (!_dataArray.empty() && int64_t(_dataArray.front().size()) <= length - copied) {
        const std::vector<unsigned char>& chunk = _dataArray.front();
        if (!chunk.empty())
            std::memcpy(static_cast<unsigned char*>(buffer) + copied, chunk.data(), chunk.size());
        copied += int64_t(chunk.size());
        _dataArray.pop_front();
    }
    _bytesReceived -= copied;
    return copied;
}

} // namespace network
} // namespace gx
