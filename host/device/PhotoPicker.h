#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace host {

// The platform's photo picker: the album or the camera, presented over the game and
// answered by the player. Here the answer comes from a test or from the command line
// (an image file, or a cancel); every presentation and dismissal is recorded. The answer
// reaches the delegate on the thread that gives it. Availability of each source is set
// by tests (both available by default).
class PhotoPicker {
public:
    enum class Source { PhotoLibrary, Camera };
    enum class CameraDevice { Rear, Front };

    struct Presentation {
        Source source = Source::PhotoLibrary;
        bool allowsEditing = false;
        CameraDevice cameraDevice = CameraDevice::Rear;
        bool animated = true;
        // Shown in a popover of this content size (pads); 0 x 0 for full screen.
        int popoverWidth = 0;
        int popoverHeight = 0;
        // The popover points at this rectangle of the root view (points, top-left origin),
        // with its arrow on any side or on the sides that are allowed.
        double anchorX = 0.0;
        double anchorY = 0.0;
        double anchorWidth = 0.0;
        double anchorHeight = 0.0;
        bool anyArrowDirection = false;
    };

    // What the player did. A chosen image is a file; when the picker allowed editing and
    // the player edited, the same file is also the edited image.
    struct Answer {
        bool cancelled = false;
        std::string originalPath;
        std::string editedPath;
    };
    using Delegate = std::function<void(const Answer& answer)>;
    // Hears each screen the picker shows (its album list as it is presented) and may set
    // that screen's preferred content size in points.
    using NavigationDelegate = std::function<void(double& preferredWidth, double& preferredHeight)>;
    struct ContentSize {
        double width = 0.0;
        double height = 0.0;
    };

    static PhotoPicker& shared();

    bool isSourceAvailable(Source source) const;
    void setSourceAvailable(Source source, bool available);

    // Shows the picker; the delegate hears the answer. A picker already shown is replaced.
    void present(const Presentation& presentation, Delegate delegate,
                 NavigationDelegate navigation = nullptr);
    void dismiss(bool animated);
    bool isPresented() const;

    // The player picks the file (edited when edited is true and the picker allows it) or
    // cancels. False, and nothing happens, while no picker is shown.
    bool choose(const std::string& path, bool edited);
    bool cancel();

    std::vector<Presentation> presentations() const;
    // The preferred content size of the screen shown last: 0 x 0 unless a navigation
    // delegate set one.
    ContentSize shownContentSize() const;
    int dismissals() const;

    // Nothing shown or recorded, both sources available (tests).
    void reset();

private:
    bool answer(const Answer& answer);

    mutable std::mutex _mutex;
    bool _libraryAvailable = true;
    bool _cameraAvailable = true;
    bool _presented = false;
    Presentation _current;
    Delegate _delegate;
    ContentSize _shownContentSize;
    std::vector<Presentation> _presentations;
    int _dismissals = 0;
};

} // namespace host
