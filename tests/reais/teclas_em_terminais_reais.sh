#!/usr/bin/env bash
# teclas in real terminal emulators under Xvfb, typed into with real key
# events (XTEST, as a keyboard does; xterm ignores events sent to a window).
# For each terminal it types a table of keys and compares what teclas shows
# with the codes each key must give. A key the terminal sends as another
# key's bytes under every mode it has is listed for that terminal as one it
# cannot tell apart; any other difference fails. It also checks that the
# program's requests leave the cursor where it was and the screen as it
# was: a picture of the window taken before teclas starts and one taken
# after it ends must be the same, pixel for pixel.
#
#   teclas_em_terminais_reais.sh TECLAS [terminal...]   (xterm st kitty mlterm zutty)
#
# With BISSEXTOS_FOTOS=DIR, the pictures of a terminal whose screen changed
# are kept in DIR; with BISSEXTOS_GUARDA=1 the whole work folder is kept.
set -uo pipefail
teclas=$(readlink -f "$1")
shift
terminais=("$@")
[ ${#terminais[@]} -gt 0 ] || terminais=(xterm st kitty mlterm zutty)
pasta=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; [ -n "${BISSEXTOS_GUARDA:-}" ] || rm -rf "$pasta"' EXIT

# keysym (xdotool's name) and the codes it must give, one key a line; "-"
# gives nothing (a lone modifier). Each key is followed by z, whose 122
# marks where the next key's codes begin.
tabela=$(cat <<'FIM'
Up 0 72
Down 0 80
Left 0 75
Right 0 77
shift+Up 0 72
ctrl+Up 0 141
ctrl+Down 0 145
ctrl+Left 0 115
ctrl+Right 0 116
alt+Up 0 152
alt+Down 0 160
alt+Left 0 155
alt+Right 0 157
Home 0 71
End 0 79
Prior 0 73
Next 0 81
Insert 0 82
Delete 0 83
ctrl+Home 0 119
ctrl+End 0 117
ctrl+Prior 0 132
ctrl+Next 0 118
ctrl+Delete 0 147
shift+Home 0 71
shift+End 0 79
shift+Delete 0 83
alt+Home 0 151
alt+End 0 159
alt+Delete 0 163
F1 0 59
F2 0 60
F4 0 62
F5 0 63
F10 0 68
F12 0 134
shift+F1 0 84
shift+F5 0 88
ctrl+F1 0 94
ctrl+F5 0 98
alt+F2 0 105
alt+F5 0 108
Escape 27
Tab 9
shift+Tab 0 15
Return 13
BackSpace 8
ctrl+Return 10
ctrl+BackSpace 127
ctrl+Tab 0 148
ctrl+space 32
ctrl+a 1
ctrl+h 8
alt+a 0 30
alt+b 0 48
alt+q 0 16
alt+z 0 44
alt+m 0 50
alt+1 0 120
alt+0 0 129
alt+minus 0 130
alt+equal 0 131
alt+bracketleft 0 26
alt+semicolon 0 39
alt+comma 0 51
alt+period 0 52
alt+slash 0 53
alt+BackSpace 0 14
alt+Return 0 28
alt+Tab 0 165
alt+Escape 0 1
KP_1 49
KP_5 53
KP_0 48
KP_Enter 13
KP_Add 43
numlock-off -
KP_End 0 79
KP_Up 0 72
KP_Begin 0 76
ccedilla 231
shift -
ctrl -
alt -
FIM
)

# What a terminal cannot tell apart, under every mode it has: key, and why.
declare -A ambiguas
ambiguas[xterm]="
alt+Return:kept by xterm (full screen)
"
ambiguas[st]="
ctrl+Home:st sends Home's bytes with any modifier
alt+Home:st sends Home's bytes with any modifier
alt+End:st sends End's bytes with any modifier but Shift and Ctrl
alt+Delete:st sends Delete's bytes with any modifier but Shift and Ctrl
ctrl+Return:st sends CR, as Enter
ctrl+BackSpace:st sends BS, as Ctrl+H
ctrl+Tab:st sends TAB, as Tab
ctrl+space:st sends NUL, as Ctrl+2
"
ambiguas[kitty]="
ctrl+Tab:kept by kitty (next tab)
"
ambiguas[mlterm]=""
ambiguas[zutty]="
KP_End:zutty sends the keypad's digits whatever Num Lock says
KP_Up:zutty sends the keypad's digits whatever Num Lock says
KP_Begin:zutty sends the keypad's digits whatever Num Lock says
"

# Each terminal's window gets the class (zutty: the instance name)
# BissextosReal.
inicia_terminal() {  # terminal, command file
    local comando=$2
    case $1 in
    xterm) xterm -class BissextosReal -geometry 80x24 -e bash "$comando" & ;;
    st) st -c BissextosReal -g 80x24 -e bash "$comando" & ;;
    kitty) LIBGL_ALWAYS_SOFTWARE=1 kitty --class BissextosReal -o allow_remote_control=no \
               -o confirm_os_window_close=0 bash "$comando" >/dev/null 2>&1 & ;;
    mlterm)
        # mlterm keeps Shift+F1 to F7, Ctrl+F1 to F4 and Shift with the
        # arrows and pages for itself (split screens, new windows, scroll
        # back); a key file of its own hands them all to the program.
        mkdir -p "$pasta/casa/.mlterm"
        printf 'UNUSED=%s\n' OPEN_SCREEN OPEN_PTY NEXT_PTY PREV_PTY HSPLIT_SCREEN VSPLIT_SCREEN \
            NEXT_SCREEN PREV_SCREEN CLOSE_SCREEN HEXPAND_SCREEN VEXPAND_SCREEN PAGE_UP PAGE_DOWN \
            SCROLL_UP SCROLL_DOWN INSERT_SELECTION > "$pasta/casa/.mlterm/key"
        HOME=$pasta/casa mlterm -N BissextosReal -g 80x24 -e bash "$comando" >/dev/null 2>&1 & ;;
    zutty) LIBGL_ALWAYS_SOFTWARE=1 zutty -name BissextosReal -geometry 80x24 -quiet \
               -e bash "$comando" >/dev/null 2>&1 & ;;
    esac
    pid_terminal=$!
}

