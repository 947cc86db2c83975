// Time on POSIX: the monotonic clock in milliseconds, and a wait's bound
// as pselect takes it. Both safe in a signal handler: clock_gettime is
// async-signal-safe, and the rest is arithmetic. Internal to the POSIX
// console.
#pragma once

#include <chrono>
#include <ctime>

namespace bissextos::interno {

inline long long agora_ms()
{
    timespec agora;
    clock_gettime(CLOCK_MONOTONIC, &agora);
    using namespace std::chrono;
    return duration_cast<milliseconds>(seconds(agora.tv_sec) + nanoseconds(agora.tv_nsec)).count();
}

inline timespec limite_de(long long ms)
{
    using namespace std::chrono;
    const milliseconds d(ms);
    const seconds s = duration_cast<seconds>(d);
    return {time_t(s.count()), long(duration_cast<nanoseconds>(d - s).count())};
}

} // namespace bissextos::interno
