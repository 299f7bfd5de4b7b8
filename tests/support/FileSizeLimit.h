#pragma once

// A full disk without root privileges or a small file system: while one of
// these lives, no file of this process may grow past the given size, so a
// write past it fails as it would on a full disk (also for root). The signal
// the kernel would raise is ignored meanwhile, leaving the failed write.
#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

namespace jorv::qnt::test
{
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t maxBytes) : previousHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        if (getrlimit(RLIMIT_FSIZE, &previousLimit) != 0)
            throw std::runtime_error("no file size limit");
        rlimit limit = previousLimit;
        limit.rlim_cur = maxBytes;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            throw std::runtime_error("file size limit not set");
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previousLimit);
        std::signal(SIGXFSZ, previousHandler);
    }

    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    void (*previousHandler)(int);
    rlimit previousLimit {};
};
} // namespace jorv::qnt::test
