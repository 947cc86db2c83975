#!/usr/bin/env bash
# The key reader on a real Linux virtual console: a Debian kernel booted in
# QEMU, an initramfs of busybox and the project's programs, keys typed into
# tty1 as keyboard events through QEMU's monitor (QMP send-key), under
# each keymap asked for:
#   nucleo         the kernel's built-in keymap (nothing loaded)
#   console-data   console-data's us, loaded with kbd's loadkeys
#   console-setup  the map console-setup's ckbcomp makes from the X layout
#                  us, as Debian and Ubuntu consoles load it at boot
# For each, every key of the table (keys.txt) is typed twice: once into a
# raw reader that writes the bytes the console sends, once into teclas.
# A key must give its codes, or send the same bytes as another key of the
# table under that keymap, or send nothing and give nothing; anything else
# fails. Then the dialogue is run once on the console, and the console's
# mode read before and after it, from inside the session that ran it.
#
#   verifica_console.sh WORK_DIR [nucleo|console-data|console-setup]...
#
# Needs qemu-system-x86, busybox-static, perl, python3, xkb-data, cmake, g++ and
# apt-get download (the kernel, kbd, console-data and console-setup are
# unpacked from their Debian packages into WORK_DIR, once). KVM is used
# where it can boot the kernel, software emulation elsewhere.
set -euo pipefail
aqui=$(cd "$(dirname "$0")" && pwd)
raiz_do_projeto=$(cd "$aqui/../.." && pwd)
pasta=$(mkdir -p "$1" && cd "$1" && pwd)
shift
mapas=("$@")
[ ${#mapas[@]} -gt 0 ] || mapas=(nucleo console-data console-setup)
cd "$pasta"

# Debian's packages, unpacked where they are needed and nowhere else.
desempacota() {  # package folder
    [ -d "$2" ] && return
    rm -f "$1"_*.deb
    apt-get download "$1" >/dev/null 2>&1 || { echo "apt-get download $1 failed"; exit 1; }
    dpkg -x "$1"_*.deb "$2"
}
nucleo_pacote=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-/{print $2; exit}')
desempacota "$nucleo_pacote" k
desempacota kbd kbd
desempacota console-data console-data
desempacota console-setup console-setup
nucleo=$(ls k/boot/vmlinuz-* | head -1)

# The programs, linked statically (the initramfs has no C++ runtime), built
# by the project's own CMake, from its own list of sources.
cmake -S "$raiz_do_projeto" -B programas -DCMAKE_BUILD_TYPE=Release -DBISSEXTOS_TESTS=OFF \
      -DBISSEXTOS_ESTATICO=ON >/dev/null &&
    cmake --build programas -j --target bissextos teclas >/dev/null || { echo "the programs did not build"; exit 1; }
cp programas/bissextos programas/teclas .
g++ -std=c++20 -O2 -static "$aqui/bytes_crus.cpp" -o bytes_crus

# KVM where it boots this kernel: a kernel under a working KVM writes its
# first lines within a second; one this machine's KVM cannot run writes
# nothing at all. Elsewhere, software emulation.
acelerador=tcg
if [ -r /dev/kvm ] && [ -w /dev/kvm ]; then
    rm -f sonda.txt
    timeout 5 qemu-system-x86_64 -accel kvm -cpu host -m 256 -kernel "$nucleo" -display none -no-reboot \
        -append "console=ttyS0 earlyprintk=ttyS0" -serial file:sonda.txt >/dev/null 2>&1 || true
    [ -s sonda.txt ] && acelerador=kvm
fi

# The keymaps, as text loadkeys reads: console-data's with its includes
# unpacked beside it; console-setup's made by ckbcomp from the X layout.
rm -rf mapas && mkdir -p mapas/i386/qwerty mapas/i386/include
zcat console-data/usr/share/keymaps/i386/qwerty/us.kmap.gz > mapas/i386/qwerty/us.kmap
for f in console-data/usr/share/keymaps/i386/include/*.gz; do
    zcat "$f" > "mapas/i386/include/$(basename "$f" .gz)"
done
perl console-setup/usr/bin/ckbcomp us > mapas/ckbcomp-us.kmap

# The initramfs: busybox, the programs, kbd's loadkeys with the C library
# it links, and the keymaps. /init runs each part on tty1 and tells the
# serial line where it stands.
rm -rf raiz && mkdir -p raiz/bin raiz/dev raiz/proc raiz/sys raiz/tmp
cp "$(command -v busybox)" raiz/bin/busybox
for c in sh mount setsid poweroff stty cmp echo cat sed; do ln -s busybox "raiz/bin/$c"; done
cp "$(ls kbd/bin/loadkeys kbd/usr/bin/loadkeys 2>/dev/null | head -1)" raiz/bin/loadkeys
cp teclas bissextos bytes_crus raiz/bin/
for biblioteca in $(ldd raiz/bin/loadkeys | awk '/=> \//{print $3} /^\t\/lib/{print $1}'); do
    mkdir -p "raiz$(dirname "$biblioteca")"
    cp -L "$biblioteca" "raiz$biblioteca"
done
cp -r mapas raiz/mapas
cat > raiz/init <<'FIM'
#!/bin/sh
mount -t devtmpfs dev /dev
mount -t proc proc /proc
mount -t sysfs sys /sys
diz() { echo "$1" > /dev/ttyS0; }
mapa=$(cat /proc/cmdline | sed -n 's/.*mapa=\([^ ]*\).*/\1/p')
if [ -n "$mapa" ] && [ "$mapa" != nucleo ]; then
    loadkeys "/mapas/$mapa" < /dev/tty1 > /dev/ttyS0 2>&1 && diz "CARREGADO $mapa"
fi
diz BYTES
setsid -c sh -c 'exec /bin/bytes_crus < /dev/tty1 > /dev/ttyS0' < /dev/tty1
diz TECLAS
TERM=linux setsid -c sh -c 'exec /bin/teclas -c < /dev/tty1 > /dev/ttyS0 2>&1' < /dev/tty1
diz DIALOGO
TERM=linux setsid -c sh -c 'stty -g > /tmp/antes; /bin/bissextos; echo "SAIU $?"
    stty -g > /tmp/depois; cmp -s /tmp/antes /tmp/depois && echo MODO_IGUAL || echo MODO_MUDOU' \
    < /dev/tty1 > /dev/ttyS0 2>&1
diz FIM
poweroff -f
FIM
chmod +x raiz/init
(cd raiz && find . | busybox cpio -o -H newc 2>/dev/null | gzip -1 > ../raiz.cpio.gz)

# One machine per keymap, each in a folder of its own, all at once.
declare -A arquivo_mapa=([nucleo]=nucleo [console-data]=i386/qwerty/us.kmap [console-setup]=ckbcomp-us.kmap)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
for m in "${mapas[@]}"; do
    [ -n "${arquivo_mapa[$m]:-}" ] || { echo "unknown keymap $m"; exit 2; }
    mkdir -p "maquina-$m"
    python3 "$aqui/conduz_console.py" "maquina-$m" "$nucleo" raiz.cpio.gz "${arquivo_mapa[$m]}" \
        "$aqui/teclas.txt" "$m" "$acelerador" > "maquina-$m/relatorio.txt" 2>&1 &
    pids+=($!)
done
falhas=0
for i in "${!mapas[@]}"; do
    wait "${pids[$i]}" || falhas=$((falhas + 1))
    cat "maquina-${mapas[$i]}/relatorio.txt"
done
[ "$falhas" -eq 0 ] || { echo "the Linux console check failed under $falhas keymap(s)"; exit 1; }
echo "the Linux console check passed under: ${mapas[*]}"
