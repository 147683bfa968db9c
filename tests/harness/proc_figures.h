// Figures of a running process from its files in /proc (Linux): memory,
// writes, context switches.
#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace e2e {

// The number after `key` on its line of /proc/<pid>/<file> ("status",
// "io"); -1 once the process, or the line, is gone.
inline long long proc_value(pid_t pid, const char* file, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, key.size(), key) == 0) return std::atoll(line.c_str() + key.size());
  }
  return -1;
}

}  // namespace e2e
