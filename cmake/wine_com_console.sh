#!/bin/sh
# Runs a Windows program under wine with a console: inside a pseudo-terminal
# that script(1) makes, since CI has no terminal. The wine prefix is the
# build's own (wine-prefixo beside CMakeCache.txt), so nothing outside the
# build folder is touched; wine's messages are off; LANG is UTF-8, without
# which wine strips the console's bytes to 7 bits.
set -eu
pasta=$(cd "$(dirname "$1")" && pwd)
raiz=$pasta
while [ "$raiz" != / ] && [ ! -f "$raiz/CMakeCache.txt" ]; do raiz=$(dirname "$raiz"); done
[ -f "$raiz/CMakeCache.txt" ] || raiz=$pasta
# (no .NET or HTML engine: a new prefix would offer to download them)
export WINEPREFIX="${WINEPREFIX:-$raiz/wine-prefixo}" WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    WINEDLLOVERRIDES="mscoree,mshtml="
comando=wine
for a in "$@"; do comando="$comando '$(printf '%s' "$a" | sed "s/'/'\\\\''/g")'"; done
# script's standard input must never end: at its end script writes the
# terminal's end-of-file character, which in wine's raw mode is NUL, and
# wine reads it as a key (Ctrl+@, the codes 0 and 3). A FIFO opened for
# reading and writing never ends while it is open.
fifo=$(mktemp -u "${TMPDIR:-/tmp}/wine-entrada.XXXXXX")
mkfifo "$fifo"
exec 3<>"$fifo"
rm -f "$fifo"
exec script -qec "$comando" /dev/null <&3 3<&-
