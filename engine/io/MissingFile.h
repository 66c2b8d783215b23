#pragma once

#include <string>

namespace gx {

// A file a loader asked for and did not find. Every loader that gives up on a name it cannot
// find says so here, with its own name for what asked; the note writes one log line naming
// the file, what it was wanted as, what asked for it and, inside a script's call, the script's
// file:line and the call, once per name (of each kind) and run, so a game that asks every frame does not
// flood the log. Any thread.
class MissingFile {
public:
    // `what` is what the file was wanted as ("image", "font", "tile map", "sound", ...);
    // `asker` the loader's name for what asked ("Sprite", "AudioEngine::play2d"), unless an
    // `AskedBy` scope further out on this thread names the asker.
    static void note(const std::string& name, const char* what, const char* asker);
    // After a read of `name` failed: notes the name when the file layer finds no such file (a
    // file that is there and failed to read is its reader's to report); answers whether it was
    // absent.
    static bool noteIfAbsent(const std::string& name, const char* what, const char* asker);

    // Names the asker for the notes of the loaders this scope's code calls in turn (a sprite
    // that loads through the texture cache). The outermost scope names it.
    class AskedBy {
    public:
        explicit AskedBy(const char* asker);
        ~AskedBy();
        AskedBy(const AskedBy&) = delete;
        AskedBy& operator=(const AskedBy&) = delete;

    private:
        const char* _outer;
    };

    // Notes nothing on this thread while it lives: its code has a fallback for a file that is
    // not there (a particle list that carries its image inline).
    class Quiet {
    public:
        Quiet();
        ~Quiet();
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;
    };

    // Where a script asked: the script's file:line and the bound call under way on this
    // thread, or empty text. The script runtime installs it.
    using PlaceProvider = std::string (*)();
    static void setPlaceProvider(PlaceProvider provider);

    // A new run notes every name again (a soft restart; tests).
    static void forgetNoted();
};

} // namespace gx
