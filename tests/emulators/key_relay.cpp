// key_relay FIFO PROGRAM [ARGUMENT...]
//
// Runs PROGRAM in a pseudo-terminal of its own inside the terminal it is started in (a terminal
// emulator's window), passing every byte both ways unchanged, and passes on to PROGRAM as typed
// keys the bytes written into the named pipe FIFO: the tests type through it into an emulator's
// window they cannot type into themselves. The inner terminal has the outer one's size. Ends
// with PROGRAM's exit status.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Copies what is readable on `from` to `to`; false when `from` has ended.
bool Pass(int from, int to) {
  char bytes[4096];
  const ssize_t got = read(from, bytes, sizeof bytes);
  if (got < 0) return errno == EINTR || errno == EAGAIN;
  if (got == 0) return false;
  for (ssize_t done = 0; done < got;) {
    const ssize_t wrote = write(to, bytes + done, static_cast<size_t>(got - done));
    if (wrote < 0 && errno != EINTR && errno != EAGAIN) return false;
    if (wrote > 0) done += wrote;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: key_relay FIFO PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  // Read and write, so that the pipe never reads as ended between two writers.
  const int keys = open(argv[1], O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (keys < 0) {
    std::perror(argv[1]);
    return 2;
  }
  winsize size{};
  ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
  termios outer{};
  const bool isTerminal = tcgetattr(STDIN_FILENO, &outer) == 0;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    _exit(127);
  }
  if (isTerminal) {
    termios raw = outer;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  for (;;) {
    pollfd watched[3] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}, {keys, POLLIN, 0}};
    if (poll(watched, 3, -1) < 0 && errno != EINTR) break;
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !Pass(master, STDOUT_FILENO)) break;
    if ((watched[1].revents & POLLIN) != 0) Pass(STDIN_FILENO, master);
    if ((watched[2].revents & POLLIN) != 0) Pass(keys, master);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (isTerminal) tcsetattr(STDIN_FILENO, TCSANOW, &outer);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
