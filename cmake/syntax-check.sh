#!/bin/sh
# A compiler launcher that checks a source without generating code: the compiler parses and
# analyses it (templates instantiated, warnings as errors) and writes its dependency file, then
# an empty object file stands for the output, so the build tool sees the step done.
out=
prev=
for arg; do
    if [ "$prev" = "-o" ]; then
        out=$arg
    fi
    prev=$arg
done
"$@" -fsyntax-only || exit
if [ -n "$out" ]; then
    : >"$out"
fi
