/*
 * Simulates the picker as a small state machine behind one mutex: present() stores the
 * presentation and its delegate, choose() and cancel() build an Answer, and answer() passes it to
 * that delegate while a picker is shown. Answering leaves the picker presented; dismiss() ends
 * that state. Callbacks run with the mutex released, since it is not recursive and they may call
 * back into the picker.
 */
#include "host/device/PhotoPicker.h"

namespace host {

PhotoPicker& PhotoPicker::shared() {
    static PhotoPicker picker;
    return picker;
}

bool PhotoPicker::isSourceAvailable(Source source) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return source == Source::Camera ? _cameraAvailable : _libraryAvailable;
}

void PhotoPicker::setSourceAvailable(Source source, bool available) {
    std::lock_guard<std::mutex> lock(_mutex);
    (source == Source::Camera ? _cameraAvailable : _libraryAvailable) = available;
}

void PhotoPicker::present(const Presentation& presentation, Delegate delegate,
                          NavigationDelegate navigation) {
    ContentSize shown;
    // Called unlocked, as the answer's delegate is: the album list is about to show.
    if (navigation)
        navigation(shown.width, shown.height);
    // Until this block runs, queries still see the previous state, even from inside the navigation
    // delegate. Replacing a shown picker adds to _presentations but not to _dismissals.
    std::lock_guard<std::mutex> lock(_mutex);
    _presented = true;
    _current = presentation;
    _delegate = std::move(delegate);
    _shownContentSize = shown;
    _presentations.push_back(presentation);
}

void PhotoPicker::dismiss(bool /*animated*/) {
    std::lock_guard<std::mutex> lock(_mutex);
    // A repeated dismissal is not counted: two calls after one present() add 1.
    if (!_presented)
        return;
    _presented = false;
    ++_dismissals;
}

bool PhotoPicker::isPresented() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _presented;
}

bool PhotoPicker::choose(const std::string& path, bool edited) {
    Answer chosen;
    chosen.originalPath = path;
    {
        // The lock ends before answer(), which takes the same mutex. With edited true but
        // allowsEditing false, editedPath stays empty.
        std::lock_guard<std::mutex> lock(_mutex);
        if (edited && _current.allowsEditing)
            chosen.editedPath = path;
    }
    return answer(chosen);
}

bool PhotoPicker::cancel() {
    Answer cancelled;
    cancelled.cancelled = true;
    return answer(cancelled);
}

bool PhotoPicker::answer(const Answer& answer) {
    Delegate delegate;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_presented)
            return false;
        // Copied, because the delegate may call present() or reset(), which overwrite the member
        // while it runs.
        delegate = _delegate;
    }
    // Called unlocked: the delegate dismisses the picker.
    if (delegate)
        delegate(answer);
    return true;
}

std::vector<PhotoPicker::Presentation> PhotoPicker::presentations() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _presentations;
}

PhotoPicker::ContentSize PhotoPicker::shownContentSize() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _shownContentSize;
}

int PhotoPicker::dismissals() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _dismissals;
}

void PhotoPicker::reset() {
    std::lock_guard<std::mutex> lock(_mutex);
    _libraryAvailable = true;
    _cameraAvailable = true;
    _presented = false;
    _current = Presentation();
    _delegate = nullptr;
    _shownContentSize = ContentSize();
    _presentations.clear();
    _dismissals = 0;
}

} // namespace host
