#include "2d/RenderTexture.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <vector>

#include "2d/CalloutHold.h"
#include "base/FrameHold.h"
#include "base/Log.h"
#include "director/Director.h"
#include "io/FileUtils.h"
#include "io/PathNames.h"
#include "io/WritableFolders.h"
#include "renderer/Renderer.h"

namespace gx {

namespace {

bool endsWith(const std::string& text, const char* ending) {
    const std::size_t length = std::strlen(ending);
    return text.size() >= length && text.compare(text.size() - length, length, ending) == 0;
}

// PNG or JPG by the name's ending; UNKNOWN for any other.
Image::Format formatOfName(const std::string& fileName) {
    std::string lower = fileName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (endsWith(lower, ".png"))
        return Image::Format::PNG;
    if (endsWith(lower, ".jpg") || endsWith(lower, ".jpeg"))
        return Image::Format::JPG;
    return Image::Format::UNKNOWN;
}

} // namespace

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA, const SaveCallback& callback) {
    return saveToFile(fileName, formatOfName(fileName), isRGBA, callback);
}

bool RenderTexture::saveToFile(const std::string& fileName, Image::Format format, bool isRGBA,
                               const SaveCallback& callback) {
    if (!PathNames::staysInside(fileName)) {
        log("RenderTexture: refused to save to '%s': the name must stay under the writable path",
            fileName.c_str());
        return false;
    }
    const Image::Format type = formatOfName(fileName);
    if (type == Image::Format::UNKNOWN) {
        log("RenderTexture: refused to save to '%s': the name must end in .png, .jpg or .jpeg",
            fileName.c_str());
        return false;
    }
    if (format != Image::Format::PNG || type != Image::Format::PNG)
        isRGBA = false;

    _saveRequests.remove_if([](const SaveRequest& request) { return request.done; });
    _saveRequests.emplace_back();
    SaveRequest& request = _saveRequests.back();
    request.fullPath = FileUtils::getInstance()->getWritablePath() + fileName;
    // Asked now so a refused name gets its answer at once; the save asks again as it writes.
    if (!WritableFolders::admits(request.fullPath, "save the render texture as")) {
        _saveRequests.pop_back();
        return false;
    }
    request.isRGBA = isRGBA;
    request.callback = callback;
    request.command.init(_globalZOrder);
    request.command.func = [this, &request] { onSaveToFile(request); };
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addCommand(&request.command);
    // The queued command holds the texture while a script may drop it, until it runs or the
    // render that should have run it has passed (letGoOfUnrenderedSaves).
    request.queuedFor = renderer->getRenderCount();
    request.heldUntilRun = FrameHold::take(this);
    if (request.heldUntilRun) {
        auto& pending = pendingSaves();
        if (std::find(pending.begin(), pending.end(), this) == pending.end())
            pending.push_back(this);
    }
    return true;
}

std::vector<RenderTexture*>& RenderTexture::pendingSaves() {
    static std::vector<RenderTexture*> textures;
    return textures;
}

void RenderTexture::letGoOfUnrenderedSaves() {
    const std::uint64_t rendered =
        Director::exists() ? Director::getInstance()->getRenderer()->getRenderCount() : 0;
    // Taken whole: a callback may ask for new saves. Each texture listed holds itself.
    std::vector<RenderTexture*> pending;
    pending.swap(pendingSaves());
    for (RenderTexture* texture : pending) {
        bool waits = false;
        for (SaveRequest& request : texture->_saveRequests) {
            if (request.done || !request.heldUntilRun)
                continue;
            // Queued before the last render and not run by it: its queue was never drawn (a
            // group no drawn queue names, a render texture begun while the frame rendered).
            if (request.queuedFor >= rendered && Director::exists()) {
                waits = true;
                continue;
            }
            log("RenderTexture: the save to '%s' was never drawn; nothing was written",
                request.fullPath.c_str());
            // Done only after the callback: a new save asked from it drops the requests that are
            // done, and this one is walked.
            const CalloutHold keep(texture);
            if (request.callback)
                request.callback(texture, request.fullPath, false);
            request.done = true;
            request.heldUntilRun = false;
            FrameHold::keepTaken(texture);
        }
        auto& now = pendingSaves();
        if (waits && std::find(now.begin(), now.end(), texture) == now.end())
            now.push_back(texture);
    }
}

void RenderTexture::onSaveToFile(SaveRequest& request) {
    if (request.done)
        return;
    // The callback may remove the texture, or drop it.
    const CalloutHold keep(this);
    Image* image = newImage(true);
    const bool saved = image && image->saveToFile(request.fullPath, !request.isRGBA);
    if (image)
        image->release();
    // Done only after the callback: a new request made from it must not free this one.
    if (request.callback)
        request.callback(this, request.fullPath, saved);
    request.done = true;
    // That hold goes at the frame's end: the render still reads the command. The list of
    // pending saves forgets the texture at the frame's end (letGoOfUnrenderedSaves).
    if (request.heldUntilRun) {
        request.heldUntilRun = false;
        FrameHold::keepTaken(this);
    }
}

Image* RenderTexture::newImage(bool flipImage) {
    if (!_texture)
        return nullptr;
    const int width = _pixelsWide;
    const int height = _pixelsHigh;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    auto* image = new (std::nothrow) Image();
    if (!image)
        return nullptr;
    std::vector<unsigned char> pixels;
    std::vector<unsigned char> flipped;
    try {
        pixels.resize(rowBytes * static_cast<std::size_t>(height));
        if (flipImage)
            flipped.resize(pixels.size());
    } catch (const std::bad_alloc&) {
        log("RenderTexture: no memory to read %d x %d pixels", width, height);
        return image;
    }

    GLint oldFBO = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    clearTextureCopy();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));

    const unsigned char* source = pixels.data();
    if (flipImage) {
        for (int row = 0; row < height; ++row)
            std::memcpy(flipped.data() + static_cast<std::size_t>(height - 1 - row) * rowBytes,
                        pixels.data() + static_cast<std::size_t>(row) * rowBytes, rowBytes);
        source = flipped.data();
    }
    image->initWithRawData(source, static_cast<ssize_t>(pixels.size()), width, height, 8, false);
    return image;
}

} // namespace gx
