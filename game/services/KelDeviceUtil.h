#pragma once

#include <string>

// Class-level queries and settings of the device for the scripts: screen, battery,
// identifiers, clipboard and the graphics driver's capabilities. Texts are UTF-8. The
// graphics queries read the current GL context; without one (or off the main thread,
// where no context is current) they answer empty text and false.
class KelDeviceUtil {
public:
    static float getScreenBrightness();
    static void setScreenBrightness(float brightness);
    // Does nothing: the scripts call it, the device has no such mode.
    static void setScreenMode(int mode);
    // The main screen's native size in pixels, "width*height".
    static std::string getScreenResolution();
    static int getDeviceOrientation();
    // The advertising identifier, also what the scripts know as the device id.
    static std::string getDeviceID();
    static std::string getIDFA();
    static std::string getIDFV();
    static std::string getDeviceVersion();
    // The machine field of the system information.
    static std::string getDeviceModel();
    // "arm": scripts compare it.
    static std::string getCPUType();
    static std::string getProcessList();
    // 0 to 1, or -1 without a battery.
    static float getBatteryLevel();
    // 0 unknown, 1 unplugged, 2 charging, 3 full.
    static int getBatteryState();
    static std::string getClipboardStr();
    static bool setClipboardStr(const std::string& text);
    static std::string getGPUModel();
    static std::string getGPUManufacturer();
    static std::string getGPUSupportedTextureCompression();
    static bool isGPUSupportETC1();
    static bool isGPUSupportDXT();
    static bool isGPUSupportPVRTC();
    static bool isGPUSupportATITC();
    // True: every device of the platform is one (scripts and the package names rely on it).
    static bool isArm64Device();
    static bool checkExternalStorage();
};
