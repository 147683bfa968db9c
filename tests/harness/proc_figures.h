// Figures of a running process from its files in /proc (Linux): memory,
// writes, context switches.
#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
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

// The process's state letter (R running, S asleep, T stopped, ...) from
// /proc/<pid>/stat; 0 once it is gone.
inline char process_state(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const std::size_t name_end = line.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= line.size() ? 0 : line[name_end + 2];
}

// Clock ticks (sysconf(_SC_CLK_TCK) a second) the process has spent on a
// processor, in user and system mode together; -1 once it is gone.
inline long long processor_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return -1;
  // The fields after the command's name, from the third (the state) on:
  // utime and stime are the 14th and 15th.
  std::istringstream fields(stat.substr(name_end + 1));
  std::string field;
  long long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::atoll(field.c_str());
  return fields ? ticks : -1;
}

}  // namespace e2e
