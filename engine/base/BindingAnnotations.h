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
