// Every toolkit and game-object test starts from a console cleared to white
// on black with the cursor at home. On the emulated console it is also a
// fresh, headless buffer of a known size; on Windows it is the console the
// test runs in.
#pragma once

#include <gtest/gtest.h>

#include "console/console.h"
#include "console_api.h"

#ifndef _WIN32
#include "emu/testing/test_hooks.h"
#define VERSIE4_EMULATED 1
#endif

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef VERSIE4_EMULATED
    emu::test::reset_console(80, 40);
#endif
    set_kleur(WIT, ZWART);
    wis();
  }
};
