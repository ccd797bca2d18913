#include "textrec/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace orvanta::textrec {
namespace {

void fileSizeLimitReached(int) {}

}  // namespace

void prepareProcess() {
  // The lowest free number is taken by open(2): descriptors are checked
  // from 0 up, so each /dev/null lands on the one found closed.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = -1;
    do {
      opened = ::open("/dev/null", O_RDWR);
    } while (opened < 0 && errno == EINTR);
    if (opened != fd) ::_exit(127);
  }

  struct sigaction action {};
  action.sa_handler = &fileSizeLimitReached;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace orvanta::textrec
