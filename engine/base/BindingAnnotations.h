#pragma once

#include "base/BindingAnnotations.h"

// Marks on declarations that the script binding generator reads (tools/bindings/generate.py
// parses the headers with GX_BINDING_GENERATOR defined); the compiler sees nothing of them.
//
// Every object parameter of a bound function carries a decision on nil (an override without
// one takes its base's); the nil_arguments check fails for one without.
// GX_NOT_NULL before an object parameter: a script that passes nil, or an object freed
// since, gets a script error naming the call and the argument; the call is not made.
//     void pushScene(GX_NOT_NULL Scene* scene);
// GX_NIL_OK("why") before one that does something useful with nil (clears, stands for none),
// saying what:
//     void setUserObject(GX_NIL_OK("clears the user object") Ref* userObject);
#ifdef GX_BINDING_GENERATOR
#define GX_NOT_NULL __attribute__((annotate("gx_not_null")))
#define GX_NIL_OK(why) __attribute__((annotate("gx_nil_ok:" why)))
#else
#define GX_NOT_NULL
#define GX_NIL_OK(why)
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

// GX_FRAME_STEP(pass) before a method: a step of the frame loop that starts the pass of that
// kind (base/FramePass.h: Run, Frame, Schedule, Actions, Dispatch, Touch) for its object. While
// the same pass runs (this scheduler's update, the Director's frame, the dispatch of touches),
// a script's call gets a script error naming it and is not made: it would step again what the
// pass under way is stepping. Everything else runs: a scheduler of a script's own stepped from
// a timer, a touch fed from a timer, a key event sent from a touch handler. Before an event
// parameter, the pass is the dispatcher's walk of that event's kind, for an input event only
// (touch, keyboard, mouse, ...); custom events nest, and are sent as before.
//     GX_FRAME_STEP(Schedule) void update(float dt);
//
// Functions of the shapes the engine wires itself with (init*, update*, step, startWithTarget,
// set*Manager, set*Dispatcher, set*Target, setParent, visit, onEnter, cleanup, ...) carry a
// decision for scripts, which the generator writes beside the function in <module>.kinds.lua;
// a test fails for such a function without one. A mark on one form of an operation covers
// its other forms, and an override without a mark of its own takes its base's.
// GX_SCRIPT_SAFE("why"): a script may call it as it is.
// GX_SCRIPT_BEFORE_USE("why"): an initialiser a script may call on a node or action it made
//   and has not used yet; on a node with a parent or running, or an action running on a node,
//   the binding raises a script error naming it.
// GX_SCRIPT_REFUSED("is ...; use ..."): the engine's own wiring; the binding raises
//   "<Class>:<name> is ..." (what it is and what to call instead) and makes no call.
#ifdef GX_BINDING_GENERATOR
#define GX_FRAME_STEP(pass) __attribute__((annotate("gx_frame_step:" #pass)))
#define GX_SCRIPT_SAFE(why) __attribute__((annotate("gx_script_safe:" why)))
#define GX_SCRIPT_BEFORE_USE(why) __attribute__((annotate("gx_script_before_use:" why)))
#define GX_SCRIPT_REFUSED(text) __attribute__((annotate("gx_script_refused:" text)))
#else
#define GX_FRAME_STEP(pass)
#define GX_SCRIPT_SAFE(why)
#define GX_SCRIPT_BEFORE_USE(why)
#define GX_SCRIPT_REFUSED(text)
#endif
