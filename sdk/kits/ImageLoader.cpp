/*
 * Loads pictures by address from memory, then disk, then the network, and puts them into image
 * views. setImageWithURL numbers each view's request and calls loadImage, which answers at once
 * from a cache or lists the completion under its address and starts one transfer on the picture
 * lane. The reply is decoded, kept in both caches and passed by finish to everyone waiting. The
 * maps and the request counter have no lock, so calls belong on the main thread, where the replies
 * arrive too.
 */
#include "sdk/kits/ImageLoader.h"

#include "sdk/core/AccountServer.h"
#include "sdk/core/URLEncode.h"
#include "sdk/kits/HttpSession.h"

#include "host/device/SystemLog.h"
#include "host/storage/FileGate.h"
#include "host/storage/Paths.h"
#include "host/ui/Image.h"
#include "host/ui/ImageView.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace sdk {

namespace {

bool webAddress(const std::string& url) {
    std::string scheme = url.substr(0, std::min<std::size_t>(url.find(':'), 8));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return (scheme == "http" || scheme == "https") && url.compare(scheme.size(), 3, "://") == 0 &&
           url.size() > scheme.size() + 3;
}

std::size_t costOf(const host::Image& image) {
    // Counts four bytes a pixel, so 1000 by 500 pixels cost 2,000,000, however small the file was.
    return std::size_t(image.pixelWidth()) * std::size_t(image.pixelHeight()) * 4u;
}

bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    bytes = buffer.str();
    return true;
}

std::shared_ptr<host::Image> decode(const std::string& bytes) {
    return host::Image::fromBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Which load each image view waits for, by a number no other request shares, so a later
// request wins, even one for a new view at a freed view's address.
std::map<const host::ImageView*, std::uint64_t>& viewRequests() {
    static std::map<const host::ImageView*, std::uint64_t> requests;
    return requests;
}

} // namespace

ImageLoader::ImageLoader(std::string cacheFolder)
    : _folder(std::move(cacheFolder)), _alive(std::make_shared<bool>(true)) {}

ImageLoader& ImageLoader::shared() {
    static ImageLoader loader(host::Paths::cachesDirectory() + "/ImageCache");
    return loader;
}

std::string ImageLoader::diskPath(const std::string& url) const {
    // Reading, removing and writing all name the file through here, so an address finds the
    // picture kept for it earlier.
    return _folder + "/" + URLEncode::md5String(url);
}

void ImageLoader::setImageWithURL(const std::shared_ptr<host::ImageView>& view, const std::string& url,
                                  std::shared_ptr<host::Image> placeholder, Completion completion) {
    if (!view)
        return;
    if (placeholder)
        view->setImage(std::move(placeholder));
    static std::uint64_t lastRequest = 0;
    const host::ImageView* key = view.get();
    const std::uint64_t request = ++lastRequest;
    // Registered before loadImage, which may complete within the call. If a view asks for A as
    // request 1 and then B as request 2, A's late answer finds 2 here and leaves both the view and
    // the entry alone.
    viewRequests()[key] = request;
    // The load does not keep the view alive; the bare pointer serves only as a key and is not
    // followed.
    std::weak_ptr<host::ImageView> weak = view;
    loadImage(url,
              [weak, key, request, completion](const std::shared_ptr<host::Image>& image, Source source) {
                  auto& requests = viewRequests();
                  auto found = requests.find(key);
                  const bool current = found != requests.end() && found->second == request;
                  if (current)
                      requests.erase(found);
                  std::shared_ptr<host::ImageView> shown = weak.lock();
                  if (current && shown && image)
                      shown->setImage(image);
                  // Told even when a later request has taken the view or the view is gone.
                  if (completion)
                      completion(image, source);
              });
}

