// Every glyph constant of the toolkit, in the order it declares them: for
// tests that go through all of them.
#pragma once

#include "console/constanten.h"

constexpr char kAllGlyphs[] = {SCHILDPAD,
                               SCHILD,
                               COPYRIGHT,
                               TILDE,
                               PIJLKNOP_RECHTS,
                               PIJLKNOP_LINKS,
                               PIJLKNOP_BOVEN,
                               PIJLKNOP_ONDER,
                               PIJLTJE_RECHTS,
                               PIJLTJE_LINKS,
                               PIJLTJE_BOVEN,
                               PIJLTJE_ONDER,
                               PIJLTJE_LINKS_RECHTS,
                               PIJLTJE_BOVEN_ONDER,
                               BLOK1,
                               BLOK2,
                               BLOK3,
                               BLOK4};
constexpr int kGlyphCount = static_cast<int>(sizeof kAllGlyphs);
