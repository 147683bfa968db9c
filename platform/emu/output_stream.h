// What std::cout writes to on the emulated console: each byte lands in the
// screen buffer the moment it is written, following the console's processed
// output rules (BEL, BS, TAB, LF, CR; wrap at the right edge, scroll at the
// bottom). There is no put area, so nothing is ever held back.
#pragma once

#include <streambuf>

#include "screen_buffer.h"

namespace emu {

class OutputStreambuf : public std::streambuf {
 public:
  // `before_write`, when given, is told of every write before its bytes land.
  explicit OutputStreambuf(ScreenBuffer& buffer, void (*before_write)(void* self) = nullptr,
                           void* self = nullptr)
      : buffer_(buffer), before_write_(before_write), self_(self) {}

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  void before_write() {
    if (before_write_) before_write_(self_);
  }

  ScreenBuffer& buffer_;
  void (*before_write_)(void*);
  void* self_;
};

}  // namespace emu
