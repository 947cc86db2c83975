// Preloaded into the program under test: a terminal that stops taking the
// program's requests in the middle of one, for a while, as a frozen or
// stalled terminal does. The test writes a number k into the file named by
// BISSEXTOS_CONGELA; from then on the terminal takes k more bytes of
// requests (writes to a terminal above the standard descriptors that does
// not block: the requests' own), and then none for BISSEXTOS_CONGELA_MS
// milliseconds (400 if unset), after which it takes everything again. Each
// new number in the file is a new cut. While it takes none, a wait for room
// on it (select, pselect) finds none, as on a terminal whose buffer is
// full: it sleeps until the pause is over, the caller's time is up, or a
// signal comes.
#include <cerrno>
#include <sys/select.h>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

long long agora_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// Safe in a signal handler: open, read and close only.
long le_numero(const char* arquivo, bool& leu)
{
    leu = false;
    const int fd = open(arquivo, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char b[32];
    const ssize_t k = read(fd, b, sizeof b - 1);
    close(fd);
    if (k <= 0) return 0;
    long n = 0;
    for (ssize_t i = 0; i < k && b[i] >= '0' && b[i] <= '9'; ++i) n = n * 10 + (b[i] - '0');
    leu = true;
    return n;
}

struct estado {
    long long escritos = 0;   // request bytes taken so far
    long lido = -1;           // the file's number, as last read
    long long corte = -1;     // taken up to here, then none for a while
    long long ate_ms = -1;    // refusing until then
    int fd = -1;              // the descriptor refused
};
estado e;

} // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t n)
{
    using tipo_write = ssize_t (*)(int, const void*, size_t);
    static const tipo_write real = reinterpret_cast<tipo_write>(dlsym(RTLD_NEXT, "write"));
    const char* arquivo = getenv("BISSEXTOS_CONGELA");
    if (!arquivo || fd <= 2 || !isatty(fd) || !(fcntl(fd, F_GETFL) & O_NONBLOCK)) return real(fd, bytes, n);
    bool leu;
    const long k = le_numero(arquivo, leu);
    if (leu && k != e.lido) {
        e.lido = k;
        e.corte = e.escritos + k;
        e.ate_ms = -1;
    }
    const long long agora = agora_ms();
    if (e.ate_ms >= 0 && agora >= e.ate_ms) e.corte = -1;  // thawed
    if (e.corte >= 0 && e.escritos + (long long)n > e.corte) {
        if (e.escritos >= e.corte) {
            e.fd = fd;
            if (e.ate_ms < 0) {
                const char* ms = getenv("BISSEXTOS_CONGELA_MS");
                e.ate_ms = agora + (ms ? atol(ms) : 400);
            }
            errno = EAGAIN;
            return -1;
        }
        n = size_t(e.corte - e.escritos);
    }
    const ssize_t r = real(fd, bytes, n);
    if (r > 0) e.escritos += r;
    return r;
}

namespace {

// How long the pause on `w`'s descriptor still lasts, in ms; 0 when there
// is none to wait out.
long long pausa_restante(const fd_set* w)
{
    if (e.fd < 0 || !w || !FD_ISSET(e.fd, w) || e.ate_ms < 0 || e.corte < 0) return 0;
    const long long resta = e.ate_ms - agora_ms();
    return resta > 0 ? resta : 0;
}

// The wait, `limite_ms` at most (-1: none), with the refused descriptor
// left out while the pause lasts; when the pause ends first, it has room.
template <class espera>
int espera_na_pausa(fd_set* w, long long limite_ms, espera&& real)
{
    const long long pausa = pausa_restante(w);
    fd_set resto = *w;
    FD_CLR(e.fd, &resto);
    const bool pelo_chamador = limite_ms >= 0 && limite_ms <= pausa;
    const int k = real(&resto, pelo_chamador ? limite_ms : pausa);
    *w = resto;
    if (k != 0 || pelo_chamador) return k;
    FD_SET(e.fd, w);
    return 1;
}

} // namespace

extern "C" int pselect(int n, fd_set* r, fd_set* w, fd_set* x, const timespec* t, const sigset_t* m)
{
    using tipo = int (*)(int, fd_set*, fd_set*, fd_set*, const timespec*, const sigset_t*);
    static const tipo real = reinterpret_cast<tipo>(dlsym(RTLD_NEXT, "pselect"));
    if (pausa_restante(w) == 0) return real(n, r, w, x, t, m);
    const long long limite = t ? t->tv_sec * 1000LL + t->tv_nsec / 1000000 : -1;
    return espera_na_pausa(w, limite, [&](fd_set* resto, long long ms) {
        const timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000};
        return real(n, r, resto, x, &ts, m);
    });
}

extern "C" int select(int n, fd_set* r, fd_set* w, fd_set* x, timeval* t)
{
    using tipo = int (*)(int, fd_set*, fd_set*, fd_set*, timeval*);
    static const tipo real = reinterpret_cast<tipo>(dlsym(RTLD_NEXT, "select"));
    if (pausa_restante(w) == 0) return real(n, r, w, x, t);
    const long long limite = t ? t->tv_sec * 1000LL + t->tv_usec / 1000 : -1;
    return espera_na_pausa(w, limite, [&](fd_set* resto, long long ms) {
        timeval tv{time_t(ms / 1000), suseconds_t(ms % 1000) * 1000};
        return real(n, r, resto, x, &tv);
    });
}
