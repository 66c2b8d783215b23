#pragma once

namespace nxe {

// A broken programming contract: logged with the condition's text and the function, so
// that the caller can back out instead of ending the process.
class CAssert {
public:
    static void fail(const char* text, const char* function);
};

} // namespace nxe

// Evaluates to the condition; a false condition is logged once per occurrence.
#define NXE_ASSERT(condition, text) ((condition) ? true : (nxe::CAssert::fail(text, __func__), false))
