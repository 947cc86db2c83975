// Preloaded into the program under test: poll() behaves as on macOS, where
// it is built on kqueue and does not take terminal devices. A terminal
// descriptor comes back at once with POLLNVAL; any other goes to the real
// poll. A key reader that waits with poll then never waits at all.
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

extern "C" int poll(pollfd* fds, nfds_t n, int espera)
{
    int terminais = 0;
    for (nfds_t i = 0; i < n; ++i) {
        fds[i].revents = 0;
        if (fds[i].fd >= 0 && isatty(fds[i].fd)) {
            fds[i].revents = POLLNVAL;
            ++terminais;
        }
    }
    if (terminais > 0) return terminais;
    using tipo_poll = int (*)(pollfd*, nfds_t, int);
    tipo_poll real = reinterpret_cast<tipo_poll>(dlsym(RTLD_NEXT, "poll"));
    return real(fds, n, espera);
}
