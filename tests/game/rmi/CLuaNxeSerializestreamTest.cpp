/*
 * Drives the shared script stream through Lua chunks and checks both the values read back and the
 * raw bytes. A chunk writes, receiveWhatWasWritten turns the bytes into a packet and makes it the
 * stream's source, and later chunks read from it. The stream and its read position last from chunk
 * to chunk, so the order of steps matters: getInstance(false) carries on with the stream, while
 * getInstance without an argument clears it. Failed reads answer zero or empty text, so the tests
 * also look at the global errors table to tell them from real values.
 */
#include <string>

#include <lua.hpp>

#include "../GameTestSupport.h"
#include "base/AutoreleasePool.h"
#include "game/rmi/CLuaNxeSerializestream.h"
#include "game/rmi/RmiBinding.h"
#include "nxe/outgoing/COutgoing.h"
#include "scripting/LuaEngine.h"

namespace gametest {
namespace {

// The script stream as scripts use it: values written by the script operations, sent as a
// packet, and read back by the script operations from the received packet.
class ScriptStreamTest : public GameTest {
protected:
    // The module must be registered before a chunk names the stream, and L must be set before run
    // is used. The handler defined here replaces error reporting with a list the tests can count.
    void SetUp() override {
        GameTest::SetUp();
        L = gx::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        RmiBinding::registerModule(L);
        run("errors = {} function __G__TRACKBACK__(message) errors[#errors + 1] = tostring(message) end");
    }

    // The shared stream outlives the fixture but may still have the member received as its source,
    // so it is detached first. L is of no use once the engine is deleted.
    void TearDown() override {
        CLuaNxeSerializestream::getInstance(true);
        delete gx::LuaEngine::getInstance();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        GameTest::TearDown();
    }

    // The chunk's result through tostring, or the error text.
    std::string run(const std::string& code) {
        // A failed chunk leaves its message on top of the stack.
        if (luaL_dostring(L, code.c_str()) != 0) {
            std::string error = std::string("error: ") + lua_tostring(L, -1);
            // Both ways out empty the stack. A leftover value would be taken for the result of the
            // next chunk that returns nothing.
            lua_settop(L, 0);
            return error;
        }
        std::string result;
        // No result and nil both give an empty string, so a test that expects nil has to call
        // tostring in its own chunk.
        if (lua_gettop(L) > 0 && !lua_isnil(L, -1)) {
            lua_getglobal(L, "tostring");
            // Puts the function under its argument, as lua_call expects. Only the chunk's last
            // result is converted.
            lua_insert(L, -2);
            lua_call(L, 1, 1);
            // Copied before the stack is emptied, as the text belongs to Lua. The copy ends at the
            // first zero byte.
            result = lua_tostring(L, -1);
        }
        lua_settop(L, 0);
        return result;
    }

    // Hands what the shared stream holds to it again as a received packet, the way a reply
    // reaches the reply handler.
    void receiveWhatWasWritten() {
        // Passing false keeps the bytes just written; a clearing call would leave nothing to send.
        CLuaNxeSerializestream* shared = CLuaNxeSerializestream::getInstance(false);
        packet.clear();
        nxe::COutgoing::encodePacket(*shared, packet);
        received.clear();
        received.append(packet.data(), packet.size());
        received.parpareToRead();
        received.setUseBitMark(true);
        // Only after encodePacket has taken the bytes. The source is then given by address, which
        // is why received is a member and not a local.
        shared->clear();
        shared->setSource(&received);
    }

