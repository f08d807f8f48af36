#pragma once
// Test support: runs a CGI program the way a web server does: exactly the
// environment given, the request body on standard input, the answer read from
// standard output. Standard error is left to the test's own.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace cgi_test {

struct CgiAnswer {
  // The program's exit code; 128 plus the signal number when a signal ended it;
  // -1 when it could not be started.
  int exitCode = -1;
  std::string text;
};

// environment holds "NAME=value" entries; nothing of the test's own environment
// is passed on.
inline CgiAnswer RunCgiProgram(const std::string& program, const std::vector<std::string>& environment,
                               const std::string& body) {
  // A program that stops reading early must not kill the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  CgiAnswer answer;
  int input[2];
  int output[2];
  if (pipe2(input, O_CLOEXEC) != 0) return answer;
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return answer;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  // Ignored signals survive exec; the program gets the default a server gives it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(input[0]);
  close(output[1]);

  // Writing and reading side by side: neither a large body nor a large page can
  // fill a pipe while the other side waits.
  std::size_t written = 0;
  bool feeding = spawned == 0 && !body.empty();
  if (feeding) {
    fcntl(input[1], F_SETFL, O_NONBLOCK);
  } else {
    close(input[1]);
  }
  bool reading = true;
  while (reading) {
    pollfd ends[2] = {{output[0], POLLIN, 0}, {feeding ? input[1] : -1, POLLOUT, 0}};
    if (poll(ends, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (feeding && (ends[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      ssize_t sent = write(input[1], body.data() + written, body.size() - written);
      if (sent > 0) written += static_cast<std::size_t>(sent);
      if ((sent < 0 && errno != EAGAIN && errno != EINTR) || written == body.size()) {
        close(input[1]);
        feeding = false;
      }
    }
    if ((ends[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
      char buffer[4096];
      ssize_t got = read(output[0], buffer, sizeof buffer);
      if (got > 0) {
        answer.text.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        reading = false;
      }
    }
  }
  if (feeding) close(input[1]);
  close(output[0]);

  int status = 0;
  if (spawned == 0 && waitpid(pid, &status, 0) == pid) {
    if (WIFEXITED(status)) answer.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) answer.exitCode = 128 + WTERMSIG(status);
  }
  return answer;
}

}  // namespace cgi_test
