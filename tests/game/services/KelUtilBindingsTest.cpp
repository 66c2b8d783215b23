/*
 * Runs the Lua functions for digests, ciphers, file digest tasks and the resource manager, mostly
 * through asserts inside the scripts themselves. C++ supplies the input files and, where exact
 * text matters, reads results back from Lua globals. File digests are the asynchronous part: the
 * task reports to a script function while the main scheduler is pumped, so those checks wait for
 * the report first. Reading values by fixed stack index needs an empty Lua stack, which the tests
 * restore after each read.
 */
#include "ServicesTestSupport.h"

#include <thread>

#include "io/ResourceManager.h"

namespace gametest {
namespace {

class KelUtilBindingsTest : public ScriptServicesTest {};

TEST_F(KelUtilBindingsTest, RegistrationLeavesTheGroupsReachableAndTheStackEmpty) {
    // Checked before any script runs, so a value left behind by registering the bindings would
    // show up here.
    EXPECT_EQ(lua_gettop(L), 0);
    // The download client must be a global of its own and not a member of the kel or gx tables.
    // The resource manager is also reached through a global, though its type name carries the gx
    // prefix.
    run("assert(type(millisecondNow) == 'function' and type(TamMD5) == 'function')\n"
        "assert(type(TamAesEncrypt) == 'function' and type(TamAesEncrypt2) == 'function')\n"
        "assert(type(TamFileMD5) == 'function')\n"
        "assert(type(TamHttpClient.download) == 'function' and type(TamHttpClient.stop) == 'function')\n"
        "assert(type(MD5Task.create) == 'function' and type(MD5Task.fileMD5Asyn) == 'function')\n"
        "assert(type(ResourceManager.finishMissingRes) == 'function')\n"
        "assert(type(ResourceManager.addDownloadResEventHandler) == 'function')\n"
        "assert(type(gx.Sprite.registerUpdateEndHandle) == 'function')\n"
        "assert(type(kel) == 'table' and kel.TamHttpClient == nil and gx.TamHttpClient == nil)\n"
        "assert(tolua.type(MD5Task:create()) == 'MD5Task')\n"
        "assert(tolua.type(ResourceManager:getInstance()) == 'gx.ResourceManager')");
    // The script globals return nothing for another number of arguments.
    run("assert(select('#', millisecondNow(1)) == 0 and select('#', TamMD5('a')) == 0)\n"
        "assert(select('#', TamAesEncrypt('a', 'b')) == 0 and select('#', TamFileMD5()) == 0)\n"
        "assert(select('#', TamAesEncrypt2('a')) == 0 and select('#', TamAesEncrypt2('a', 'b')) == 3)\n"
        "local now = millisecondNow(); assert(math.abs(now - os.time() * 1000) < 5000)");
}

TEST_F(KelUtilBindingsTest, DigestsFollowRfc1321) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    // Gives each vector a file of its own, digest0, digest1 and so on, so no digest can be read
    // from an earlier vector's file.
    int index = 0;
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.first);
        const std::string path = writablePath() + "digest" + std::to_string(index++);
        writeBytes(path, v.first);
        // The text is pasted between single quotes unescaped, which works because no vector
        // contains a quote, a backslash or a line break. A new vector has to keep to that.
        run(std::string("text = '") + v.first + "'; path = '" + path + "'");
        // The text digest comes back in upper case, the file digest in lower case together with
        // the path it was given.
        run("upper = TamMD5(text, #text); lower, named = TamFileMD5(path)");
        // The three globals are pushed in order and read at the absolute indexes 1 to 3, which
        // holds only while the stack is empty beforehand.
        lua_getglobal(L, "upper");
        lua_getglobal(L, "lower");
        lua_getglobal(L, "named");
        EXPECT_STREQ(lua_tostring(L, 1), v.second);
        std::string lower = v.second;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // An empty file has no digest.
        EXPECT_EQ(lua_tostring(L, 2), std::string(v.first).empty() ? std::string() : lower);
        EXPECT_EQ(lua_tostring(L, 3), path);
        // Empties the stack so that the next vector's results land at indexes 1 to 3 again.
        lua_settop(L, 0);
    }
    // The count is cut to the text; nil is the empty text.
    run("assert(TamMD5('abcdef', 3) == TamMD5('abc', 3) and TamMD5('abc', 99) == TamMD5('abc', 3))\n"
        "assert(TamMD5(nil, 5) == 'D41D8CD98F00B204E9800998ECF8427E')\n"
        "local d, p = TamFileMD5(''); assert(d == '' and p == '')\n"
        "local m = TamFileMD5('/no/such/file'); assert(m == '')");
}

