// What a VT-style terminal shows of a run of bytes: its parser as ECMA-48
// and DEC's terminals have it (escape sequences, control sequences and
// control strings are consumed, not shown; CAN and SUB end any of them;
// ESC starts a new one from anywhere; C0 controls inside a control
// sequence still act). What comes out is the text shown, with the line
// ends (CR, LF) the terminal carried out, in order: enough to see whether
// a program's own bytes reached the screen.
#pragma once

#include <string>

inline std::string texto_mostrado(const std::string& bytes)
{
    enum { chao, escape, escape_intermediario, csi, cadeia, cadeia_esc } estado = chao;
    std::string tela;
    for (unsigned char b : bytes) {
        if (estado == cadeia_esc) {
            if (b == '\\') {  // ESC \ ends a control string
                estado = chao;
                continue;
            }
            estado = escape;  // any other: the string ended, an escape began
        }
        if (b == 0x18 || b == 0x1a) {  // CAN, SUB: whatever was in progress ends
            estado = chao;
            continue;
        }
        if (b == 0x1b) {
            estado = estado == cadeia ? cadeia_esc : escape;
            continue;
        }
        const bool c0 = b < 0x20 || b == 0x7f;
        const bool fim_de_linha = b == '\r' || b == '\n';
        switch (estado) {
        case chao:
            if (fim_de_linha || !c0) tela += char(b);
            break;
        case escape:
            if (c0) {
                if (fim_de_linha) tela += char(b);  // carried out inside the escape
            } else if (b >= 0x20 && b <= 0x2f) {
                estado = escape_intermediario;
            } else if (b == '[') {
                estado = csi;
            } else if (b == 'P' || b == ']' || b == 'X' || b == '^' || b == '_') {
                estado = cadeia;
            } else {
                estado = chao;  // the escape's final byte
            }
            break;
        case escape_intermediario:
            if (c0) {
                if (fim_de_linha) tela += char(b);
            } else if (b >= 0x30) {
                estado = chao;
            }
            break;
        case csi:
            if (c0) {
                if (fim_de_linha) tela += char(b);  // carried out inside the sequence
            } else if (b >= 0x40 && b <= 0x7e) {
                estado = chao;  // its final byte
            }
            break;
        case cadeia:
            if (b == 0x07) estado = chao;  // BEL ends a string too (xterm)
            break;
        case cadeia_esc:
            break;
        }
    }
    return tela;
}