    // Owned by the Lua engine and valid from SetUp until TearDown deletes the engine.
    lua_State* L = nullptr;
    nxf::CSerializeStream packet;
    nxf::CSerializeStream received;
};

// The packet carries no names or types, so the reads must follow the writes in order. A value that
// took up the wrong number of bytes would upset the cases after it as well.
TEST_F(ScriptStreamTest, EveryValueReadsBackAsWrittenInBitMarkMode) {
    struct Case {
        const char* write; // a stream operation with its argument
        const char* read;
        const char* expected; // tostring of the value read
    };
    // The expected texts are those of Lua's tostring with 14 significant digits: -2^53 is
    // -9007199254740992 and shows as -9.007199254741e+15. The doubled backslashes leave the
    // decimal escapes for Lua to read, so \195\169 there equals \xc3\xa9 here.
    const Case cases[] = {
        {"writeByte(511)", "readByte", "255"}, // low 8 bits
        {"writeByte(-1)", "readByte", "255"},
        {"writeByte(0)", "readByte", "0"}, // zero: only a mask bit
        {"writeBool(true)", "readBool", "true"},
        {"writeBool(false)", "readBool", "false"},
        {"writeShort(65535)", "readShort", "-1"}, // read back signed
        {"writeShort(-300)", "readShort", "-300"},
        {"writeInt(-5)", "readInt", "-5"},
        {"writeInt(4294967295)", "readInt", "-1"},
        {"writeLong64(3.9)", "readLong64", "3"}, // truncated toward zero
        {"writeLong64(-3.9)", "readLong64", "-3"},
        {"writeLong64(1e300)", "readLong64", "9.2233720368548e+18"}, // saturated
        {"writeLong64(0/0)", "readLong64", "0"},                     // not a number
        {"writeLong64(-2^53)", "readLong64", "-9.007199254741e+15"},
        {"writeFloat(0.5)", "readFloat", "0.5"},
        {"writeDouble(-2.25)", "readDouble", "-2.25"},
        {"writeSize(254)", "readSize", "254"},
        {"writeSize(300)", "readSize", "300"}, // 255 and a 4-byte int
        {"writeString('h\\195\\169llo')", "readString", "h\xc3\xa9llo"},
        {"writeString('')", "readString", ""},
        {"writeWString('\\228\\184\\173\\230\\150\\135')", "readWString", "\xe4\xb8\xad\xe6\x96\x87"},
        {"writeDate(1700000000)", "readDate", "1700000000"},
    };
    // Getting the instance clears it, so the bit mark mode is set afterwards and before the first
    // write.
    std::string writes = "local s = CLuaNxeSerializestream:getInstance() s:setUseBitMark(true)\n";
    for (const Case& c : cases)
        writes += std::string("s:") + c.write + "\n";
    ASSERT_EQ(run(writes), "");
    receiveWhatWasWritten();
    for (const Case& c : cases)
        EXPECT_EQ(run(std::string("return CLuaNxeSerializestream:getInstance(false):") + c.read + "()"),
                  c.expected)
            << c.write;
    // Some cases expect 0 or empty text, which a failed read would give too. An empty error list
    // rules that out.
    EXPECT_EQ(run("return #errors"), "0");
}

TEST_F(ScriptStreamTest, WritesChainAndMatchTheWireEncoding) {
    ASSERT_EQ(run("local s = CLuaNxeSerializestream:getInstance()\n"
                  "return s:writeInt(7):writeString('ab'):writeByte(0) == s"),
              "true");
    // The eight bytes are 7 as a 4-byte integer with the low byte first, the size 2 in one byte,
    // the two letters and the zero byte. The length is given because of the zeros, and the literal
    // is split so that the letters are not read as part of the hex escape.
    const CLuaNxeSerializestream* shared = CLuaNxeSerializestream::getInstance(false);
    // Bit mark off: every value in full.
    EXPECT_EQ(std::string(shared->data(), shared->size()), std::string("\x07\0\0\0\x02"
                                                                       "ab\0",
                                                                       8));
}

TEST_F(ScriptStreamTest, ReadsPastTheEndOrWithoutSourceAnswerZero) {
    // Only one integer is sent, so the second readInt and the readString both run past the end.
    ASSERT_EQ(run("CLuaNxeSerializestream:getInstance():writeInt(9)"), "");
    receiveWhatWasWritten();
    EXPECT_EQ(run("local s = CLuaNxeSerializestream:getInstance(false)\n"
                  "return s:readInt() .. ' ' .. s:readInt() .. ' [' .. s:readString() .. ']'"),
              "9 0 []");
    // Each failed read is one error value through the protected call.
    EXPECT_EQ(run("return #errors"), "2");
    // Finding the text at position 0 means the message starts with it; what follows is left open.
    EXPECT_EQ(run("return errors[1]").rfind("code:10008 what:CSerializeStream::checkReadLength", 0), 0u);

    // Without an argument the stream is cleared and detached: reads answer zero silently.
    EXPECT_EQ(run("local s = CLuaNxeSerializestream:getInstance()\n"
                  "return s:readInt() .. ' ' .. tostring(s:readBool()) .. ' [' .. s:readWString() .. ']'"),
              "0 false []");
    // Still the two from before, so the detached reads added none.
    EXPECT_EQ(run("return #errors"), "2");
}

TEST_F(ScriptStreamTest, TextThatIsNotUtf8IsARefusedRead) {
    // The bytes 255 and 254 never occur in UTF-8. writeString takes them all the same, and the
    // refusal comes on reading.
    ASSERT_EQ(run("CLuaNxeSerializestream:getInstance():writeString('\\255\\254')"), "");
    receiveWhatWasWritten();
    EXPECT_EQ(run("return '[' .. CLuaNxeSerializestream:getInstance(false):readString() .. ']'"), "[]");
    EXPECT_EQ(run("return errors[1]"),
              "code:10008 what:CSerializeStream::read(std::string& str) str not utf8");
    // Here the write itself refuses and ends the chunk, so the message comes back from run and not
    // through the errors table.
    EXPECT_NE(run("CLuaNxeSerializestream:getInstance():writeWString('\\255')")
                  .find("invalid arguments in function 'lua_kel_rmi_CLuaNxeSerializestream_writeWString'"),
              std::string::npos);
}

TEST_F(ScriptStreamTest, ReadBinLoadsFilesOfTheFileLayerOnly) {
    // The zero byte inside shows that loading does not stop at it, and needs the explicit length.
    writeBytes(bundlePath() + "rmi/blob.bin", std::string("\x01\x02\0\x03", 4));
    ASSERT_EQ(run("CLuaNxeSerializestream:getInstance():writeInt(5)"), "");
    const std::string before(CLuaNxeSerializestream::getInstance(false)->data(), 4);
    // The last path leads back to the existing file and is refused all the same, so it is the dots
    // that count and not a missing target.
    for (const char* refused : {"rmi/missing.bin", "../bundle/rmi/blob.bin", "rmi/../rmi/blob.bin"})
        EXPECT_EQ(run(std::string("return tostring(CLuaNxeSerializestream:getInstance(false):readBin('") +
                      refused + "'))"),
                  "nil")
            << refused;
    // The same existing file by its full path is refused as well.
    const std::string absolute = bundlePath() + "rmi/blob.bin";
    EXPECT_EQ(run("return tostring(CLuaNxeSerializestream:getInstance(false):readBin('" + absolute + "'))"),
              "nil");
    const CLuaNxeSerializestream* shared = CLuaNxeSerializestream::getInstance(false);
    EXPECT_EQ(std::string(shared->data(), shared->size()), before) << "a refused load changes nothing";

    // Called on any stream, it fills the shared one.
    EXPECT_EQ(run("local other = CLuaNxeSerializestream:new()\n"
                  "return other:readBin('rmi/blob.bin') == CLuaNxeSerializestream:getInstance(false)"),
              "true");
    // The file's bytes replace the integer written earlier and are not added to it: 4 bytes, not
    // 8.
    EXPECT_EQ(std::string(shared->data(), shared->size()), std::string("\x01\x02\0\x03", 4));
}

} // namespace
} // namespace gametest
