#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

namespace host {
class Image;
class ImageView;
} // namespace host

namespace sdk {

// Remote pictures for image views: http and https only, over the verified transfer with a
// size cap and a time limit, on the HTTP session's picture workers (so at most that many at
// once, and never in the way of account requests), kept in a memory cache and in a disk
// cache (files 0600). The image view shows
// the placeholder until the picture arrives, on the main queue; a failed, refused or
// undecodable load leaves the placeholder. Main thread only.
class ImageLoader {
public:
    enum class Source { None, Memory, Disk, Network };
    // The picture (null when the load failed) and where it came from.
    using Completion = std::function<void(const std::shared_ptr<host::Image>& image, Source source)>;

    static constexpr std::size_t kMaxBytes = 8u << 20;
    static constexpr std::size_t kMemoryBytes = 32u << 20;
    // Seconds a picture's transfer may take in all, however its bytes trickle.
    static constexpr int kTimeLimit = 30;

    // The disk cache lives in `cacheFolder`, made on first write (0700).
    explicit ImageLoader(std::string cacheFolder);
    // The process's loader, caching under Caches/"ImageCache".
    static ImageLoader& shared();

    // Shows the placeholder (when there is one) and then the picture of `url`. A later call
    // for the same view wins over an earlier one still under way.
    void setImageWithURL(const std::shared_ptr<host::ImageView>& view, const std::string& url,
                         std::shared_ptr<host::Image> placeholder, Completion completion = {});
    // The picture of `url` from the caches or the server.
    void loadImage(const std::string& url, Completion completion);

    // Empties the memory cache (the disk cache stays).
    void clearMemory();
    const std::string& cacheFolder() const { return _folder; }
    // The time limit of later transfers (kTimeLimit at first).
    void setTimeLimit(int seconds) { _timeLimit = seconds; }
    // Where the disk cache keeps `url`.
    std::string diskPath(const std::string& url) const;

private:
    struct Pending;
    std::shared_ptr<host::Image> fromMemory(const std::string& url);
    void remember(const std::string& url, const std::shared_ptr<host::Image>& image);
    void store(const std::string& url, const std::string& bytes);
    void finish(const std::string& url, const std::shared_ptr<host::Image>& image, Source source);

    std::string _folder;
    int _timeLimit = kTimeLimit;
    std::map<std::string, std::shared_ptr<host::Image>> _memory;
    std::list<std::string> _order; // oldest first
    std::size_t _memoryBytes = 0;
    std::map<std::string, std::list<Completion>> _waiting;
    std::shared_ptr<bool> _alive;
};

} // namespace sdk
