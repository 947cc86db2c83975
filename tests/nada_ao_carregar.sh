#!/bin/sh
# strace of a program that links the key reader and never calls it ($1):
# no open of the terminal, no change of a terminal mode or keymap read, no
# signal handler installed, in the whole run.
set -eu
# Under the sanitizers: LeakSanitizer cannot run under ptrace, and
# AddressSanitizer's own handlers are not the reader's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0"
registro=$(mktemp)
trap 'rm -f "$registro"' EXIT
strace -f -qq -e trace=open,openat,ioctl,rt_sigaction -o "$registro" "$1" </dev/null >/dev/null
falha=0
if grep -q '/dev/tty' "$registro"; then echo "the terminal was opened:"; falha=1; fi
if grep -Eq 'ioctl\([0-9]+, (TCSETS|TCSETSW|TCSETSF|KDGKBENT|KDGKBSENT)' "$registro"; then
    echo "a terminal mode was changed or its keymap read:"; falha=1
fi
if grep -Eq 'rt_sigaction\([A-Z0-9_+]+, \{' "$registro"; then echo "a signal handler was installed:"; falha=1; fi
if [ "$falha" = 1 ]; then
    grep -E '/dev/tty|ioctl|rt_sigaction\([A-Z0-9_+]+, \{' "$registro"
    exit 1
fi
echo "nothing of the reader ran: no terminal opened, no mode changed, no handler installed"