# An X server on a display no other server holds: Xvfb picks a free one
# and writes its number once it takes connections. Sets DISPLAY and
# pid_xvfb; fails if it does not come up.
inicia_xvfb() {  # file for the display's number
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$1" >/dev/null 2>&1 &
    pid_xvfb=$!
    for _ in $(seq 100); do [ -s "$1" ] && break; sleep 0.1; done
    [ -s "$1" ] || return 1
    export DISPLAY=:$(head -n 1 "$1")
    xdpyinfo >/dev/null 2>&1
}

janela_de() {  # terminal
    local campo=--class
    [ "$1" = zutty ] && campo=--classname
    timeout 30 xdotool search --sync --onlyvisible "$campo" BissextosReal | head -1
}

# Waits up to 15 s for a file that the terminal's script makes.
espera_arquivo() {
    for _ in $(seq 150); do [ -e "$1" ] && return 0; sleep 0.1; done
    return 1
}

# A picture of the window once the terminal has drawn what it was sent;
# then the file that lets the terminal's script go on. A window found while
# the terminal was still setting up may be gone by then (kitty makes one
# and replaces it): where xwd gives nothing, the window is looked up again.
fotografa() {  # terminal, picture, file to make
    sleep 0.5
    for _ in $(seq 5); do
        xwd -id "$janela" -silent > "$2" 2>/dev/null
        [ -s "$2" ] && break
        sleep 0.2
        janela=$(janela_de "$1")
    done
    : > "$3"
}

falhas=0
for terminal in "${terminais[@]}"; do
    if ! inicia_xvfb "$pasta/$terminal.exibicao"; then
        echo "$terminal: Xvfb did not start"; falhas=$((falhas + 1)); kill "$pid_xvfb" 2>/dev/null; continue
    fi
    saida=$pasta/$terminal.codigos
    posicoes=$pasta/$terminal.cursor
    marca=$pasta/$terminal.marca
    # Inside the terminal: the cursor position before and after teclas,
    # which writes its codes to a file, not to the screen; around it, the
    # pictures taken from outside. The cursor is hidden, so that its
    # blinking cannot tell two pictures apart.
    cat > "$pasta/$terminal.sh" <<EOF
