// How the game's lines on standard error begin, and the status it ends
// with when what it had to write could not be written: the command line's
// answers and the terminal's last screen alike. A macro, so that it joins
// the literals it begins.
#pragma once

#define VERSIE4_FOUTREGEL "versie4_oef4: "

constexpr int kSchrijffoutStatus = 1;
