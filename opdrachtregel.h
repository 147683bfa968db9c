// The game's command line. Without arguments the game starts; with them it
// answers and ends before it touches the console, so that the terminal is
// left exactly as it was found.
#pragma once

#include <string>
#include <vector>

struct Antwoord {
  int status = 0;
  std::string uitvoer;  // for standard output
  std::string fout;     // for standard error
};

// The answer to the arguments after the program's name: the usage for -h
// and --help, the version for --version (the first of them decides), and
// for anything else one line naming the first argument that is not an
// option of the game, status 2.
Antwoord beantwoord(const std::vector<std::string>& argumenten);

// Writes the answer to the arguments in argv[1..argc-1] and returns the
// status to end with; 1 when the answer could not be written.
int opdrachtregel(int argc, char* argv[]);
