// Key records as the toolkit reads them: +code for a key that went down,
// -code for one that came up; each record checked to be one key's event.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "console_api.h"

inline std::vector<int> key_codes(const std::deque<INPUT_RECORD>& records) {
  std::vector<int> out;
  for (const INPUT_RECORD& r : records) {
    EXPECT_EQ(r.EventType, KEY_EVENT);
    EXPECT_EQ(r.Event.KeyEvent.wRepeatCount, 1);
    const int vk = r.Event.KeyEvent.wVirtualKeyCode;
    out.push_back(r.Event.KeyEvent.bKeyDown ? vk : -vk);
  }
  return out;
}
