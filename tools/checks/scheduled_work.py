#!/usr/bin/python3
"""Fails when engine or game code puts work on a scheduler outside the places listed here.

A timer or a hand-off to the main thread goes through gx::ScheduledWork
(engine/scheduler/ScheduledWork.h): the handle keeps the scheduler it was put on and takes the
timer off there, whichever scheduler the Director runs by then, and a worker answers through the
queue taken when its work was handed out. A raw call on "the scheduler of the moment" is the
fault this check keeps out: a script may give the Director another scheduler and step or drop the
old one. The places below call the scheduler itself, each for the reason given; doc/callouts.md
lists every timer and queue. Usage: scheduled_work.py [repository root]
"""

import os
import re
import sys

ROOTS = ["engine", "game", "app", "sdk"]

# A call that puts work on a scheduler or takes it off, made on a scheduler reached by name.
SCHEDULER_CALL = re.compile(
    r'(\b\w*[sS]cheduler\w*(\(\))?\s*->|\bgetMain\(\)\s*->|\bmain\s*->)\s*'
    r'(schedule|schedulePerFrame|scheduleUpdate|unschedule|unscheduleUpdate|unscheduleAllForTarget|'
    r'unscheduleAll|unscheduleAllWithMinPriority|pauseTarget|resumeTarget|scheduleScriptFunc|'
    r'unscheduleScriptEntry)\s*[(<]')
# The main-thread queue, reached directly.
QUEUE_CALL = re.compile(r'\b(getFunctionQueue|performFunctionInMainThread|'
                        r'removeAllFunctionsToBePerformedInMainThread)\s*\(')

ALLOWED = {
    # The scheduler, its queue, the task pool's completions and the handle itself.
    "engine/scheduler/": "the scheduler and the handle",
    # A node's timers and update go on the scheduler the node keeps (RefPtr), and setScheduler
    # moves them; the node is their handle.
    "engine/2d/Node.cpp": "a node's own timers, on the scheduler it keeps",
    # The Director wires its own services to the scheduler it owns, and moves them with it.
    "engine/director/": "the Director's own wiring",
    # A script's timer goes on the scheduler the script names (director:getScheduler() or its own).
    "engine/scripting/LuaSchedulerBindings.cpp": "scripts' timers, on the scheduler they name",
    # The release of a sound's memory: a one-shot timer whose callable owns all it touches, on
    # the scheduler the audio engine keeps for its whole life.
    "engine/audio/AudioCache.cpp": "a self-owned one-shot on the audio engine's kept scheduler",
}


def sources(root, top):
    for folder, _, files in os.walk(os.path.join(root, top)):
        for name in sorted(files):
            if name.endswith((".h", ".cpp", ".mm")):
                yield os.path.join(folder, name)


def allowed(relative):
    return any(relative == place or (place.endswith("/") and relative.startswith(place)) for place in ALLOWED)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    failures = []
    for top in ROOTS:
        for path in sources(root, top):
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            if allowed(relative):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    code = line.split("//", 1)[0]
                    if SCHEDULER_CALL.search(code) or QUEUE_CALL.search(code):
                        failures.append("%s:%d: %s" % (relative, number, line.strip()))
    for failure in failures:
        print(failure)
    if failures:
        print("work put on a scheduler by hand: use gx::ScheduledWork (engine/scheduler/ScheduledWork.h), "
              "or list the place in tools/checks/scheduled_work.py and doc/callouts.md with its reason")
        return 1
    print("every timer and main-thread hand-off goes through gx::ScheduledWork or a listed place")
    return 0


if __name__ == "__main__":
    sys.exit(main())
