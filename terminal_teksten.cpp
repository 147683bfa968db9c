// The game's words that the terminal frontend shows for it, and the status
// it ends with when its last screen was not written.
#include "terminal/startup_texts.h"

namespace emu::terminal {

const StartupTexts kStartupTexts = {
    "Venster te klein: vergroot tot " VERSIE4_MIN_KOLOMMEN " x " VERSIE4_MIN_RIJEN,
    "versie4_oef4: het laatste scherm is niet geschreven: ",
    1,
};

}  // namespace emu::terminal
