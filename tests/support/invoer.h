// Input records for tests, and a way to queue them on whichever console the
// test runs on.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "console_api.h"

inline INPUT_RECORD toets(WORD code, bool neer, WORD herhaling = 1, DWORD toestand = 0) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = neer ? TRUE : FALSE;
  r.Event.KeyEvent.wRepeatCount = herhaling;
  r.Event.KeyEvent.wVirtualKeyCode = code;
  r.Event.KeyEvent.dwControlKeyState = toestand;
  return r;
}

inline void zet_in_wachtrij(const std::vector<INPUT_RECORD>& records) {
  if (records.empty()) return;
  DWORD geschreven = 0;
  ASSERT_TRUE(WriteConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), records.data(),
                                 static_cast<DWORD>(records.size()), &geschreven));
  ASSERT_EQ(geschreven, records.size());
}
