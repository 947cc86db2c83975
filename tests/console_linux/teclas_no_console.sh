#!/usr/bin/env bash
# teclas on a real Linux virtual console: a Debian kernel booted in QEMU
# (software emulation is enough), an initramfs of busybox and a static
# teclas on tty1 with TERM=linux, keys typed as PS/2 key events through
# QEMU's monitor (QMP send-key), the codes read back on the serial line.
#
#   teclas_no_console.sh WORK_DIR KEY...     (KEY: QEMU qcodes joined by -,
#                                             e.g. shift-f1; ctrl-c ends)
#
# Prints the codes teclas showed, one per line. Needs qemu-system-x86,
# busybox-static and the linux-image-amd64 package's kernel (fetched with
# apt-get download and unpacked with dpkg -x into WORK_DIR). Not yet part
# of .ci/run: the check of the console's keymap is to be built on it.
set -euo pipefail
raiz_do_projeto=$(cd "$(dirname "$0")/../.." && pwd)
pasta=$1
shift
mkdir -p "$pasta"
cd "$pasta"

if ! ls k/boot/vmlinuz-* >/dev/null 2>&1; then
    pacote=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-/{print $2; exit}')
    apt-get download "$pacote" >/dev/null 2>&1
    dpkg -x "$pacote"_*.deb k
fi
nucleo=$(ls k/boot/vmlinuz-* | head -1)

fontes=(mostra_teclas console console_posix sinais_posix pedidos_posix modo_tecla_posix fila_bytes mapa_console mapa_console_linux
        modos_teclado teclas saida)
fontes_cpp=()
for f in "${fontes[@]}"; do fontes_cpp+=("$raiz_do_projeto/src/$f.cpp"); done
g++ -std=c++20 -O2 -static -I"$raiz_do_projeto/src" "${fontes_cpp[@]}" -o teclas || { echo "teclas did not build statically"; exit 1; }

rm -rf raiz && mkdir -p raiz/bin raiz/dev raiz/proc raiz/sys
cp "$(command -v busybox)" raiz/bin/busybox
cp teclas raiz/bin/teclas
for c in sh mount setsid poweroff; do ln -s busybox "raiz/bin/$c"; done
cat > raiz/init <<'FIM'
#!/bin/sh
mount -t devtmpfs dev /dev
mount -t proc proc /proc
mount -t sysfs sys /sys
echo PRONTO > /dev/ttyS0
TERM=linux setsid -c sh -c 'exec /bin/teclas < /dev/tty1 > /dev/ttyS0 2>&1' < /dev/tty1
echo FIM > /dev/ttyS0
poweroff -f
FIM
chmod +x raiz/init
(cd raiz && find . | busybox cpio -o -H newc 2>/dev/null | gzip -1 > ../raiz.cpio.gz)

rm -f qmp.sock serie.txt
qemu-system-x86_64 -m 256 -kernel "$nucleo" -initrd raiz.cpio.gz -append "console=ttyS0 quiet loglevel=0" \
    -display none -serial file:serie.txt -qmp unix:qmp.sock,server=on,wait=off -no-reboot >qemu.log 2>&1 &
pid_qemu=$!
trap 'kill "$pid_qemu" 2>/dev/null' EXIT
for _ in $(seq 600); do grep -q PRONTO serie.txt 2>/dev/null && break; sleep 0.1; done
grep -q PRONTO serie.txt || { echo "the virtual machine did not boot"; exit 1; }
sleep 0.5
python3 - qmp.sock "$@" <<'FIM'
import json, socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
f = s.makefile("rw")
def pede(comando, **argumentos):
    f.write(json.dumps({"execute": comando, "arguments": argumentos}) + "\n")
    f.flush()
    while True:
        r = json.loads(f.readline())
        if "return" in r or "error" in r:
            return r
f.readline()
pede("qmp_capabilities")
for tecla in sys.argv[2:]:
    pede("send-key", keys=[{"type": "qcode", "data": k} for k in tecla.split("-")], **{"hold-time": 50})
    time.sleep(0.15)
FIM
for _ in $(seq 100); do grep -q FIM serie.txt && break; sleep 0.1; done
sed -n '/PRONTO/,/FIM/p' serie.txt | grep -v 'PRONTO\|FIM' | tr -d '\r'
