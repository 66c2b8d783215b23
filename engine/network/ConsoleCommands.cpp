// The console's built-in commands. Engine work moves to the main thread; the queued
// functions capture copies, never the console, which may be gone when they run.

#include "network/Console.h"

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Base64.h"
#include "base/Log.h"
#include "renderer/Configuration.h"
#include "renderer/TextureCache.h"
#include "director/Director.h"
#include "io/FileUtils.h"
#include "scheduler/ScheduledWork.h"
#include "base/Utils.h"
#include "platform/GLView.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>

namespace gx {

namespace {

// Each directive listed here is matched word for word in commandDirector, so a directive added
// there needs a line here too.
const char kDirectorHelp[] =
    "available director directives:\n"
    "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption\n"
    "\tend, exit this app.\n"
    "\tresume, resume all scheduled timers\n"
    "\tstop, Stops the animation. Nothing will be drawn.\n"
    "\tstart, Restart the animation again, Call this function only if [director stop] was called earlier\n";
const char kTouchHelp[] = "available touch directives:\n"
                          "\ttap x y: simulate touch tap at (x,y)\n"
                          "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n";
// This and the other upload replies go out through sendZeroTerminated; the touch reply between
// them goes through sendFormatted.
const char kUploadInvalidArgs[] = "upload: invalid args! Type 'help' for options\n";
const char kTouchInvalid[] = "touch: invalid arguments.\n";
const char kInvalidFileName[] = "upload: invalid file name!\n";
const char kCannotCreateFile[] = "can't create file!\n";
const char kFileTooBig[] = "upload: file too big!\n";
// Characters refused in an upload's name; the zero byte is refused as well.
const char kForbiddenNameCharacters[] = ":/\\?%*<>\"|\r\n\t";
// The name buffer in commandUpload is one byte longer than this, so a zero follows even the
// longest name.
constexpr int kMaxUploadNameLength = 511;
// A swipe between far-apart points would otherwise queue millions of moves.
constexpr int kMaxSwipeSteps = 16384;

// Asks whether a director exists before calling getInstance, because queued work may run after the
// director has gone. Callers here use it inside main-thread work and must handle null.
Director* runningDirector() {
    return Director::exists() ? Director::getInstance() : nullptr;
}

// Null when there is no director, and otherwise whatever view the director holds, which callers
// also test before use.
GLView* openGLView() {
    Director* director = runningDirector();
    return director ? director->getOpenGLView() : nullptr;
}

// One write may take fewer bytes than asked, so the loop moves on by what was taken: if 2 of 3
// bytes go out, the next call starts at the third. A call interrupted by a signal is repeated;
// another error gives false, and the bytes already written stay in the file.
bool writeAll(int fd, const unsigned char* bytes, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

// Fills the command table through addCommand, which replaces by name. A program's own command with
// a built-in name therefore stays in force only if it is added after this has run. The order of
// the entries has no effect on "help", since the table is a map sorted by name.
void Console::addBuiltInCommands() {
    using Handler = void (Console::*)(int, const std::string&);
    struct Entry {
        const char* name;
        const char* help;
        Handler handler;
    };
    static const Entry entries[] = {
        {"allocator", "Display allocator diagnostics for all allocators", &Console::commandAllocator},
        {"config", "Print the Configuration object", &Console::commandConfig},
        {"debugmsg", "Whether or not to forward the debug messages on the console. Args: [on | off]",
         &Console::commandDebugMessage},
        {"director", "director commands, type -h or [director help] to list supported directives",
         &Console::commandDirector},
        {"exit", "Close connection to the console", &Console::commandExit},
        {"fileutils", "Flush or print the FileUtils info. Args: [flush | ] ", &Console::commandFileUtils},
        {"fps", "Turn on / off the FPS. Args: [on | off] ", &Console::commandFps},
        {"help", "Print this message", &Console::commandHelp},
        {"projection", "Change or print the current projection. Args: [2d | 3d]",
         &Console::commandProjection},
        {"resolution", "Change or print the window resolution. Args: [width height resolution_policy | ]",
         &Console::commandResolution},
        {"scenegraph", "Print the scene graph", &Console::commandSceneGraph},
        {"texture", "Flush or print the TextureCache info. Args: [flush | ] ", &Console::commandTextures},
        {"touch", "simulate touch event via console, type -h or [touch help] to list supported directives",
         &Console::commandTouch},
        {"version", "print version string ", &Console::commandVersion},
    };
    for (const Entry& entry : entries) {
        Handler handler = entry.handler;
        // The callback holds a plain pointer to the console, so no copy of it may be called once
        // the console is gone. It runs on the serving thread; a handler that needs the engine must
        // queue that part itself.
        addCommand({entry.name, entry.help, [this, handler](int socket, const std::string& args) {
                        (this->*handler)(socket, args);
                    }});
    }
    // The dispatcher runs uploads for lines that begin "upload "; a line that reaches the
    // table any other way has already been read whole, so there is no data left to take.
    addCommand({"upload", "upload file. Args: [filename base64_encoded_data]",
                [](int socket, const std::string&) { sendUploadInvalidArgs(socket); }});
}

// Static, so that the table's "upload" entry can reply without capturing the console.
void Console::sendUploadInvalidArgs(int socket) {
    sendZeroTerminated(socket, kUploadInvalidArgs);
}

// Must be called from a command callback, because _currentClient belongs to the serving thread and
// is read here without a lock. Without a scheduler queue, which is taken at listen time, the work
// is dropped and the client gets no word of it.
void Console::runOnMainThread(std::function<void()> work) {
    if (!_mainThreadQueue)
        return;
    // The holder is copied now, on the serving thread, since the queued function must not reach
    // back into the console. The function does nothing with it except keep it: if the client
    // leaves meanwhile, the descriptor closes when the last holder is destroyed, so a late reply
    // cannot reach another client that was given the same number.
    std::shared_ptr<ClientSocket> client = _currentClient;
    _mainThreadQueue.push([client, work = std::move(work)] { work(); });
}

// A fixed reply that touches no engine state, so it is sent straight from the serving thread.
void Console::commandAllocator(int socket, const std::string&) {
    sendFormatted(
        socket, "%s",
        "allocator diagnostics not available. GX_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in gxConfig");
}

void Console::commandConfig(int socket, const std::string&) {
    // The callback returns before this work runs, so the work sends its own prompt after the text.
    // The other queued replies in these commands do the same.
    runOnMainThread([socket] {
        sendFormatted(socket, "%s", Configuration::getInstance()->getInfo().c_str());
        sendPrompt(socket);
    });
}

// The flag is one for the whole console: "on" from one client starts the relay for all of them.
// Any argument other than the two words, including none, reports the state and changes nothing.
// The flag is atomic because log may read it from another thread.
void Console::commandDebugMessage(int socket, const std::string& args) {
    if (args == "on")
        _sendDebugStrings = true;
    else if (args == "off")
        _sendDebugStrings = false;
    else
        sendFormatted(socket, "Debug message is: %s\n", _sendDebugStrings.load() ? "on" : "off");
}

void Console::commandDirector(int socket, const std::string& args) {
    if (args == "help" || args == "-h") {
        sendFormatted(socket, "%s", kDirectorHelp);
        return;
    }
    // Stays null for a word that matches no directive, and the command then ends without a reply.
    void (Director::*operation)() = nullptr;
    if (args == "pause")
        operation = &Director::pause;
    else if (args == "resume")
        operation = &Director::resume;
    else if (args == "stop")
        operation = &Director::stopAnimation;
    else if (args == "start")
        operation = static_cast<void (Director::*)()>(&Director::startAnimation);
    else if (args == "end")
        operation = &Director::end;
    if (operation == nullptr)
        return;
    // Only the member pointer is captured. The director is looked up when the work runs, so a
    // directive queued just before the director goes away does nothing.
    runOnMainThread([operation] {
        if (Director* director = runningDirector())
            (director->*operation)();
    });
}

void Console::commandExit(int socket, const std::string&) {
    // The serving loop closes it after the pass; until then sends to it fail quietly.
    ::shutdown(socket, SHUT_RDWR);
    // Shutting down leaves the descriptor open, so its number cannot be given to a new client
    // while the serving loop is still working through its list.
    _exiting.push_back(socket);
}

void Console::commandFileUtils(int socket, const std::string& args) {
    if (args == "flush") {
        // The file layer is the main thread's: it may be gone by the time this thread looks.
        runOnMainThread([] { FileUtils::getInstance()->purgeCachedEntries(); });
    } else if (args.empty()) {
        // The socket number is safe to capture by itself because runOnMainThread keeps the
        // client's holder beside this work.
        runOnMainThread([socket] {
            printFileUtils(socket);
            sendPrompt(socket);
        });
    } else {
        sendFormatted(socket, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing",
                      args.c_str());
    }
}

// Must run as main-thread work, since it walks the file layer's own lists. Paths are passed as
// arguments to "%s", so a percent sign in one is printed and not read as a format.
void Console::printFileUtils(int socket) {
    FileUtils* files = FileUtils::getInstance();
    sendFormatted(socket, "\nSearch Paths:\n");
    for (const std::string& path : files->getSearchPaths())
        sendFormatted(socket, "%s\n", path.c_str());
    sendFormatted(socket, "\nResolution Order:\n");
    for (const std::string& order : files->getSearchResolutionsOrder())
        sendFormatted(socket, "%s\n", order.c_str());
    sendFormatted(socket, "\nWriteble Path:\n");
    sendFormatted(socket, "%s\n", files->getWritablePath().c_str());
    sendFormatted(socket, "\nFull Path Cache:\n");
    for (const auto& entry : files->getFullPathCache())
        sendFormatted(socket, "%s -> %s\n", entry.first.c_str(), entry.second.c_str());
}

// Only the exact words "on" and "off" change the display; any other argument is answered with the
// current state.
void Console::commandFps(int socket, const std::string& args) {
    if (args == "on" || args == "off") {
        const bool on = args == "on";
        runOnMainThread([on] {
            if (Director* director = runningDirector())
                director->setDisplayStats(on);
        });
        return;
    }
    runOnMainThread([socket] {
        Director* director = runningDirector();
        // With no director the answer is "off", and the client still gets its line and prompt.
        sendFormatted(socket, "FPS is: %s\n", director && director->isDisplayStats() ? "on" : "off");
        sendPrompt(socket);
    });
}

// Takes _commandsMutex itself, and that mutex is not recursive, so the dispatcher must have
// released it before it calls a command.
void Console::commandHelp(int socket, const std::string&) {
    std::vector<std::pair<std::string, std::string>> listed;
    {
        // Names and help texts are copied under the lock and sent after it is released. A slow
        // client then cannot hold up a thread that is adding a command.
        std::lock_guard<std::mutex> lock(_commandsMutex);
        for (const auto& entry : _commands)
            listed.emplace_back(entry.first, entry.second.help);
    }
    sendZeroTerminated(socket, "\nAvailable commands:\n");
    for (const auto& command : listed) {
        sendFormatted(socket, "\t%s", command.first.c_str());
        // Lines up the help texts at column 32 with tab stops of 8, the name starting at column 8.
        // "config" has 6 characters, so 6 / 8 = 0 and three tabs follow; "resolution" has 10, so
        // 10 / 8 = 1 and two follow. A name of 24 characters or more gets no tab, and its help
        // text follows it directly.
        for (int tabs = 3 - static_cast<int>(command.first.size() / 8); tabs > 0; --tabs)
            sendFormatted(socket, "\t");
        sendFormatted(socket, "%s\n", command.second.c_str());
    }
}

void Console::commandProjection(int socket, const std::string& args) {
    if (args == "2d" || args == "3d") {
        // The choice is turned into an enum value here, so the queued work carries no text.
        Director::Projection projection =
            args == "2d" ? Director::Projection::_2D : Director::Projection::_3D;
        runOnMainThread([projection] {
            if (Director* director = runningDirector())
                director->setProjection(projection);
        });
    } else if (args.empty()) {
        runOnMainThread([socket] {
            const char* name = "unknown";
            if (Director* director = runningDirector()) {
                // Read as a number so that a value outside the three listed ones falls to the
                // default and prints "unknown", as does a missing director.
                switch (static_cast<int>(director->getProjection())) {
                case 0:
                    name = "2d";
                    break;
                case 1:
                    name = "3d";
                    break;
                case 2:
                    name = "custom";
                    break;
                default:
                    break;
                }
            }
            sendFormatted(socket, "Current projection: %s\n", name);
            sendPrompt(socket);
        });
    } else {
        sendFormatted(socket, "Unsupported argument: '%s'. Supported arguments: '2d' or '3d'\n",
                      args.c_str());
    }
}

void Console::commandResolution(int socket, const std::string& args) {
    if (args.empty()) {
        // All sizes are read in one piece of work, so they describe the same moment. A missing
        // director or view gives default-constructed sizes and policy 0 in place of an error.
        runOnMainThread([socket] {
            Director* director = runningDirector();
            Size points = director ? director->getWinSize() : Size();
            Size pixels = director ? director->getWinSizeInPixels() : Size();
            GLView* view = openGLView();
            Size design = view ? view->getDesignResolutionSize() : Size();
            int policy = view ? static_cast<int>(view->getResolutionPolicy()) : 0;
            Rect visible = view ? view->getVisibleRect() : Rect();
            sendFormatted(
                socket,
                "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
                "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                static_cast<int>(points.width), static_cast<int>(points.height),
                static_cast<int>(pixels.width), static_cast<int>(pixels.height),
                static_cast<int>(design.width), static_cast<int>(design.height), policy,
                static_cast<int>(visible.origin.x), static_cast<int>(visible.origin.y),
                static_cast<int>(visible.size.width), static_cast<int>(visible.size.height));
            sendPrompt(socket);
        });
        return;
    }
    std::istringstream in(args);
    int values[3] = {};
    // A word that does not read as an integer gives 0, and so do the ones after it, because the
    // stream stays in its failed state: "960 x 2" gives 960, 0, 0. Words after the third are
    // ignored.
    for (int& value : values) {
        if (!(in >> value))
            value = 0;
    }
    float width = static_cast<float>(values[0]);
    float height = static_cast<float>(values[1]);
    auto policy = static_cast<ResolutionPolicy>(values[2]);
    runOnMainThread([width, height, policy] {
        if (GLView* view = openGLView())
            view->setDesignResolutionSize(width, height, policy);
    });
}

void Console::commandSceneGraph(int socket, const std::string&) {
    // The whole walk is a single piece of main-thread work, so other main-thread code cannot
    // change the tree halfway through it.
    runOnMainThread([socket] { printSceneGraphBoot(socket); });
}

void Console::printSceneGraphBoot(int socket) {
    sendFormatted(socket, "\n");
    Director* director = runningDirector();
    Scene* scene = director ? director->getRunningScene() : nullptr;
    // No running scene counts as zero nodes; the total and the prompt are still sent.
    int total = scene ? printSceneGraph(socket, scene, 0) : 0;
    sendFormatted(socket, "Total Nodes: %d\n", total);
    sendPrompt(socket);
}

// Prints the node, then its children depth first, with one dash for each level, and returns the
// size of the subtree with the node itself included. A scene with two children, one of which has a
// child of its own, gives 1 + 1 + 2 = 4. The node must not be null.
int Console::printSceneGraph(int socket, Node* node, int level) {
    for (int i = 0; i < level; ++i)
        sendFormatted(socket, "-");
    sendFormatted(socket, " %s\n", node->getDescription().c_str());
    int total = 1;
    for (Node* child : node->getChildren())
        total += printSceneGraph(socket, child, level + 1);
    return total;
}

void Console::commandTextures(int socket, const std::string& args) {
    if (args == "flush") {
        // Director and cache are both looked up when the work runs, and the flush does nothing if
        // either is missing.
        runOnMainThread([] {
            if (Director* director = runningDirector())
                if (TextureCache* cache = director->getTextureCache())
                    cache->removeAllTextures();
        });
    } else if (args.empty()) {
        runOnMainThread([socket] {
            Director* director = runningDirector();
            TextureCache* cache = director ? director->getTextureCache() : nullptr;
            // Without a cache the text is empty, but the client still gets its prompt.
            sendFormatted(socket, "%s", cache ? cache->getCachedTextureInfo().c_str() : "");
            sendPrompt(socket);
        });
    } else {
        sendFormatted(socket, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing",
                      args.c_str());
    }
}

// Parses and checks everything on the serving thread and queues only numbers. Bad coordinates are
// answered before any event is queued, so no touch begins without its end being queued as well. No
// arguments, or an unknown first word, do nothing.
void Console::commandTouch(int socket, const std::string& args) {
    if (args == "help" || args == "-h") {
        sendFormatted(socket, "%s", kTouchHelp);
        return;
    }
    std::vector<std::string> words = split(args, ' ');
    if (words.empty())
        return;

    // Coordinates are floats that are finite: an infinite swipe would never end.
    auto coordinates = [&words](size_t count, float* values) {
        // Word 0 is the directive, hence the extra one: "tap 10 20" is three words for two
        // coordinates. Extra words are refused as well as missing ones.
        if (words.size() != count + 1)
            return false;
        for (size_t i = 0; i < count; ++i) {
            if (!isFloat(words[i + 1]))
                return false;
            values[i] = static_cast<float>(utils::atof(words[i + 1].c_str()));
            if (!std::isfinite(values[i]))
                return false;
        }
        return true;
    };
    using TouchHandler = void (GLView::*)(int, intptr_t[], float[], float[]);
    // Captures the console only for the call to runOnMainThread, while the command is running; the
    // inner function that gets queued holds plain values. The one-element arrays are built inside
    // it, so they exist for the length of the handler's call.
    auto queueTouch = [this](TouchHandler handler, intptr_t id, float x, float y) {
        runOnMainThread([handler, id, x, y] {
            if (GLView* view = openGLView()) {
                intptr_t ids[1] = {id};
                float xs[1] = {x};
                float ys[1] = {y};
                (view->*handler)(1, ids, xs, ys);
            }
        });
    };

    if (words[0] == "tap") {
        float point[2];
        if (!coordinates(2, point)) {
            sendFormatted(socket, "%s", kTouchInvalid);
            return;
        }
        // The identifier is drawn once and copied into the work, so the begin and the end belong
        // to the same touch.
        intptr_t id = _touchID = static_cast<intptr_t>(_touchIdGenerator());
        float x = point[0];
        float y = point[1];
        // Begin and end share one piece of work, so nothing else queued for the main thread can
        // run between them.
        runOnMainThread([id, x, y] {
            if (GLView* view = openGLView()) {
                intptr_t ids[1] = {id};
                float xs[1] = {x};
                float ys[1] = {y};
                view->handleTouchesBegin(1, ids, xs, ys);
                view->handleTouchesEnd(1, ids, xs, ys);
            }
        });
    } else if (words[0] == "swipe") {
        float ends[4];
        if (!coordinates(4, ends)) {
            sendFormatted(socket, "%s", kTouchInvalid);
            return;
        }
        const float x1 = ends[0], y1 = ends[1], x2 = ends[2], y2 = ends[3];
        intptr_t id = _touchID = static_cast<intptr_t>(_touchIdGenerator());
        // Every event of the swipe is queued on its own: the begin, then the moves, then the end,
        // all with one identifier.
        queueTouch(&GLView::handleTouchesBegin, id, x1, y1);

        const float dx = std::fabs(x1 - x2);
        const float dy = std::fabs(y1 - y2);
        float x = x1;
        float y = y1;
        // The longer axis moves one point a step, the other in proportion; both ratios
        // come from the full distances.
        const bool alongX = dx > dy;
        // When alongX holds, dx is above dy and so above zero, which makes the division sound.
        // Otherwise dy may be zero, but only when both are: the swipe starts where it ends, the
        // ratio is 0 and no moves follow.
        const float ratio = alongX ? dy / dx : (dy > 0 ? dx / dy : 0.0f);
        float remaining = alongX ? dx : dy;
        // From (0,0) to (4,2) the ratio is 0.5 and three moves are queued, (1,0.5), (2,1) and
        // (3,1.5); the last point is left to the end event. The step limit is also what ends the
        // loop for huge distances: taking 1 from a float of 100000000 leaves it unchanged.
        for (int steps = 0; remaining > 1 && steps < kMaxSwipeSteps; ++steps) {
            if (alongX) {
                x += x1 < x2 ? 1.0f : -1.0f;
                if (y1 != y2)
                    y += y1 < y2 ? ratio : -ratio;
            } else {
                y += y1 < y2 ? 1.0f : -1.0f;
                if (x1 != x2)
                    x += x1 < x2 ? ratio : -ratio;
            }
            remaining -= 1;
            queueTouch(static_cast<TouchHandler>(&GLView::handleTouchesMove), id, x, y);
        }
        // Uses the exact end point, not the running x and y, so rounding in the steps does not
        // shift it. A swipe cut off by the step limit still ends at the right place, with one long
        // jump.
        queueTouch(&GLView::handleTouchesEnd, id, x2, y2);
    }
}

// Reads its own arguments from the socket, so it must start with "upload " already consumed and
// the rest of the line unread. The name runs to the first space and base64 data follows to the
// line feed. Each refusal has to leave the socket at the start of the next line, or leftover data
// would be read as commands.
void Console::commandUpload(int socket) {
    char name[kMaxUploadNameLength + 1] = {};
    int length = 0;
    for (int attempt = 0; attempt < kMaxUploadNameLength; ++attempt) {
        char byte = 0;
        ssize_t read = ::recv(socket, &byte, 1, 0);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0 || byte == ' ')
            break;
        if (byte == '\0' || std::strchr(kForbiddenNameCharacters, byte) != nullptr) {
            sendZeroTerminated(socket, kInvalidFileName);
            // If the refused byte is the line feed itself, as in "upload a.txt" with no data, the
            // line is already over, and skipping would swallow the client's next command.
            if (byte != '\n')
                skipLine(socket);
            return;
        }
        name[length++] = byte;
    }

    // Uploads live in a folder of their own, so no name reaches the engine's files; the
    // file gate follows no link planted there or along the way.
    std::string path = _uploadFolder + std::string(name, static_cast<size_t>(length));
    // Stays -1 if the folder is empty or the gate refuses. An empty folder leaves no reason
    // either, so that case is answered to the client but not logged.
    int file = -1;
    std::string reason;
    if (!_uploadFolder.empty() && _uploadGate.makeFolders(_uploadFolder, 0755, &reason))
        file = _uploadGate.openFile(path, O_WRONLY | O_CREAT | O_TRUNC, 0644, &reason);
    if (file < 0) {
        if (!reason.empty())
            gx::log("Console: refused the upload %s: %s", path.c_str(), reason.c_str());
        sendZeroTerminated(socket, kCannotCreateFile);
        skipLine(socket);
        return;
    }

    // Read once, so a call to setUploadLimit during an upload counts from the next one.
    const size_t limit = _uploadLimit.load();
    size_t total = 0;
    bool tooBig = false;
    bool writeFailed = false;
    for (;;) {
        char group[4];
        bool more = false;
        // Four base64 characters carry up to three bytes: "QUJD" becomes "ABC". After the last
        // full group the next read meets the line feed with a count of 0, which is the normal way
        // out of the loop.
        int count = readBytes(socket, group, 4, &more);
        // A group cut short (line feed, closed peer, error) ends the upload undecoded.
        if (count != 4 || !more)
            break;
        unsigned char decoded[4];
        unsigned int decodedLength = 0;
        // A group the decoder reports as bad adds nothing to the file or to the total, and reading
        // goes on with the next four characters.
        if (base64Decode(reinterpret_cast<unsigned char*>(group), 4, decoded, &decodedLength) != 0)
            continue;
        // Tested before the write, so the file does not grow past the limit, while reaching it
        // exactly is allowed. With the default of 8388608 and 8388606 bytes written, a group of
        // two bytes still fits and one of three is refused.
        if (total + decodedLength > limit) {
            tooBig = true;
            skipLine(socket);
            break;
        }
        // After a failed write the loop keeps reading and counting without writing, so the rest of
        // the line is consumed and the size limit still applies.
        if (!writeFailed && !writeAll(file, decoded, decodedLength))
            writeFailed = true;
        total += decodedLength;
    }
    ::close(file);
    // A refused or failed upload leaves nothing behind.
    if (tooBig || writeFailed)
        _uploadGate.remove(path);
    if (tooBig)
        sendZeroTerminated(socket, kFileTooBig);
    else if (writeFailed)
        sendZeroTerminated(socket, kCannotCreateFile);
}

void Console::commandVersion(int socket, const std::string&) {
    sendFormatted(socket, "%s\n", gxVersion());
}

} // namespace gx
