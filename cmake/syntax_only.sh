#!/bin/sh
# A compiler launcher that only checks a file: it runs the compile command it
# is given with -fsyntax-only (parsing, templates and all diagnostics of the
# front end, no code) and then leaves an empty object where the command would
# have written one, so that the build tool sees its output. The dependency
# file is written as in a full compile.
out=
prev=
for arg in "$@"; do
  if [ "$prev" = "-o" ]; then out=$arg; fi
  prev=$arg
done
"$@" -fsyntax-only || exit $?
if [ -n "$out" ]; then : >"$out"; fi
