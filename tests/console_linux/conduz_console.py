#!/usr/bin/env python3
"""Drives one virtual machine of the Linux console check (verifica_console.sh).

    conduz_console.py FOLDER KERNEL INITRAMFS KEYMAP TABLE NAME ACCELERATOR

Boots the machine (under KVM or software emulation, tcg; should KVM not
boot it after all, under tcg), types the table into the raw byte
reader and then into teclas, runs the dialogue once, and judges each key:
right, or the same bytes as another key of the table, or nothing sent and
nothing shown. Each key is followed by z, whose byte 7a and code 122 mark
where the next key begins; the next key is typed only once the mark is in,
so a slow machine only makes the check slower.
"""
import json
import os
import signal
import socket
import subprocess
import sys
import time

pasta, nucleo, initramfs, mapa, tabela, nome, acelerador_pedido = sys.argv[1:8]
serie = os.path.join(pasta, "serie.txt")
monitor = os.path.join(pasta, "qmp.sock")


def le_serie():
    try:
        with open(serie, "rb") as f:
            return f.read().decode("latin-1").replace("\r", "")
    except FileNotFoundError:
        return ""


def depois_de(marca, ate=None):
    texto = le_serie()
    i = texto.find(marca + "\n")
    if i < 0:
        return None
    texto = texto[i + len(marca) + 1:]
    if ate is not None:
        j = texto.find(ate + "\n")
        if j >= 0:
            texto = texto[:j]
    return texto


def espera(condicao, segundos, o_que):
    fim = time.monotonic() + segundos
    while time.monotonic() < fim:
        r = condicao()
        if r:
            return r
        time.sleep(0.02)
    raise SystemExit(f"{nome}: timed out waiting for {o_que}; the serial line had:\n{le_serie()[-2000:]}")


def liga(acelerador):
    for f in (serie, monitor):
        if os.path.exists(f):
            os.remove(f)
    comando = ["qemu-system-x86_64", "-m", "256", "-kernel", nucleo, "-initrd", initramfs,
               "-append", f"console=ttyS0 quiet loglevel=0 mapa={mapa}", "-display", "none",
               "-serial", f"file:{serie}", "-qmp", f"unix:{monitor},server=on,wait=off", "-no-reboot",
               "-accel", acelerador]
    if acelerador == "kvm":
        comando += ["-cpu", "host"]
    return subprocess.Popen(comando, stdout=subprocess.DEVNULL, stderr=open(os.path.join(pasta, "qemu.log"), "w"))


def arranca():
    if acelerador_pedido == "kvm":
        maquina = liga("kvm")
        fim = time.monotonic() + 60
        while time.monotonic() < fim and maquina.poll() is None and depois_de("BYTES") is None:
            time.sleep(0.05)
        if depois_de("BYTES") is not None:
            return maquina, "kvm"
        maquina.kill()
        maquina.wait()
    maquina = liga("tcg")
    espera(lambda: depois_de("BYTES") is not None or maquina.poll() is not None, 300, "the machine to boot")
    if depois_de("BYTES") is None:
        raise SystemExit(f"{nome}: the virtual machine did not boot; see {pasta}/qemu.log")
    return maquina, "tcg"


class Monitor:
    def __init__(self):
        self.s = socket.socket(socket.AF_UNIX)
        espera(lambda: self.s.connect_ex(monitor) == 0, 30, "QEMU's monitor")
        self.f = self.s.makefile("rw")
        self.f.readline()
        self.pede("qmp_capabilities")

    def pede(self, comando, **argumentos):
        self.f.write(json.dumps({"execute": comando, "arguments": argumentos}) + "\n")
        self.f.flush()
        while True:
            r = json.loads(self.f.readline())
            if "error" in r:
                raise SystemExit(f"{nome}: QEMU refused {comando} {argumentos}: {r['error']}")
            if "return" in r:
                return r

    def tecla(self, qcodes):
        self.pede("send-key", keys=[{"type": "qcode", "data": k} for k in qcodes.split("-")],
                  **{"hold-time": 30})


def marcas(unidades, marca):
    return [i for i, u in enumerate(unidades) if u == marca]


def bytes_de(texto):
    return [int(l, 16) for l in texto.split("\n") if l.strip()]


def codigos_de(texto):
    numeros = [int(l) for l in texto.split("\n") if l.strip().lstrip("-").isdigit()]
    unidades, i = [], 0
    while i < len(numeros):
        if numeros[i] == 0 and i + 1 < len(numeros):
            unidades.append((0, numeros[i + 1]))
            i += 2
        else:
            unidades.append((numeros[i],))
            i += 1
    return unidades


