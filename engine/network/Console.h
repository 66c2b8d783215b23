#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/Ref.h"
#include "scheduler/ScheduledWork.h"

#include "host/storage/FileGate.h"

namespace gx {

class Node;

// The line-oriented debug console over TCP. Idle until told to listen; then one serving
// thread accepts clients, reads command lines and runs the named command on that thread.
// Built-in commands move their engine work to the main thread through the scheduler's
// function queue (runOnMainThread), which keeps the client's socket open until that work
// has run; commands added later run on the serving thread itself. While debug
// messages are on, every engine log line is relayed to every client.
// Server, connections and dispatch: Console.cpp; the built-in commands: ConsoleCommands.cpp.
class Console : public Ref {
public:
    struct Command {
        std::string name;
        std::string help;
        // (client socket, trimmed arguments joined by single spaces); serving thread.
        std::function<void(int, const std::string&)> callback;
    };

    // The largest upload written, unless changed.
    static constexpr size_t DEFAULT_UPLOAD_LIMIT = 8 * 1024 * 1024;

    Console();
    ~Console() override;

    // Listens on the bind address ("127.0.0.1" unless set; empty means every interface).
    // An address off the loopback one is refused unless the program was started with it and
    // with a token (DebugAccess); each client there gives the token before its first command.
    // Main thread.
    bool listenOnTCP(int port);
    // Serves clients of an already listening IPv4 socket, which the console then owns, under
    // the same rule for its address; logs the address. Main thread.
    bool listenOnFileDescriptor(int socket);
    // Waits for the serving thread to end: one readiness wait plus the command in progress.
    void stop();
    // Used by the next listenOnTCP: an IPv4 address in dotted text.
    void setBindAddress(const std::string& address);
    // Replaces a command of the same name, built-in ones included. Any thread.
    void addCommand(const Command& command);
    // Queues a copy of the line for the clients while debug messages are on. Any thread.
    void log(const char* text);
    // Uploads larger than this are refused and leave no file.
    void setUploadLimit(size_t bytes) { _uploadLimit = bytes; }
    // From a command callback: queues the work for the main thread, and keeps the client's
    // socket open (and its number unused by another client) until the work has run.
    void runOnMainThread(std::function<void()> work);

    // Helpers of the line protocol.
    static void sendFormatted(int socket, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void sendPrompt(int socket);
    // Every delimiter splits, so consecutive ones give empty words; an empty text gives none.
    static std::vector<std::string> split(const std::string& text, char delimiter);
    static std::string& trim(std::string& text);
    // The whole word reads as one float: no leading white space, nothing left over.
    static bool isFloat(const std::string& word);

private:
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void loop();
    // Whether the console may listen on the address, and the token its clients must give
    // there (empty for none). Changes nothing: a running console keeps its token.
    static bool admits(const std::string& address, std::string* token);
    // Whether the peer may try a token now; a peer that gave a wrong one waits longer after
    // each, so tokens cannot be guessed at the network's speed. Serving thread.
    bool peerMayTry(uint32_t peer);
    void noteWrongToken(uint32_t peer);
    void addClient();
    // A client's first line when a token is asked for: false drops the client.
    bool checkToken(int socket);
    // False drops the client.
    bool parseCommand(int socket);
    // Up to n bytes, one at a time, stopping after a line feed (stored). Returns the count
    // before the line feed, 0 for a closed peer, -1 for an error; *more tells whether the
    // n bytes ran out before a line feed.
    static int readBytes(int socket, char* buffer, int n, bool* more);
    // Up to n - 1 bytes or through a line feed; zero-terminated; the count before the line
    // feed, or -1 for an error.
    static int readline(int socket, char* buffer, int n);
    // Reads and drops the rest of a line after a refused upload, so its data is never
    // taken for commands.
    static void skipLine(int socket);
    // The text and its terminating zero, as the fixed replies go out.
    static void sendZeroTerminated(int socket, const std::string& text);
    void relayDebugStrings();
    // Ends the client's conversation; the socket itself closes with its last holder.
    void dropClient(int client);
    void closeClients();

    // Built-in commands (ConsoleCommands.cpp).
    void addBuiltInCommands();
    void commandAllocator(int socket, const std::string& args);
    void commandConfig(int socket, const std::string& args);
    void commandDebugMessage(int socket, const std::string& args);
    void commandDirector(int socket, const std::string& args);
    void commandExit(int socket, const std::string& args);
    void commandFileUtils(int socket, const std::string& args);
    void commandFps(int socket, const std::string& args);
    void commandHelp(int socket, const std::string& args);
    void commandProjection(int socket, const std::string& args);
    void commandResolution(int socket, const std::string& args);
    void commandSceneGraph(int socket, const std::string& args);
    void commandTextures(int socket, const std::string& args);
    void commandTouch(int socket, const std::string& args);
    void commandUpload(int socket);
    static void sendUploadInvalidArgs(int socket);
    void commandVersion(int socket, const std::string& args);
    static void printFileUtils(int socket);
    static void printSceneGraphBoot(int socket);
    static int printSceneGraph(int socket, Node* node, int level);

    // A client socket, closed when its last holder lets go.
    struct ClientSocket {
        explicit ClientSocket(int socket) : fd(socket) {}
        ~ClientSocket();
        const int fd;
    };

    int _listenSocket = -1;
    std::vector<int> _clients;
    // Asked of every client when not empty: the token given at start. Set by a listen before
    // the serving thread starts and read by that thread only; kept until the next listen.
    std::string _token;
    std::set<int> _trusted;
    // The IPv4 address of each client, and the peers that gave a wrong token: how many
    // times, and until when they are turned away. Serving thread; cleared by a listen.
    struct WrongTokens {
        int count = 0;
        std::chrono::steady_clock::time_point until;
    };
    std::map<int, uint32_t> _peers;
    std::map<uint32_t, WrongTokens> _wrongTokens;
    // The serving thread's holders of the client sockets; main-thread work takes another.
    std::map<int, std::shared_ptr<ClientSocket>> _clientSockets;
    // The client whose command runs now; serving thread only.
    std::shared_ptr<ClientSocket> _currentClient;
    // Sockets that "exit" shut down; closed after the pass that walks the client list.
    std::vector<int> _exiting;
    std::thread _thread;
    std::atomic<bool> _running{false};
    std::atomic<bool> _endRequested{false};

    // Added commands may arrive from the main thread while the serving thread looks one up.
    mutable std::mutex _commandsMutex;
    std::map<std::string, Command> _commands;

    std::atomic<bool> _sendDebugStrings{false};
    std::mutex _debugStringsMutex;
    std::vector<std::string> _debugStrings;

    // Taken on the main thread at listen time; the built-in commands post their engine work here.
    ScheduledWork::Queue _mainThreadQueue;
    std::string _bindAddress = "127.0.0.1";
    // Where uploads land: a folder of their own under the writable path, read at listen time;
    // empty (uploads refused) when that path is outside the folders the file layer may change.
    std::string _uploadFolder;
    // The file gate's folders, taken at listen time on the main thread.
    host::FileGate _uploadGate{std::vector<std::string>()};
    std::atomic<size_t> _uploadLimit{DEFAULT_UPLOAD_LIMIT};

    // A generator of its own, so "touch" never reseeds the process-wide rand().
    std::minstd_rand _touchIdGenerator;
    intptr_t _touchID = 0;
};

} // namespace gx
