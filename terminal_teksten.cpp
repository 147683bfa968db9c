// The game's words that the terminal frontend shows for it, and the status
// it ends with when its last screen was not written.
#include "foutregel.h"
#include "terminal/startup_texts.h"

namespace emu::terminal {

const StartupTexts kStartupTexts = {
    "Venster te klein: vergroot tot " VERSIE4_MIN_KOLOMMEN " x " VERSIE4_MIN_RIJEN,
    VERSIE4_FOUTREGEL "het laatste scherm is niet geschreven: ",
    kSchrijffoutStatus,
};

}  // namespace emu::terminal
