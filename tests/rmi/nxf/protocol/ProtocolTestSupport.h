/*
 * Builds protocol bytes for tests and supplies two handlers that log what reaches them. The byte
 * helpers return strings that nest: a packet can be wrapped by groupEntry and the result by
 * frameBytes. The handlers keep copies of the bytes plus the context pointers, and their public
 * fields switch on failures.
 */
#pragma once

#include "nxf/net/IBusinessHandler.h"
#include "nxf/net/IIOHandler.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Bytes from a compact hex text ("10 03 00" or "100300").
inline std::string hexBytes(const std::string& hex) {
    std::string out;
    int high = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        // Skipped characters leave a pending high digit alone, so "1 0" still gives 0x10; an
        // unpaired last digit adds nothing.
        if (high < 0) {
            high = v;
        } else {
            out.push_back(char(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

// Flag byte, payload length as four bytes with the lowest first, then the payload: 300 bytes start
// 10 2C 01 00 00.
inline std::string frameBytes(const std::string& payload, uint8_t flag = 0x10) {
    const uint32_t n = uint32_t(payload.size());
    std::string out(1, char(flag));
    for (int i = 0; i < 4; ++i)
        out.push_back(char(n >> (8 * i) & 0xFF));
    return out + payload;
}

inline std::string groupEntry(const std::string& packet) {
    const uint32_t n = uint32_t(packet.size());
    // 255 itself takes the long form, because 0xFF marks the four-byte length.
    if (n < 255)
        return std::string(1, char(n)) + packet;
    std::string out(1, char(0xFF));
    for (int i = 0; i < 4; ++i)
        out.push_back(char(n >> (8 * i) & 0xFF));
    return out + packet;
}

inline std::string patternBytes(size_t n) {
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i)
        out[i] = char(i % 251);
    return out;
}

// Keeps every packet it is given; can be told to refuse or throw at a given packet.
class RecordingBusiness : public nxf::IBusinessHandler {
public:
    bool handlePacket(const char* bytes, int32_t length, void* context) override {
        // Logged before the throw and refusal checks, so contexts also counts calls that packets
        // lacks.
        contexts.push_back(context);
        if (int(packets.size()) == throwAt)
            throw std::runtime_error("handler failure");
        if (int(packets.size()) == refuseAt)
            return false;
        packets.emplace_back(bytes, size_t(length));
        return true;
    }
    std::vector<std::string> packets;
    std::vector<void*> contexts;
    int refuseAt = -1;
    int throwAt = -1;
};

// Keeps every write; can fail them, and can run a hook inside a write.
class RecordingIO : public nxf::IIOHandler {
public:
    int write(const char* bytes, int32_t length, void* context) override {
        writes.emplace_back(bytes, size_t(length));
        contexts.push_back(context);
        if (duringWrite) {
            // Emptied before it runs, so a write made from inside the hook does not start it
            // again.
            auto hook = std::move(duringWrite);
            duringWrite = nullptr;
            hook();
        }
        return fail ? -1 : length;
    }
    std::vector<std::string> writes;
    std::vector<void*> contexts;
    std::function<void()> duringWrite;
    bool fail = false;
};
