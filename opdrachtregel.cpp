/*
 * Turns the command-line arguments into an answer and writes it. beantwoord decides without
 * writing anything, filling an Antwoord with a status and the text for each stream; opdrachtregel
 * then sends those texts through schrijf and picks the status to end with. A failure on standard
 * output replaces the status beantwoord chose, while a failure on standard error changes nothing.
 */
#include "opdrachtregel.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foutregel.h"

namespace {

constexpr int kGebruiksfout = 2;

// Plain ASCII: the same bytes read right in a UTF-8 terminal and in a
// Windows console of any code page.
constexpr const char* kHulp =
    "Gebruik: versie4_oef4 [-h | --help | --version]\n"
    "\n"
    "Een spel voor twee spelers aan een toetsenbord: twee ventjes lopen door een\n"
    "omkaderd veld vol blokken en sprokkelen de bonussen (~). Zonder argumenten\n"
    "begint het spel.\n"
    "\n"
    "Toetsen:\n"
    "  pijltjestoetsen  sturen het gele ventje; de spatiebalk zet het stil\n"
    "  E F C S          sturen het rode ventje naar boven, rechts, onder, links;\n"
    "                   3 zet het stil\n"
    "  Escape           stopt het spel en toont beide scores\n"
    "\n"
    "Het venster moet minstens " VERSIE4_MIN_KOLOMMEN " kolommen breed en " VERSIE4_MIN_RIJEN
    " rijen hoog zijn.\n"
    "\n"
    "Opties:\n"
    "  -h, --help       toont deze tekst\n"
    "  --version        toont de versie\n"
    "\n"
    "Afsluitstatus:\n"
    "  0                het spel is met Escape gestopt, of de tekst is getoond\n"
    "  1                de uitvoer kon niet geschreven worden\n"
    "  2                een onbekend argument\n"
    "  128 + n          gestopt door signaal n (Linux, macOS); 129 ook wanneer er\n"
    "                   geen toets meer kan komen\n"
    "\n"
    "Meer in de handleiding: man versie4_oef4\n";

// An argument as a terminal can show it: bytes that are no printable ASCII
// (an escape among them) as octal escapes, never as themselves.
std::string leesbaar(const std::string& argument) {
  std::string tekst;
  for (const char c : argument) {
    // As unsigned, a byte above 0x7f stays positive and prints as three octal digits: 0xc3 becomes
    // \303.
    const unsigned char byte = static_cast<unsigned char>(c);
    // The backslash is escaped too, as \134, so that a typed \033 cannot be mistaken for a real
    // escape byte.
    if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
      tekst += c;
    } else {
      // Room for the backslash, three digits and the closing zero.
      char octaal[5];
      std::snprintf(octaal, sizeof octaal, "\\%03o", byte);
      tekst += octaal;
    }
  }
  return tekst;
}

bool schrijf(std::FILE* stroom, const std::string& tekst) {
  if (tekst.empty()) return true;
  const bool geschreven = std::fwrite(tekst.data(), 1, tekst.size(), stroom) == tekst.size();
  // The flush stands first so that it runs even after a short write; text that fitted in the
  // stream's buffer may show its failure only here.
  return std::fflush(stroom) == 0 && geschreven;
}

}  // namespace

Antwoord beantwoord(const std::vector<std::string>& argumenten) {
  const std::string* gekozen = nullptr;
  for (const std::string& argument : argumenten) {
    if (argument != "-h" && argument != "--help" && argument != "--version") {
      Antwoord fout;
      fout.status = kGebruiksfout;
      fout.fout = VERSIE4_FOUTREGEL "onbekend argument '" + leesbaar(argument) +
                  "'; zie versie4_oef4 --help\n";
      return fout;
    }
    // The loop runs on after a known option, so --version followed by an unknown argument still
    // gives the error.
    if (!gekozen) gekozen = &argument;
  }
  Antwoord antwoord;
  if (gekozen && *gekozen == "--version")
    antwoord.uitvoer = std::string("versie4_oef4 ") + VERSIE4_VERSIE + "\n";
  else if (gekozen)
    antwoord.uitvoer = kHulp;
  return antwoord;
}

int opdrachtregel(int argc, char* argv[]) {
  const Antwoord antwoord = beantwoord(std::vector<std::string>(argv + 1, argv + argc));
  // Cleared so that a nonzero value afterwards comes from the write; at 0 the message falls back
  // on a general word.
  errno = 0;
  if (!schrijf(stdout, antwoord.uitvoer)) {
    // Kept at once, since building the message and writing it may change errno.
    const int fout = errno;
    schrijf(stderr, std::string(VERSIE4_FOUTREGEL "de uitvoer is niet geschreven: ") +
                        (fout ? std::strerror(fout) : "schrijffout") + "\n");
    return kSchrijffoutStatus;
  }
  schrijf(stderr, antwoord.fout);
  return antwoord.status;
}
