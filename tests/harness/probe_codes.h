// What the key probe (tests/e2e/keys_probe.cpp) wrote: the key codes the
// toolkit read, one a line, as far as the probe has got.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace e2e {

inline std::vector<int> read_codes(const std::string& path) {
  std::ifstream in(path);
  std::vector<int> codes;
  for (int code; in >> code;) codes.push_back(code);
  return codes;
}

}  // namespace e2e
