// What std::cout writes to on the emulated console: each byte lands in the
// screen buffer the moment it is written, following the console's processed
// output rules (BEL, BS, TAB, LF, CR; wrap at the right edge, scroll at the
// bottom). There is no put area, so nothing is ever held back.
#pragma once

#include <streambuf>

#include "screen_buffer.h"

namespace emu {

// Writes one byte at the cursor as the console's processed output does.
void write_processed(ScreenBuffer& buffer, unsigned char byte);

class OutputStreambuf : public std::streambuf {
 public:
  explicit OutputStreambuf(ScreenBuffer& buffer) : buffer_(buffer) {}

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  ScreenBuffer& buffer_;
};

}  // namespace emu