void ImageLoader::loadImage(const std::string& url, Completion completion) {
    // A memory or disk hit, or a bad address, runs the completion before this call returns; only a
    // network load answers later.
    if (std::shared_ptr<host::Image> cached = fromMemory(url)) {
        if (completion)
            completion(cached, Source::Memory);
        return;
    }
    std::string bytes;
    if (readFile(diskPath(url), bytes)) {
        if (std::shared_ptr<host::Image> image = decode(bytes)) {
            remember(url, image);
            if (completion)
                completion(image, Source::Disk);
            return;
        }
        // A file that does not decode is removed, and the load goes on to the network for a new
        // copy.
        host::FileGate({_folder}).remove(diskPath(url));
    }
    if (!webAddress(url)) {
        host::SystemLog::write(
            ("image loader: not a web address: " + AccountServer::pathForLog(url)).c_str());
        if (completion)
            completion(nullptr, Source::None);
        return;
    }
    std::list<Completion>& waiting = _waiting[url];
    // An empty completion is listed too, because the list's size is what shows that a transfer is
    // already under way.
    waiting.push_back(std::move(completion));
    if (waiting.size() > 1)
        return; // one transfer serves every request of the address
    host::HttpTransfer::Request request;
    request.method = "GET";
    request.url = url;
    request.caFile = AccountServer::caFile();
    request.maxBody = kMaxBytes;
    request.totalTimeout = _timeLimit;
    std::weak_ptr<bool> alive = _alive;
    HttpSession::shared().start(
        request,
        [this, alive, url](const HttpSession::Reply& reply) {
            // Tested before any member is touched, as the reply may arrive after the loader is
            // gone.
            if (alive.expired())
                return;
            std::shared_ptr<host::Image> image;
            if (reply.answered && reply.status >= 200 && reply.status < 300)
                image = decode(reply.body);
            // Bytes reach the disk only if they decoded, so an error page sent with status 200 is
            // not kept.
            if (image) {
                remember(url, image);
                store(url, reply.body);
            } else {
                host::SystemLog::write(
                    ("image loader: no picture from " + AccountServer::pathForLog(url)).c_str());
            }
            // Failures must pass through here as well: an entry left in _waiting would make later
            // loads of the address wait for a transfer that has ended.
            finish(url, image, image ? Source::Network : Source::None);
        },
        nullptr, HttpSession::Lane::Pictures);
}

void ImageLoader::finish(const std::string& url, const std::shared_ptr<host::Image>& image, Source source) {
    auto found = _waiting.find(url);
    if (found == _waiting.end())
        return;
    // The list is moved out and its entry erased before any completion runs, so a completion may
    // load the same address again without changing the list being walked.
    std::list<Completion> completions = std::move(found->second);
    _waiting.erase(found);
    for (const Completion& completion : completions)
        if (completion)
            completion(image, source);
}

std::shared_ptr<host::Image> ImageLoader::fromMemory(const std::string& url) {
    auto found = _memory.find(url);
    if (found == _memory.end())
        return nullptr;
    // Moves the address to the back, which leaves the least recently used one at the front for
    // remember to drop.
    _order.remove(url);
    _order.push_back(url);
    return found->second;
}

void ImageLoader::remember(const std::string& url, const std::shared_ptr<host::Image>& image) {
    const std::size_t cost = costOf(*image);
    // A picture larger than the whole budget would empty the cache and still not fit.
    if (cost > kMemoryBytes)
        return;
    auto found = _memory.find(url);
    if (found != _memory.end()) {
        // The old picture's cost goes first, or replacing it would count the address twice.
        _memoryBytes -= costOf(*found->second);
        _order.remove(url);
    }
    // With a budget of 100, 90 held and a new cost of 30, pictures go from the front until at most
    // 70 is left. Each address in _order must have its entry in _memory, as the lookup is used
    // unchecked.
    while (_memoryBytes + cost > kMemoryBytes && !_order.empty()) {
        auto oldest = _memory.find(_order.front());
        _memoryBytes -= costOf(*oldest->second);
        _memory.erase(oldest);
        _order.pop_front();
    }
    _memory[url] = image;
    _order.push_back(url);
    _memoryBytes += cost;
}

void ImageLoader::store(const std::string& url, const std::string& bytes) {
    std::string reason;
    // A failure here costs only the disk copy; the picture is already in hand and still reaches
    // its callers.
    if (!host::Paths::createDirectories(_folder, 0700, &reason)) {
        host::SystemLog::write(("image loader: no disk cache: " + reason).c_str());
        return;
    }
    // Through the file gate, in the cache folder only: written aside and renamed, so a reader
    // never sees half a file, and never through a link planted at the name.
    if (!host::FileGate({_folder}).writeFile(diskPath(url), bytes.data(), bytes.size(), 0600, &reason))
        host::SystemLog::write(("image loader: cannot keep an image: " + reason).c_str());
}

void ImageLoader::clearMemory() {
    _memory.clear();
    _order.clear();
    // The count must fall with the entries, or remember would evict for bytes no longer held. Disk
    // files and loads under way are left as they are.
    _memoryBytes = 0;
}

} // namespace sdk
