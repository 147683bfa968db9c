// The bytes a terminal sends for keys, as an xterm in its normal cursor-key
// mode sends them: to be typed into a program with PtySession::type.
#pragma once

namespace e2e::keys {

constexpr const char* kEscape = "\x1b";
constexpr const char* kUp = "\x1b[A";
constexpr const char* kDown = "\x1b[B";
constexpr const char* kRight = "\x1b[C";
constexpr const char* kLeft = "\x1b[D";
constexpr const char* kSpace = " ";
constexpr const char* kEnter = "\r";
constexpr const char* kCtrlC = "\x03";
constexpr const char* kCtrlZ = "\x1a";

}  // namespace e2e::keys
