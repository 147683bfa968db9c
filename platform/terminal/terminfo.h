// What the terminal's terminfo entry says of it, where that decides how the
// picture is drawn: whether an erase fills with the current background
// colour (the boolean capability bce, "background colour erase"). GNU
// screen does not, unless told to (defbce): its entries lack bce, and its
// erased cells show the outer terminal's default background.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace emu::terminal::terminfo {

// Whether a compiled terminfo entry (the legacy or the extended-number
// format, as tic writes them; the whole file or at least its header, names
// and booleans) has bce. False for anything that is not such an entry.
bool has_back_colour_erase(std::string_view entry);

// Where the entry of a terminal type may be, in the order the terminfo
// library looks: $TERMINFO, ~/.terminfo, $TERMINFO_DIRS (an empty part
// standing for the system's folders), then the system's folders; each
// folder holding the entry under its name's first letter, or that letter
// in hexadecimal (macOS). Nothing for a type that names no entry (empty,
// or with a '/' in it, or beginning with '.').
std::vector<std::string> entry_paths(const char* type);

// Whether a terminal of this type erases in the current background colour,
// as the first entry found says; false where no entry is found, so that
// the picture is drawn without relying on it.
bool erases_in_colour(const char* type);

}  // namespace emu::terminal::terminfo
