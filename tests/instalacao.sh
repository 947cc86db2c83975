#!/bin/sh
# Installs the build in $1 into a folder of its own and checks what lands
# there, as a user of it would: the programs and their manual page, under
# each program's name, that man can render; the libraries with their
# headers, the CMake package and the pkg-config files; the library's
# manual page. Then moves the folder (the packages must not depend on where
# it was installed) and builds the examples of $2/examples against it, with
# find_package and with pkg-config, in C and C++, and runs them: the key
# readers on a pseudo-terminal with the driver $3, the date routines with
# their results compared.
#   instalacao.sh BUILD SOURCES DRIVER CC CXX [FLAGS...]
# FLAGS are what the build's own code was compiled and linked with (another
# C++ library, the sanitizers), for the examples too.
set -eu
build=$1 fontes=$2 condutor=$3 cc=$4 cxx=$5
shift 5
opcoes="$*"
trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT
destino=$trabalho/instalado
cmake --install "$build" --prefix "$destino" >/dev/null
falha() { echo "$*"; exit 1; }

for f in bin/bissextos bin/teclas; do
    [ -x "$destino/$f" ] || falha "missing $f"
done
for f in include/bissextos/console.h include/bissextos/data.h lib/cmake/bissextos/bissextosConfig.cmake \
         lib/cmake/bissextos/bissextosConfigVersion.cmake lib/cmake/bissextos/bissextosTargets.cmake \
         lib/pkgconfig/bissextos-console.pc lib/pkgconfig/bissextos-data.pc share/man/man3/libbissextos.3; do
    [ -f "$destino/$f" ] || falha "missing $f"
done
compartilhada=0
if [ -f "$destino/lib/libbissextos_console.so" ]; then
    compartilhada=1
    for parte in console data; do
        so=$destino/lib/libbissextos_$parte.so
        objdump -p "$so" | grep -q "SONAME *libbissextos_$parte\.so\.1$" || falha "libbissextos_$parte.so has no SONAME .so.1"
        # what it exports of its own: the public routines, nothing inside the reader
        exportados=$(nm -D --defined-only "$so" | awk '$2 ~ /^[TW]$/ {print $3}' | c++filt |
                     grep -v '^std::\|^operator\|^_' | sort | tr '\n' ' ')
        case $parte in
            console) esperados="abre_console getch retem_modo_tecla solta_modo_tecla " ;;
            data) esperados="ano_bissexto(int) compara_data(tipodata, tipodata) dias_no_ano(tipodata) imprime_data(tipodata) le_data(tipodata&, int (*)()) valida_data(tipodata) " ;;
        esac
        [ "$exportados" = "$esperados" ] || falha "libbissextos_$parte.so exports: $exportados"
    done
else
    for parte in console data; do
        [ -f "$destino/lib/libbissextos_$parte.a" ] || falha "missing lib/libbissextos_$parte.a"
    done
fi

command -v man >/dev/null 2>&1 || falha "man is not installed; cannot render the pages"
for nome in bissextos teclas; do
    pagina="$destino/share/man/man1/$nome.1"
    [ -f "$pagina" ] || falha "missing share/man/man1/$nome.1"
    texto=$(MANWIDTH=80 man -l "$pagina" 2>&1) || falha "man -l $nome.1 failed: $texto"
    texto=$(printf '%s\n' "$texto" | tr -s ' \n' '  ')  # one line: phrases may wrap
    for trecho in "conta quantas datas caem em ano bissexto" "mostra, para cada tecla apertada" "erro de escrita"; do
        printf '%s\n' "$texto" | grep -q "$trecho" || falha "$nome.1 lacks: $trecho"
    done
    # and man finds it by the program's name
    MANPATH="$destino/share/man" MANWIDTH=80 man "$nome" 2>/dev/null | grep -q "teclas" ||
        falha "man $nome does not find the page"
done
texto=$(MANPATH="$destino/share/man" MANWIDTH=80 man 3 libbissextos 2>&1 | tr -s ' \n' '  ') ||
    falha "man 3 libbissextos failed: $texto"
for trecho in "retem_modo_tecla" "devolve -1" "tratador do proprio programa"; do
    printf '%s\n' "$texto" | grep -q -- "$trecho" || falha "libbissextos.3 lacks: $trecho"
done

# Moved: the packages find everything from where they are now.
movido=$trabalho/movido
mv "$destino" "$movido"

# The date routines' results, as examples/datas.cpp prints them.
datas_esperadas='ano_bissexto(2000) 1
ano_bissexto(1900) 0
valida_data(29/02/2024) 1
valida_data(29/02/2023) 0
dias_no_ano(01/03/2024) 61
compara_data(31/12/2023, 01/01/2024) -1
imprime_data(5/3/999) 05/03/0999 0'
roda() {  # what, program
    if [ "$(basename "$2")" = datas ]; then
        saida=$("$2") || falha "$1: datas failed"
        [ "$saida" = "$datas_esperadas" ] || falha "$1: datas printed: $saida"
    else
        "$condutor" "$2" >/dev/null || falha "$1: $(basename "$2") did not read the keys"
    fi
}

# find_package
cmake -S "$fontes/examples" -B "$trabalho/com_cmake" -DCMAKE_PREFIX_PATH="$movido" \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_FLAGS="$opcoes" \
      -DCMAKE_CXX_FLAGS="$opcoes" -DCMAKE_EXE_LINKER_FLAGS="$opcoes" >/dev/null ||
    falha "find_package(bissextos) failed"
cmake --build "$trabalho/com_cmake" >/dev/null || falha "the examples did not build with find_package"
for p in teclas_c teclas_cpp datas; do roda find_package "$trabalho/com_cmake/$p"; done

# pkg-config, the static link with what it needs (the C++ runtime included)
export PKG_CONFIG_PATH="$movido/lib/pkgconfig"
estatico=--static
[ "$compartilhada" = 1 ] && estatico=
pkg-config --exists bissextos-console bissextos-data || falha "pkg-config does not find the packages"
# shellcheck disable=SC2046,SC2086
{
    "$cc" $opcoes "$fontes/examples/teclas.c" -o "$trabalho/teclas_c" \
          $(pkg-config --cflags --libs $estatico bissextos-console) &&
    "$cxx" $opcoes "$fontes/examples/teclas.cpp" -o "$trabalho/teclas_cpp" \
          $(pkg-config --cflags --libs $estatico bissextos-console) &&
    "$cxx" $opcoes "$fontes/examples/datas.cpp" -o "$trabalho/datas" \
          $(pkg-config --cflags --libs $estatico bissextos-data)
} || falha "the examples did not build with pkg-config"
if [ "$compartilhada" = 1 ]; then
    export LD_LIBRARY_PATH="$movido/lib"
fi
for p in teclas_c teclas_cpp datas; do roda pkg-config "$trabalho/$p"; done
echo "installed, rendered, and used with find_package and pkg-config"