export LC_ALL=C.UTF-8
cursor() { stty raw -echo; printf '\033[6n' > /dev/tty; IFS= read -r -d R p < /dev/tty; stty sane; printf '%s\n' "\${p#*[}" >> "$posicoes"; }
foto() { : > "$marca.\$1"; for _ in \$(seq 150); do [ -e "$marca.\$1.feita" ] && return; sleep 0.1; done; }
printf '\033[?25l'
printf 'linha de antes\r\n   x'
cursor
foto antes
"$teclas" -c > "$saida" 2> "$pasta/$terminal.erros"
cursor
foto depois
sleep 2
EOF
    inicia_terminal "$terminal" "$pasta/$terminal.sh"
    janela=$(janela_de "$terminal")
    if [ -z "$janela" ]; then
        echo "$terminal: its window did not appear"; falhas=$((falhas + 1))
        kill "$pid_terminal" "$pid_xvfb" 2>/dev/null; wait 2>/dev/null; continue
    fi
    # Focus, asked again until the window has it (a window still being
    # mapped refuses it), so that both pictures show a focused window.
    for _ in $(seq 50); do
        xdotool windowfocus --sync "$janela" 2>/dev/null
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$janela" ] && break
        sleep 0.1
    done
    espera_arquivo "$marca.antes" && fotografa "$terminal" "$pasta/$terminal.antes.xwd" "$marca.antes.feita"
    sleep 1.5  # teclas, its requests and the terminal's answers
    while read -r tecla resto; do
        [ -z "$tecla" ] && continue
        if [ "$tecla" = numlock-off ]; then
            # the keypad's other keys: Num Lock off, whatever xdotool left it as
            xset q | grep -q 'Num Lock: *on' && xdotool key Num_Lock
            continue
        fi
        # apart by more than the Escape wait, or Escape and z are Alt+z
        xdotool key --clearmodifiers "$tecla"
        sleep 0.06
        # Alt+[ is ESC [, the start of a sequence, until its 500 ms are up
        [ "$tecla" = alt+bracketleft ] && sleep 0.6
        xdotool key z
        sleep 0.03
    done <<< "$tabela"
    xdotool key ctrl+c
    espera_arquivo "$marca.depois" && fotografa "$terminal" "$pasta/$terminal.depois.xwd" "$marca.depois.feita"

    # The codes shown, cut at each marker into what each key gave (a 0 and
    # its second code stay together).
    mapfile -t numeros < <(grep -v '^$' "$saida" 2>/dev/null)
    por_tecla=()
    atual=""
    for ((k = 0; k < ${#numeros[@]}; k++)); do
        n=${numeros[k]}
        if [ "$n" = 0 ] && [ $((k + 1)) -lt ${#numeros[@]} ]; then
            k=$((k + 1)); n="0 ${numeros[k]}"
        elif [ "$n" = 122 ]; then
            por_tecla+=("$atual"); atual=""; continue
        fi
        atual=${atual:+$atual }$n
    done
    certas=0 total=0 k=0
    erradas=""
    while read -r tecla resto; do
        [ -z "$tecla" ] || [ "$tecla" = numlock-off ] && continue
        total=$((total + 1))
        [ "$resto" = "-" ] && resto=""
        visto=${por_tecla[k]-"(nothing at all)"}
        k=$((k + 1))
        if [ "$visto" = "$resto" ]; then certas=$((certas + 1)); continue; fi
        erradas+="$tecla: gave '$visto', must give '$resto'"$'\n'
    done <<< "$tabela"
    echo "== $terminal: $certas of $total keys right"
    inesperadas=0
    while IFS= read -r linha; do
        [ -z "$linha" ] && continue
        tecla=${linha%%:*}
        if [[ "${ambiguas[$terminal]-}" == *$'\n'"$tecla:"* ]]; then
            motivo=${ambiguas[$terminal]#*$'\n'"$tecla:"}
            echo "   cannot tell apart: $linha (${motivo%%$'\n'*})"
        else
            echo "   WRONG: $linha"
            inesperadas=$((inesperadas + 1))
        fi
    done <<< "$erradas"
    [ "$inesperadas" -eq 0 ] || falhas=$((falhas + 1))
    if [ "$(sed -n 1p "$posicoes" 2>/dev/null)" != "$(sed -n 2p "$posicoes" 2>/dev/null)" ] ||
       [ ! -s "$posicoes" ]; then
        echo "   WRONG: the cursor moved: $(tr '\n' ' ' < "$posicoes" 2>/dev/null)"
        falhas=$((falhas + 1))
    else
        echo "   cursor where it was: $(sed -n 1p "$posicoes")"
    fi
    if [ ! -s "$pasta/$terminal.antes.xwd" ] || [ ! -s "$pasta/$terminal.depois.xwd" ]; then
        echo "   WRONG: no picture of the window could be taken"
        falhas=$((falhas + 1))
    elif ! cmp -s "$pasta/$terminal.antes.xwd" "$pasta/$terminal.depois.xwd"; then
        echo "   WRONG: the screen changed (the pictures before and after differ)"
        if [ -n "${BISSEXTOS_FOTOS:-}" ]; then
            mkdir -p "$BISSEXTOS_FOTOS"
            cp "$pasta/$terminal".*.xwd "$BISSEXTOS_FOTOS"/ 2>/dev/null
        fi
        falhas=$((falhas + 1))
    else
        echo "   screen as it was"
    fi
    [ -s "$pasta/$terminal.erros" ] && cat "$pasta/$terminal.erros"
    kill "$pid_terminal" 2>/dev/null
    kill "$pid_xvfb" 2>/dev/null
    wait 2>/dev/null
done
exit $((falhas > 0))
