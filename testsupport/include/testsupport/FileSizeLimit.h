// A full disk for a test: while `act` runs, files of this process cannot
// grow past `bytes`, and a write beyond that fails with EFBIG instead of
// ending the process with SIGXFSZ. Works without root and without a disk of
// its own; the limit and the signal's disposition are restored afterwards.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <functional>
#include <stdexcept>

namespace orvanta::testsupport {

inline void withFileSizeLimit(rlim_t bytes, const std::function<void()>& act) {
  rlimit saved{};
  if (::getrlimit(RLIMIT_FSIZE, &saved) != 0) throw std::runtime_error("no file size limit to set");
  const auto previous = ::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) throw std::runtime_error("cannot limit file sizes");
  act();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);
}

}  // namespace orvanta::testsupport
