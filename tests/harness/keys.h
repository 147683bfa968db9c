// The bytes a terminal sends for keys, as an xterm in its normal cursor-key
// mode sends them: to be typed into a program with PtySession::type.
#pragma once

namespace e2e::keys {

constexpr const char* kEscape = "\033";
constexpr const char* kUp = "\033[A";
constexpr const char* kDown = "\033[B";
constexpr const char* kRight = "\033[C";
constexpr const char* kLeft = "\033[D";
constexpr const char* kSpace = " ";
constexpr const char* kEnter = "\r";
constexpr const char* kCtrlC = "\x03";
constexpr const char* kCtrlZ = "\x1a";
constexpr const char* kCtrlA = "\x01";
constexpr const char* kCtrlBackslash = "\x1c";

}  // namespace e2e::keys
