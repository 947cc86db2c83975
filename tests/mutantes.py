#!/usr/bin/env python3
"""Fault injection over src/: each mutant changes one operator or constant
on one line, and the whole suite runs against it. A mutant the suite does
not fail survives; one that does not compile is not counted. A failure
only on the pseudo-terminal is run again, alone, before it counts (the
suite is timed by the program's waits, and a machine under load can fail
a test once).

    tests/mutantes.py [--trabalhadores N] [--arquivos src/a.cpp ...] [--saida resultado.json]

Each worker copies the tree into a folder of its own (under
$TMPDIR/bissextos-mutantes) and builds it once; a mutant is then one file
changed, an incremental build, the unit tests, and, if they pass, the rest
of the suite. Not for CI: a pass over src/ takes about an hour on 15
cores. Files only the Windows build compiles, and the Linux console's
keymap reader (its ioctls answer only on a virtual console), are left out.
"""
import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OPCOES_CMAKE = []
FORA = {"src/console_windows.cpp", "src/marcas_windows.cpp", "src/saida_windows.cpp",
        "src/mapa_console_linux.cpp", "src/le_terminfo_ausente.cpp"}

# (pattern, replacement) pairs, each tried at its first place on a line.
OPERADORES = [
    (r"(?<![<>=!])==(?!=)", "!="),
    (r"!=", "=="),
    (r"(?<![<>-])<=", "<"),
    (r"(?<![<>-])>=", ">"),
    (r"(?<![<>\-=])<(?![<=])", "<="),
    (r"(?<![<>\-=])>(?![>=])", ">="),
    (r"&&", "||"),
    (r"\|\|", "&&"),
    (r"(?<=\s)\+(?=\s)", "-"),
    (r"(?<=\s)-(?=\s)", "+"),
    (r"\btrue\b", "false"),
    (r"\bfalse\b", "true"),
    (r"!(?=[A-Za-z_(])", ""),
    (r"(?<![\w.])([0-9]+)(?![\w.'])", None),  # an integer constant, off by one
]


def mascara(linha):
    """The line with its string and character literals blanked, so that no
    operator is seen inside them."""
    fora = list(linha)
    i = 0
    while i < len(linha):
        c = linha[i]
        if c in "\"'":
            j = i + 1
            while j < len(linha) and linha[j] != c:
                j += 2 if linha[j] == "\\" else 1
            for k in range(i + 1, min(j, len(linha))):
                fora[k] = " "
            i = j + 1
        elif linha.startswith("//", i):
            for k in range(i, len(linha)):
                fora[k] = " "
            break
        else:
            i += 1
    return "".join(fora)


def e_codigo(linha):
    """A line of code to change: not a comment, a preprocessor line, a
    compile-time check, or a row of a table (its data, which the tables'
    own tests read back row by row)."""
    s = linha.strip()
    return (s and not s.startswith(("//", "#", "static_assert", "*", "/*", "{", "\"")) and "template" not in s
            and not re.match(r"^\w+\(?\{", s))


def mutantes_de(arquivo):
    linhas = open(os.path.join(RAIZ, arquivo)).read().split("\n")
    for n, linha in enumerate(linhas):
        if not e_codigo(linha):
            continue
        visivel = mascara(linha)
        if re.search(r"\b(include|operator|static_cast|reinterpret_cast|std::vector<|std::array<)\b", visivel):
            vistos_tipos = True
        else:
            vistos_tipos = False
        for padrao, troca in OPERADORES:
            # one mutant a line for each operator: its first place there
            for m in list(re.finditer(padrao, visivel))[:1]:
                if vistos_tipos and m.group(0) in ("<", ">", "<=", ">="):
                    continue
                if troca is None:
                    # a constant: 0 and 1 swapped, any other one less (the
                    # bound of a wait, a size, a count)
                    v = int(m.group(1))
                    novo = "1" if v == 0 else "0" if v == 1 else str(v - 1)
                else:
                    novo = troca
                mudada = linha[:m.start()] + novo + linha[m.end():]
                yield {"arquivo": arquivo, "linha": n + 1, "de": m.group(0), "para": novo,
                       "original": linha, "mudada": mudada}