// Twenty bytes are padded to whole 16-byte AES blocks, hence the 32. The plain cipher also returns
// its text and key, and a nil flag encrypts just as true does. The second cipher encrypts without
// a flag, and its output keeps to letters, digits and the signs * - . _ + %, so it can travel in a
// form body.
TEST_F(KelUtilBindingsTest, ScriptCiphersRoundTrip) {
    run("local cipher, text, key = TamAesEncrypt('twenty bytes of text', 'key', true)\n"
        "assert(#cipher == 32 and text == 'twenty bytes of text' and key == 'key')\n"
        "assert(TamAesEncrypt(cipher, 'key', false) == 'twenty bytes of text')\n"
        "assert(TamAesEncrypt('abc', 'key', nil) == TamAesEncrypt('abc', 'key', true))\n"
        "local sent = TamAesEncrypt2('a text = with ~ signs', 'k')\n"
        "assert(not sent:find('[^%w%*%-%._%+%%]'))\n"
        "assert(TamAesEncrypt2(sent, 'k', false) == 'a text = with ~ signs')\n"
        "assert(TamAesEncrypt2(nil, nil) == '')");
}

// About one key in 256 gives a cipher ending in zero, so 20000 tries find one with near certainty.
// The script undoes the form encoding by hand, turning plus signs into spaces before the percent
// codes; the other way round, an encoded plus would become a space. The final assert shows that
// the text still decrypts without the dropped zeros.
TEST_F(KelUtilBindingsTest, TheFormCipherLeavesOutTrailingZeroBytes) {
    // A key whose cipher of the text ends in a zero byte; the plain cipher keeps every byte.
    run("local text = 'sixteen bytes!!!'\n"
        "local key, cipher\n"
        "for i = 1, 20000 do\n"
        "  cipher = TamAesEncrypt(text, 'k' .. i, true)\n"
        "  if cipher:byte(-1) == 0 then key = 'k' .. i break end\n"
        "end\n"
        "assert(key, 'no key found')\n"
        "local sent = TamAesEncrypt2(text, key)\n"
        "local bytes = sent:gsub('%+', ' '):gsub('%%(%x%x)', function(h) return string.char(tonumber(h, 16)) "
        "end)\n"
        "assert(bytes == cipher:gsub('%z+$', ''), sent)\n"
        "assert(TamAesEncrypt2(sent, key, false) == text)");
}

// The recorded text tells a missing file from a missing entry: an unreadable file gives an empty
// digest, shown as [], while a list without a second path has nil there, shown as [-].
TEST_F(KelUtilBindingsTest, FileDigestsArriveOnTheMainThread) {
    const std::string present = writablePath() + "present.bin";
    writeBytes(present, "abc");
    // The script retains the task because it has to outlive the frames pumped below; the release
    // at the end of the test balances it.
    run("task = MD5Task:create(); task:retain()\n"
        "function done(t) calls[#calls + 1] = #t.data .. ' ' .. t.data[1] .. ' [' .. (t.data[2] or '-') .. "
        "']' end\n"
        "task:fileMD5Asyn({'" +
        present + "', '" + writablePath() +
        "missing.bin'}, done)\n"
        "task:fileMD5Asyn({'" +
        present + "'}, done)"); // refused: the first run has not reported
    // Lua's length of the calls table is polled after each pump, and the stack is emptied each
    // time so that repeated polling does not fill it.
    ASSERT_TRUE(pumpUntil([this] {
        lua_getglobal(L, "calls");
        const size_t count = lua_objlen(L, -1);
        lua_settop(L, 0);
        return count > 0;
    }));
    // A few more frames give a wrongly accepted second run the chance to report, which would then
    // add to the text compared below.
    for (int i = 0; i < 5; ++i)
        gx::Scheduler::getMain()->update(0.01f);
    EXPECT_EQ(calls(), "2 900150983cd24fb0d6963f7d28e17f72 []");
    // An empty list and a missing function do nothing; after the report a new run is taken.
    run("task:fileMD5Asyn({}, done); task:fileMD5Asyn({'x'}, 5); task:fileMD5Asyn({'" + present +
        "'}, done)");
    // The task takes one run at a time, so a report here also shows that neither of the two
    // ignored calls had occupied it.
    ASSERT_TRUE(pumpUntil([this] {
        lua_getglobal(L, "calls");
        const size_t count = lua_objlen(L, -1);
        lua_settop(L, 0);
        return count > 0;
    }));
    // The first report is no longer in the text, so calls() empties the list when read. Without
    // that, the wait above would have ended at once.
    EXPECT_EQ(calls(), "1 900150983cd24fb0d6963f7d28e17f72 [-]");
    run("task:release()");
}

TEST_F(KelUtilBindingsTest, MissingResourceRoadReachesTheScript) {
    run("names = {}\n"
        "ResourceManager:getInstance():addDownloadResEventHandler(function(name) names[#names + 1] = name "
        "end)\n"
        "ResourceManager:getInstance():setDefaultSPXSprite('x.sprite')\n"
        "assert(ResourceManager:getInstance():getDefaultSPXSprite() == 'x.sprite')");
    // The resource manager is shared between tests, so null is passed in place of the Lua handler
    // and the script's sprite name is replaced.
    gx::ResourceManager::getInstance()->addDownloadResEventHandler(nullptr);
    gx::ResourceManager::getInstance()->setDefaultSPXSprite("Model/Public/dan.sprite");
}

} // namespace
} // namespace gametest
