/*
 * Gives the SDK tests their surroundings: a temporary data root and bundle, test certificates, and
 * a Python account server run as a child over TLS. sandbox() prepares the folder and settings on
 * its first call, and FakeAccountServer::start() builds on it and on certificates(). Client and
 * server share the key table and tab key, one side through the settings, the other through its
 * command line. Answers reach the tests by way of the main queue, which runUntil() and
 * settleTransfers() drain on the calling thread.
 */
#include "SdkTestSupport.h"

#include "TestPaths.h"
#include "support/TempFolder.h"

#include "sdk/core/AccountServer.h"
#include "sdk/core/SdkKeys.h"
#include "sdk/kits/HttpSession.h"

#include "host/app/MainQueue.h"
#include "host/net/HttpTransfer.h"
#include "host/storage/Settings.h"
#include "host/ui/LayoutRegistry.h"
#include "host/ui/View.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

extern char** environ;

namespace sdktest {

const char kTestTable[] = "Tz9!pQ4#mX7$kL2%vB8&nC5*hJ3+gF6-dS1=aW0?eR@yU^iO_oP~uY{tR}wE|qAb";
const char kTestTabKey[] = "tabKey4Tests";

namespace {

// True only for a normal exit with status 0, so a command ended by a signal counts as failed. The
// text goes through the shell and callers insert paths unquoted, so these must hold no blanks or
// shell characters.
bool runCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Made before the first use of the standard settings, so they live in the sandbox; the
// environment's end flushes them while the folder still exists.
class SandboxEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        // Transfers are waited for first, so that their answers are already queued when the queue
        // is emptied; the flush comes last to write the settings as they finally stand.
        sdk::HttpSession::shared().waitForIdle(30.0);
        host::MainQueue::main().clear();
        host::Settings::standard().flush();
    }
};

testsupport::TempFolder& sandboxFolder() {
    static testsupport::TempFolder folder("vostel-sdk");
    return folder;
}

} // namespace

const std::string& sandbox() {
    // The initialiser runs once per program; later calls just return the stored path.
    static const std::string path = [] {
        const std::string root = sandboxFolder().path();
        setenv("VOSTEL_DATA_ROOT", (root + "/data").c_str(), 1);
        setenv("VOSTEL_BUNDLE_DIR", (root + "/bundle").c_str(), 1);
        runCommand("mkdir -p " + root + "/bundle " + root + "/data");
        std::ofstream plist(root + "/bundle/Pyx.plist");
        plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                 "<key>QUORIN_APPID</key><string>app-1</string><key>QUORIN_GAMEID</key><string>77</string>"
                 "<key>QUORIN_APPKEY</key><string>appkey</string><key>QUORIN_AGENT</key><string>agent-9</"
                 "string>"
                 "</dict></plist>\n";
        // FakeAccountServer::start() passes the same two values as --table and --tab-key; if they
        // differed, client and server could not read each other's data.
        host::Settings::standard().setString(sdk::SdkKeys::kCodecKeyTableSetting, kTestTable);
        host::Settings::standard().setString(sdk::SdkKeys::kWebTabAppKeySetting, kTestTabKey);
        ::testing::AddGlobalTestEnvironment(new SandboxEnvironment);
        return root;
    }();
    return path;
}

bool runUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // time of 0 seconds.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // The short bound returns control often enough to drain the queue, which `done` may depend
        // on, while a transfer is still running.
        sdk::HttpSession::shared().waitForIdle(0.05);
        host::MainQueue::main().drain();
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool settleTransfers(double seconds) {
    // An answer handed on may start the next transfer: idle means idle after the drain too.
    return runUntil(
        [] {
            if (sdk::HttpSession::shared().inFlight() != 0)
                return false;
            host::MainQueue::main().drain();
            return sdk::HttpSession::shared().inFlight() == 0;
        },
        seconds);
}

bool drawSdkArtwork(const std::string& folder) {
    return runCommand("mkdir -p " + folder + " && " VOSTEL_BINARY_DIR "/tools/sdkassets/sdkassets " + folder);
}

bool installSdkArtwork() {
    const std::string folder = sandbox() + "/bundle/PyxSDK.bundle";
    // One image stands for the whole set: if it can be opened, nothing is drawn again.
    if (std::ifstream(folder + "/Pyx_nav_back@2x.png").good())
        return true;
    return drawSdkArtwork(folder);
}

// Input and output travel through files, so their bytes need no shell quoting; `arguments` does go
// through the shell. `output` is left untouched when the command fails.
bool runCodecTool(const std::string& arguments, const std::string& input, std::string& output) {
    testsupport::TempFolder folder("vostel-codec");
    const std::string in = folder.path() + "/in";
    const std::string out = folder.path() + "/out";
    // The temporary stream closes at the end of this statement, so the input is on disk before the
    // command reads it.
    std::ofstream(in, std::ios::binary) << input;
    if (!runCommand("/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tools/accountserver/codec.py " + arguments +
                    " < " + in + " > " + out))
        return false;
    std::ifstream read(out, std::ios::binary);
    std::stringstream buffer;
    buffer << read.rdbuf();
    output = buffer.str();
    return true;
}

BrokenNib::BrokenNib(const std::string& name)
    : _name(name), _saved(host::LayoutRegistry::shared().nibLayout(name)) {
    // _saved was filled in the initialiser list, before this call replaces the layout.
    host::LayoutRegistry::shared().registerNib(name, [] {
        return std::vector<std::shared_ptr<host::View>>{
            std::make_shared<host::View>(host::Rect(0, 0, 10, 10))};
    });
}