def roda(comando, pasta, tempo):
    """Runs `comando` in a session of its own: past `tempo`, it and every
    process it started are ended, by their group."""
    p = subprocess.Popen(comando, cwd=pasta, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        saida, _ = p.communicate(timeout=tempo)
        return p.returncode, saida.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        p.communicate()
        return -1, "timeout"


def encerra_restos(pasta):
    """A mutant's program left running (a loop that never ends, its test
    gone): ended by its process id, found by where its program lives."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{pid}/exe").startswith(pasta + "/"):
                os.kill(int(pid), signal.SIGKILL)
        except OSError:
            pass


def prepara(pasta, construcao):
    if os.path.exists(pasta):
        shutil.rmtree(pasta)
    shutil.copytree(RAIZ, pasta, ignore=shutil.ignore_patterns("build*", ".git", "Testing"))
    roda(["cmake", "-S", ".", "-B", construcao, "-DCMAKE_BUILD_TYPE=Debug"] + OPCOES_CMAKE, pasta, 600)
    codigo, saida = roda(["cmake", "--build", construcao, "-j4"], pasta, 1800)
    if codigo != 0:
        sys.exit("the tree does not build:\n" + saida[-3000:])


def julga(m, pasta, construcao, tarefas):
    caminho = os.path.join(pasta, m["arquivo"])
    original = open(caminho).read()
    linhas = original.split("\n")
    linhas[m["linha"] - 1] = m["mudada"]
    open(caminho, "w").write("\n".join(linhas))
    try:
        codigo, _ = roda(["cmake", "--build", construcao, "-j4"], pasta, 900)
        if codigo != 0:
            return "nao_compila"
        codigo, _ = roda(["ctest", "--test-dir", construcao, "-L", "unit", "-j", str(tarefas), "--timeout", "60"],
                         pasta, 600)
        if codigo != 0:
            return "morto"
        # The rest, up to the first failure; a failure on the pseudo-terminal
        # counts once it fails again, alone. If it does not, the whole rest.
        for parar in (True, False):
            comando = ["ctest", "--test-dir", construcao, "-LE", "unit", "-j", str(tarefas)]
            codigo, _ = roda(comando + (["--stop-on-failure"] if parar else []), pasta, 1200)
            if codigo == 0:
                return "sobrevive"
            codigo, _ = roda(["ctest", "--test-dir", construcao, "--rerun-failed", "-j", str(tarefas)], pasta, 1200)
            if codigo != 0:
                return "morto"
        return "sobrevive"
    finally:
        encerra_restos(pasta)
        open(caminho, "w").write(original)
        roda(["cmake", "--build", construcao, "-j4"], pasta, 900)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--trabalhadores", type=int, default=3)
    p.add_argument("--tarefas", type=int, default=5, help="ctest -j of each worker")
    p.add_argument("--arquivos", nargs="*")
    p.add_argument("--saida", default="mutantes.json")
    p.add_argument("--so-contar", action="store_true")
    p.add_argument("--sanitizadores", action="store_true",
                   help="build as CI's sanitizer leg does (AddressSanitizer and UBSan) and run with its options: "
                        "a mutant whose fault is undefined behaviour (an index past an array) then fails")
    p.add_argument("--continua", help="results of a pass that was stopped: what it judged keeps its verdict")
    p.add_argument("--depois-de", help="an earlier pass's results: only what it let survive, and every "
                                       "mutant of a line changed since, is judged again; the rest keeps its "
                                       "verdict")
    a = p.parse_args()
    if a.sanitizadores:
        OPCOES_CMAKE.append("-DBISSEXTOS_SANITIZE=ON")
        os.environ["ASAN_OPTIONS"] = "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:detect_leaks=1"
        os.environ["UBSAN_OPTIONS"] = "halt_on_error=1:print_stacktrace=1"
    arquivos = a.arquivos or sorted("src/" + f for f in os.listdir(os.path.join(RAIZ, "src"))
                                    if f.endswith((".cpp", ".h")) and "src/" + f not in FORA)
    todos = [m for f in arquivos for m in mutantes_de(f)]
    ja_julgados = []
    if a.depois_de:
        # A mutant is the same one where its line reads the same, wherever
        # the line has moved; of lines that read alike, a verdict is kept
        # only if every one of them had it.
        chave = lambda m: (m["arquivo"], m["original"].strip(), m["de"], m["para"], m["mudada"].strip())
        antes = {}
        for m in json.load(open(a.depois_de)):
            antes.setdefault(chave(m), set()).add(m["veredito"])
        novos = []
        for m in todos:
            vereditos = antes.get(chave(m), set())
            if len(vereditos) == 1 and "sobrevive" not in vereditos:
                ja_julgados.append(dict(m, veredito=next(iter(vereditos))))
            else:
                novos.append(m)
        print(f"{len(ja_julgados)} mutants keep their verdict", flush=True)
        todos = novos
    if a.continua:
        # Only a mutant still there keeps its verdict: one of a line that
        # has changed or moved since is judged again.
        chave = lambda m: (m["arquivo"], m["linha"], m["de"], m["para"], m["mudada"])
        feitos = {chave(m): m for m in json.load(open(a.continua))}
        ja_julgados += [feitos[chave(m)] for m in todos if chave(m) in feitos]
        todos = [m for m in todos if chave(m) not in feitos]
    print(f"{len(todos)} mutants in {len(arquivos)} files", flush=True)
    if a.so_contar:
        return
    base = os.path.join(tempfile.gettempdir(), "bissextos-mutantes")
    os.makedirs(base, exist_ok=True)
    resultado, trava, fila = list(ja_julgados), threading.Lock(), list(reversed(todos))
    inicio = time.time()

    def trabalha(k):
        pasta = os.path.join(base, f"t{k}")
        construcao = os.path.join(pasta, "b")
        prepara(pasta, construcao)
        while True:
            with trava:
                if not fila:
                    return
                m = fila.pop()
            m["veredito"] = julga(m, pasta, construcao, a.tarefas)
            with trava:
                resultado.append(m)
                feitos = len(resultado) - len(ja_julgados)
                if m["veredito"] == "sobrevive":
                    print(f"  survives: {m['arquivo']}:{m['linha']}: {m['de']} -> {m['para']}: "
                          f"{m['mudada'].strip()}", flush=True)
                if feitos % 25 == 0:
                    print(f"{feitos}/{len(todos)} in {int(time.time() - inicio)} s", flush=True)
                json.dump(resultado, open(a.saida, "w"), indent=1)

    fios = [threading.Thread(target=trabalha, args=(k,)) for k in range(a.trabalhadores)]
    for f in fios:
        f.start()
    for f in fios:
        f.join()
    compilam = [m for m in resultado if m["veredito"] != "nao_compila"]
    mortos = [m for m in compilam if m["veredito"] == "morto"]
    print(f"{len(mortos)} of {len(compilam)} compiling mutants killed: "
          f"{len(mortos) / max(1, len(compilam)):.3f}")
    por_arquivo = {}
    for m in compilam:
        t = por_arquivo.setdefault(m["arquivo"], [0, 0])
        t[0] += m["veredito"] == "morto"
        t[1] += 1
    for f, (k, n) in sorted(por_arquivo.items()):
        print(f"  {f}: {k} of {n}")


if __name__ == "__main__":
    main()
