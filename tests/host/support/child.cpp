/*
 * Runs a body in a forked child whose standard input is fed from a string and whose standard
 * output and error share one pipe, under an alarm that kills it when the time bound passes. The
 * parent writes the input, closes it, reads the output to end of file, then waits and reports how
 * the child ended.
 */
#include "support/child.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

ChildResult run_in_child(const std::function<void()>& body, const std::string& input,
                         unsigned timeout_seconds) {
  ChildResult r;
  int out[2], in[2];
  // On a pipe failure the default result is returned: not exited, status -1.
  if (pipe(out) != 0 || pipe(in) != 0) return r;
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    // SIGALRM's default action kills the child, so a hung body comes back as signal 14 with exited
    // false.
    alarm(timeout_seconds);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    // Unbuffered, so output written before the body ends the process is not lost.
    setvbuf(stdout, nullptr, _IONBF, 0);
    body();
    fflush(stdout);
    _exit(0);
  }
  close(in[0]);
  close(out[1]);
  // Small inputs fit the pipe buffer, so writing before reading cannot block.
  signal(SIGPIPE, SIG_IGN);
  size_t off = 0;
  while (off < input.size()) {
    ssize_t n = write(in[1], input.data() + off, input.size() - off);
    if (n <= 0) break;
    off += static_cast<size_t>(n);
  }
  close(in[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) r.output.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  if (WIFEXITED(st)) {
    r.exited = true;
    r.status = WEXITSTATUS(st);
  } else if (WIFSIGNALED(st)) {
    r.status = WTERMSIG(st);
  }
  return r;
}
