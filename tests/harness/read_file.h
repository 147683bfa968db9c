// A file read back whole, bytes as they are; empty when it cannot be read.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace e2e {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace e2e
