/*
 * Answers scripts' questions about the device by asking the host layer, uname or OpenGL ES at each
 * call, without caching. The GPU answers go through glText and therefore depend on a current EGL
 * context. Some answers are constants and don't look at the device: the CPU type, the process
 * list, the arm64 test and the external storage test.
 */
#include "game/services/KelDeviceUtil.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <sys/utsname.h>

#include "host/device/Battery.h"
#include "host/device/DeviceIdentifiers.h"
#include "host/device/Pasteboard.h"
#include "host/device/Screen.h"
#include "host/storage/Settings.h"

namespace {

std::string glText(GLenum name) {
    // glGetString needs a context that is current on the calling thread. Without one the text is
    // empty, so the isGPUSupport methods answer false from another thread.
    if (eglGetCurrentContext() == EGL_NO_CONTEXT)
        return std::string();
    // The call gives null on an error, and a std::string must not be built from null.
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

// One match is enough. The names are looked for as substrings of the space-separated extension
// list.
bool extensionsContain(std::initializer_list<const char*> names) {
    const std::string extensions = glText(GL_EXTENSIONS);
    for (const char* name : names)
        if (extensions.find(name) != std::string::npos)
            return true;
    return false;
}

utsname systemInformation() {
    // Zeroed first, so if uname fails the fields read as empty strings.
    utsname info{};
    uname(&info);
    return info;
}

} // namespace

float KelDeviceUtil::getScreenBrightness() {
    return host::Screen::main().brightness();
}

void KelDeviceUtil::setScreenBrightness(float brightness) {
    host::Screen::main().setBrightness(brightness);
}

// The mode is accepted and ignored.
void KelDeviceUtil::setScreenMode(int /*mode*/) {}

std::string KelDeviceUtil::getScreenResolution() {
    // The main screen's bounds in points, as the surface set them, in pixels.
    const host::Screen& screen = host::Screen::main();
    // A screen without a known scale counts as 1. With bounds of 640 by 360 points and a scale of
    // 1.5 the result is "960*540"; fractions of a pixel are cut off.
    const double scale = screen.scale().value_or(1.0);
    return std::to_string(static_cast<int>(screen.boundsWidth() * scale)) + "*" +
           std::to_string(static_cast<int>(screen.boundsHeight() * scale));
}

int KelDeviceUtil::getDeviceOrientation() {
    return host::Screen::main().deviceOrientation();
}

std::string KelDeviceUtil::getDeviceID() {
    // The device ID is the advertising identifier, so the two calls share one source.
    return getIDFA();
}

std::string KelDeviceUtil::getIDFA() {
    return host::DeviceIdentifiers::advertising(host::Settings::standard());
}

std::string KelDeviceUtil::getIDFV() {
    return host::DeviceIdentifiers::vendor(host::Settings::standard());
}

std::string KelDeviceUtil::getDeviceVersion() {
    // This is the kernel's release string, not the Android version.
    return systemInformation().release;
}

std::string KelDeviceUtil::getDeviceModel() {
    // uname's machine field names the hardware architecture, such as "aarch64", rather than a
    // phone model.
    return systemInformation().machine;
}

std::string KelDeviceUtil::getCPUType() {
    return "arm";
}

std::string KelDeviceUtil::getProcessList() {
    return std::string();
}

float KelDeviceUtil::getBatteryLevel() {
    // Level and state are each read afresh, so a pair of calls may describe two different moments.
    return host::Battery::read().level;
}

int KelDeviceUtil::getBatteryState() {
    return host::Battery::read().state;
}

std::string KelDeviceUtil::getClipboardStr() {
    return host::Pasteboard::general().string();
}

bool KelDeviceUtil::setClipboardStr(const std::string& text) {
    host::Pasteboard::general().setString(text);
    return true;
}

std::string KelDeviceUtil::getGPUModel() {
    return glText(GL_RENDERER);
}

std::string KelDeviceUtil::getGPUManufacturer() {
    return glText(GL_VENDOR);
}

std::string KelDeviceUtil::getGPUSupportedTextureCompression() {
    return glText(GL_EXTENSIONS);
}

bool KelDeviceUtil::isGPUSupportETC1() {
    return extensionsContain({"GL_OES_compressed_ETC1_RGB8_texture"});
}

bool KelDeviceUtil::isGPUSupportDXT() {
    // Either extension suffices: the first covers DXT1 alone, the second the wider S3TC family.
    return extensionsContain({"GL_EXT_texture_compression_dxt1", "GL_EXT_texture_compression_s3tc"});
}

bool KelDeviceUtil::isGPUSupportPVRTC() {
    return extensionsContain({"GL_IMG_texture_compression_pvrtc"});
}

bool KelDeviceUtil::isGPUSupportATITC() {
    return extensionsContain({"GL_AMD_compressed_ATC_texture", "GL_ATI_texture_compression_atitc"});
}

bool KelDeviceUtil::isArm64Device() {
    return true;
}

bool KelDeviceUtil::checkExternalStorage() {
    return true;
}
