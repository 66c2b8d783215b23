#pragma once

#include <cstdint>

// MD5 message digest (RFC 1321). Global names: engine code calls these directly.
struct MD5Context {
    uint32_t count[2]; // bits hashed so far, low word first
    uint32_t state[4];
    unsigned char buffer[64];
};

void md5Init(MD5Context* context);
void md5Update(MD5Context* context, const unsigned char* bytes, int length);
void md5Final(MD5Context* context, unsigned char digest[16]);
