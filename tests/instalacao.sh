#!/bin/sh
# Installs the build in $1 into a folder of its own and checks what lands
# there: both programs and a manual page that man can render.
set -eu
build=$1
destino=$(mktemp -d)
trap 'rm -rf "$destino"' EXIT
cmake --install "$build" --prefix "$destino" >/dev/null
for f in bin/bissextos bin/teclas; do
    [ -x "$destino/$f" ] || { echo "missing $f"; exit 1; }
done
pagina="$destino/share/man/man1/bissextos.1"
[ -f "$pagina" ] || { echo "missing share/man/man1/bissextos.1"; exit 1; }
if command -v man >/dev/null 2>&1; then
    texto=$(MANWIDTH=80 man -l "$pagina" 2>&1) || { echo "man -l failed: $texto"; exit 1; }
    printf '%s\n' "$texto" | grep -q "Digite o numero de datas" || { echo "page lacks the dialogue"; exit 1; }
else
    echo "man is not installed; cannot render the page" && exit 1
fi
echo "installed and rendered"
