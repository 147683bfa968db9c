// The game's words that the terminal frontend shows for it, and the status
// it ends with when its last screen was not written.
#include "foutregel.h"
#include "terminal/startup_texts.h"
#include "terminal/terminal.h"

namespace emu::terminal {

static_assert(kLastScreenPatienceMs == 500, "the while the text of an unread last screen names");

const StartupTexts kStartupTexts = {
    "Venster te klein: vergroot tot " VERSIE4_MIN_KOLOMMEN " x " VERSIE4_MIN_RIJEN,
    VERSIE4_FOUTREGEL "het laatste scherm is niet geschreven: ",
    "niemand las de uitvoer binnen 500 ms",
    kSchrijffoutStatus,
};

}  // namespace emu::terminal
