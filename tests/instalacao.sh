#!/bin/sh
# Installs the build in $1 into a folder of its own and checks what lands
# there: both programs and a manual page, under each program's name, that
# man can render.
set -eu
build=$1
destino=$(mktemp -d)
trap 'rm -rf "$destino"' EXIT
cmake --install "$build" --prefix "$destino" >/dev/null
for f in bin/bissextos bin/teclas; do
    [ -x "$destino/$f" ] || { echo "missing $f"; exit 1; }
done
command -v man >/dev/null 2>&1 || { echo "man is not installed; cannot render the pages"; exit 1; }
for nome in bissextos teclas; do
    pagina="$destino/share/man/man1/$nome.1"
    [ -f "$pagina" ] || { echo "missing share/man/man1/$nome.1"; exit 1; }
    texto=$(MANWIDTH=80 man -l "$pagina" 2>&1) || { echo "man -l $nome.1 failed: $texto"; exit 1; }
    texto=$(printf '%s\n' "$texto" | tr -s ' \n' '  ')  # one line: phrases may wrap
    for trecho in "conta quantas datas caem em ano bissexto" "mostra, para cada tecla apertada" "erro de escrita"; do
        printf '%s\n' "$texto" | grep -q "$trecho" || { echo "$nome.1 lacks: $trecho"; exit 1; }
    done
    # and man finds it by the program's name
    MANPATH="$destino/share/man" MANWIDTH=80 man "$nome" 2>/dev/null | grep -q "teclas" ||
        { echo "man $nome does not find the page"; exit 1; }
done
echo "installed and rendered"
