// Starts a benchmark's game binary with `args`, its standard input and output on pipes and its
// errors dropped: the bench writes the automation script to `toGame` and reads the answers from
// `fromGame` while the game runs. Returns the child's pid, -1 when no pipe could be made.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace benchsupport {

inline pid_t SpawnGame(const std::string& binary, const std::vector<std::string>& args, int& toGame,
                       int& fromGame) {
  int in[2], out[2];
  if (pipe(in) != 0) return -1;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return -1;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    close(in[1]);
    close(out[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  toGame = in[1];
  fromGame = out[0];
  return pid;
}

}  // namespace benchsupport