def digita_tabela(mon, teclas, comeco, fim, unidades_de, marca):
    """Types each key and a z after it; gives what came for each key."""
    ler = lambda: unidades_de(depois_de(comeco, fim) or "")
    # The program may not read yet: z until its mark comes, then whatever
    # more z's it brings are counted out.
    prazo = time.monotonic() + 120
    while not marcas(ler(), marca):
        if time.monotonic() > prazo:
            raise SystemExit(f"{nome}: no mark from the program after {comeco}")
        mon.tecla("z")
        time.sleep(0.5)
    time.sleep(0.5)
    ultimo = marcas(ler(), marca)[-1]
    vindos = []
    for tecla, _ in teclas:
        mon.tecla(tecla)
        # An Escape must be alone for its wait, or z would be Alt+z; after
        # Alt+[, z within the sequence wait would end a sequence.
        time.sleep(0.3 if tecla.endswith("esc") else 0.8 if tecla.endswith("bracket_left") else 0.06)
        mon.tecla("z")
        seguinte = espera(lambda: [m for m in marcas(ler(), marca) if m > ultimo], 30, f"the mark after {tecla}")[0]
        vindos.append(ler()[ultimo + 1:seguinte])
        ultimo = seguinte
    mon.tecla("ctrl-c")
    return vindos


def dialogo(mon):
    texto = lambda: depois_de("DIALOGO") or ""
    espera(lambda: "Digite o numero de datas" in texto(), 60, "the dialogue's first prompt")
    for t in ["2", "ret"]:
        mon.tecla(t)
    for n, data in ((1, "29022024"), (2, "01012023")):
        espera(lambda: f"Digite a data {n} :" in texto(), 60, f"the prompt for date {n}")
        for d in data:
            mon.tecla(d)
    # the report waits for a key before the program ends
    espera(lambda: "Nao bisextos:" in texto(), 60, "the report")
    mon.tecla("ret")
    espera(lambda: "MODO_" in texto(), 60, "the dialogue's end")
    return texto()


def julga(teclas, bytes_vindos, codigos_vindos):
    por_bytes = {}
    for (tecla, _), b in zip(teclas, bytes_vindos):
        if b:
            por_bytes.setdefault(tuple(b), []).append(tecla)
    certas, mesmos, nada, erradas = [], [], [], []
    for (tecla, esperado), b, c in zip(teclas, bytes_vindos, codigos_vindos):
        mostrado = [x for u in c for x in u]
        if mostrado == esperado:
            certas.append(tecla)
        elif not b and not mostrado:
            nada.append(tecla)
        elif b and len(por_bytes[tuple(b)]) > 1:
            outras = [t for t in por_bytes[tuple(b)] if t != tecla]
            mesmos.append(f"{tecla} (as {'/'.join(outras)})")
        else:
            hexa = " ".join(f"{x:02x}" for x in b) or "nothing"
            erradas.append(f"{tecla}: sends {hexa}, gives {' '.join(map(str, mostrado)) or 'nothing'},"
                           f" must give {' '.join(map(str, esperado)) or 'nothing'}")
    return certas, mesmos, nada, erradas


def main():
    # Ended from outside, the machine is ended with it (by the finally below).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    teclas = []
    for linha in open(tabela):
        if linha.strip() and not linha.startswith("#"):
            tecla, *codigos = linha.split()
            teclas.append((tecla, [] if codigos == ["-"] else [int(x) for x in codigos]))
    inicio = time.monotonic()
    maquina, acelerador = arranca()
    print(f"{nome}: booted under {acelerador} in {time.monotonic() - inicio:.1f} s", file=sys.stderr)
    try:
        mon = Monitor()
        # a keymap that did not load would leave the kernel's, and pass as it
        if mapa != "nucleo" and f"CARREGADO {mapa}\n" not in le_serie():
            raise SystemExit(f"{nome}: loadkeys did not load {mapa}:\n{le_serie()}")
        t = time.monotonic()
        bytes_vindos = digita_tabela(mon, teclas, "BYTES", "TECLAS", lambda t: [(x,) for x in bytes_de(t)], (0x7a,))
        print(f"{nome}: bytes pass {time.monotonic() - t:.1f} s", file=sys.stderr)
        espera(lambda: depois_de("TECLAS") is not None, 60, "teclas to start")
        codigos_vindos = digita_tabela(mon, teclas, "TECLAS", "DIALOGO", codigos_de, (122,))
        saida = dialogo(mon)
    finally:
        maquina.kill()
        maquina.wait()
    bytes_vindos = [[x for u in b for x in u] for b in bytes_vindos]
    certas, mesmos, nada, erradas = julga(teclas, bytes_vindos, codigos_vindos)
    print(f"{nome} ({acelerador}, {time.monotonic() - inicio:.0f} s): {len(certas)} of {len(teclas)} keys right,"
          f" {len(mesmos)} send another key's bytes, {len(nada)} send nothing")
    if mesmos:
        print("  same bytes as another key: " + ", ".join(mesmos))
    if nada:
        print("  nothing: " + " ".join(nada))
    for e in erradas:
        print("  WRONG " + e)
    problemas = len(erradas)
    for deve in ("Bisextos: 1", "Nao bisextos: 1", "SAIU 0", "MODO_IGUAL"):
        if deve not in saida:
            print(f"  the dialogue: no '{deve}' in what it wrote:\n{saida}")
            problemas += 1
    if problemas == 0:
        print("  the dialogue ran, and the console's mode is as it was")
    sys.exit(1 if problemas else 0)


main()
