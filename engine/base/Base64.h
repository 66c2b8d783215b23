#pragma once

namespace gx {

// Decodes base64 text (RFC 4648 alphabet; other characters are skipped, "=" ends the input).
// Returns the number of errors (0 or 1); *outLength is the number of bytes written. The output
// buffer needs room for length / 4 * 3 + 1 bytes.
int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char* out, unsigned int* outLength);

// Decodes into a malloc'd buffer the caller frees. Returns the decoded length; 0 with *out null on
// failure.
int base64DecodeAlloc(const unsigned char* in, unsigned int inLength, unsigned char** out);

} // namespace gx
