#pragma once

#include "base/Data.h"
#include "host/text/FontText.h"
#include "renderer/FontDefinition.h"

namespace gx {

// The phone itself: screen density, keeping the screen awake, vibration, the
// accelerometer, and text in a system font rendered into RGBA bitmaps.
class Device {
public:
    // Dots per inch, computed once from the screen's scale and the device's idiom.
    static int getDPI();

    // Forwarded to the accelerometer dispatcher.
    static void setAccelerometerEnabled(bool isEnabled);
    static void setAccelerometerInterval(float interval);

    // True keeps the screen on (the idle timer is disabled).
    static void setKeepScreenOn(bool value);

    // A short vibration; the duration is not used.
    static void vibrate(float duration);

    // The text (UTF-8) rendered with the definition: premultiplied RGBA, first row at
    // the top. align: low 4 bits horizontal (2 right, 3 centre, else left), next 4 bits
    // vertical (2 bottom, 3 centre, else top). Empty data, with the out values left
    // alone, when nothing can be rendered.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, int align,
                                      int& width, int& height, bool& hasPremultipliedAlpha);

    // Paragraph helpers of the text rendering.
    // Word wrapping, whatever the definition's wrap flag and overflow mode.
    static host::ParagraphStyle makeParagraphStyle();
    static host::TextAlignment textAlignmentFromAlign(int align);
    // Where the text block starts across the box.
    static float horizontalOffsetForAlign(int align, float textWidth, float boxWidth);

private:
    Device() = delete;
};

} // namespace gx