BrokenNib::~BrokenNib() {
    // Two objects for one name must end in reverse order: if the first went first, the second
    // would then put the first one's plain view back.
    host::LayoutRegistry::shared().registerNib(_name, _saved);
}

const Certificates& certificates() {
    static testsupport::TempFolder folder("vostel-sdk-ca");
    // Made once, and a failure is remembered too: later calls get the same empty paths, which
    // start() recognises by the empty caFile.
    static const Certificates made = [] {
        const std::string dir = folder.path();
        Certificates c{dir + "/ca.pem", dir + "/other-ca.pem", dir + "/server.pem", dir + "/server.key"};
        const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        const std::string ca =
            " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign";
        const std::string quiet = " 2>/dev/null";
        const bool ok =
            runCommand("openssl req -x509 -days 2" + key + ca + " -subj /CN=AccountTestCA -keyout " + dir +
                       "/ca.key -out " + c.caFile + quiet) &&
            runCommand("openssl req -x509 -days 2" + key + ca + " -subj /CN=AccountOtherCA -keyout " + dir +
                       "/other-ca.key -out " + c.otherCaFile + quiet) &&
            runCommand("openssl req" + key + " -subj /CN=127.0.0.1 -keyout " + c.serverKey + " -out " + dir +
                       "/server.csr" + quiet) &&
            runCommand("printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > " + dir +
                       "/server.ext") &&
            runCommand("openssl x509 -req -days 2 -in " + dir + "/server.csr -CA " + c.caFile + " -CAkey " +
                       dir + "/ca.key -CAcreateserial -extfile " + dir + "/server.ext -out " + c.serverCert +
                       quiet);
        return ok ? c : Certificates{};
    }();
    return made;
}

// The child is killed and reaped before its log is removed, so it can't write to the file any
// more. This also cleans up after a start() that failed halfway.
FakeAccountServer::~FakeAccountServer() {
    if (_in >= 0)
        ::close(_in);
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        int status = 0;
        ::waitpid(_pid, &status, 0);
    }
    if (_out >= 0)
        ::close(_out);
    if (!_logFile.empty())
        std::remove(_logFile.c_str());
}

bool FakeAccountServer::start(const FakeServerOptions& options) {
    const Certificates& certs = certificates();
    if (certs.caFile.empty())
        return false;
    static int serial = 0;
    // Process id and counter keep the names apart: the first two servers of process 4242 get
    // server-4242-1.log and server-4242-2.log.
    _logFile = sandbox() + "/server-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".log";
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (!options.errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, options.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    // These go straight to the program without a shell, so the `$`, `!` and `|` in the key table
    // need no quoting.
    std::vector<std::string> args = {"/usr/bin/python3",
                                     VOSTEL_SOURCE_DIR "/tools/accountserver/server.py",
                                     "--table",
                                     kTestTable,
                                     "--tab-key",
                                     kTestTabKey,
                                     "--cert",
                                     certs.serverCert,
                                     "--key",
                                     certs.serverKey,
                                     "--log",
                                     _logFile};
    if (options.logSecrets)
        args.push_back("--log-secrets");
    std::vector<char*> argv;
    // The pointers refer to the strings in `args`, so any option must be added before this loop; a
    // later push_back could move the strings.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The write end stays open until the destructor, so the child sees no end of file on its stdin
    // while this object lives.
    _in = in[1];
    _out = out[0];
    if (spawned != 0) {
        _pid = -1;
        return false;
    }
    std::string line;
    while (line.find('\n') == std::string::npos) {
        pollfd fd{_out, POLLIN, 0};
        // The ten seconds apply to each wait for data, not to the whole line.
        if (::poll(&fd, 1, 10000) <= 0)
            return false;
        char chunk[64];
        const ssize_t n = ::read(_out, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        line.append(chunk, size_t(n));
    }
    // atoi stops at the newline: "40123\n" gives 40123, and a line that is no number gives 0, a
    // failed start.
    _port = std::atoi(line.c_str());
    return _port > 0;
}

std::string FakeAccountServer::baseURL() const {
    return "https://127.0.0.1:" + std::to_string(_port) + "/sdkapicoupon2/";
}

void FakeAccountServer::useFromSdk(const std::string& caFile) const {
    host::Settings& settings = host::Settings::standard();
    settings.setString(sdk::AccountServer::kBaseURLSetting, baseURL());
    settings.setString(sdk::AccountServer::kCAFileSetting, caFile);
    // Removed so that a value set by an earlier test does not carry over.
    settings.remove(sdk::AccountServer::kAllowPlainHttpSetting);
}

bool FakeAccountServer::control(const std::string& name, const sdk::JsonValue& order) const {
    host::HttpTransfer::Request request;
    request.method = "POST";
    request.url = "https://127.0.0.1:" + std::to_string(_port) + "/control/" + name;
    request.body = order.toJson();
    // Uses the CA that really signed the server, whatever file useFromSdk() gave the SDK, so
    // orders still get through in a test where the SDK trusts the other CA.
    request.caFile = certificates().caFile;
    request.headers = {"Content-Type: application/json"};
    const host::HttpTransfer::Result result = host::HttpTransfer::run(request);
    return result.answered && result.status == 200;
}

std::vector<sdk::JsonValue> FakeAccountServer::log() const {
    std::vector<sdk::JsonValue> entries;
    std::ifstream in(_logFile);
    std::string line;
    // The file is read from its start on each call. A line that does not parse, such as one still
    // being written, is skipped.
    while (std::getline(in, line)) {
        sdk::JsonValue entry;
        if (sdk::JsonValue::parse(line, entry))
            entries.push_back(entry);
    }
    return entries;
}

} // namespace sdktest
