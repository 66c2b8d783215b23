#pragma once

// Marks on declarations that the script binding generator reads (tools/bindings/generate.py
// parses the headers with GX_BINDING_GENERATOR defined); the compiler sees nothing of them.
//
// GX_NOT_NULL before an object parameter: a script that passes nil, or an object freed
// since, gets a script error naming the call and the argument; the call is not made.
//     void pushScene(GX_NOT_NULL Scene* scene);
#ifdef GX_BINDING_GENERATOR
#define GX_NOT_NULL __attribute__((annotate("gx_not_null")))
#else
#define GX_NOT_NULL
#endif

// GX_AT_MOST(cap) before a count or size parameter that sizes an allocation or a loop (a
// number, or a Size whose sides are bounded each): a script that passes more than the cap,
// or NaN, gets a script error naming the call, the argument and the cap; the call is not
// made. The cap is a constant written in full, as the generated binding uses it
// (base/SizeCaps.h), and the method bounds the value itself too, for C++ callers; or it is
// an earlier text parameter's name, for a length that goes with that text.
//     void drawCircle(..., GX_AT_MOST(gx::SizeCaps::kCurveSegments) unsigned int segments, ...);
//     void insertText(const char* text, GX_AT_MOST(text) std::size_t length);
#ifdef GX_BINDING_GENERATOR
#define GX_AT_MOST(cap) __attribute__((annotate("gx_at_most " #cap)))
#else
#define GX_AT_MOST(cap)
#endif
