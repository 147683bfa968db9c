// A burst of key events far beyond one per pass: each pass of the play loop
// takes exactly the next one, in order, and none is lost; the movers stay
// inside the frame throughout.
#include <cstdlib>
#include <vector>

#include "spel/ventje.h"
#include "support/console_fixture.h"
#include "support/invoer.h"

namespace {

using Belasting = ConsoleTest;

TEST_F(Belasting, TenThousandQueuedKeyEventsComeOutOnePerPassInOrder) {
  Veld speelveld(10, 12, 60, 30);
  speelveld.teken_kader();
  std::srand(7);
  for (int i = 0; i < 30; ++i) speelveld.plaats_blok();
  for (int i = 0; i < 15; ++i) speelveld.plaats_bonus();
  Ventje ventje1(speelveld, GEEL, Punt(1, 1));
  Ventje ventje2(speelveld, LICHTROOD, Punt(10, 10), 69, 70, 67, 83, 51);

  const int sleutels[] = {TOETS_OP, TOETS_RECHTS, TOETS_NEER, TOETS_LINKS, TOETS_SPATIE, 69,
                          70,       67,           83,         51,          TOETS_SHIFT,  'Q'};
  std::vector<INPUT_RECORD> records;
  std::vector<int> verwacht;
  for (int i = 0; i < 10000; ++i) {
    const int code = sleutels[std::rand() % 12];
    const bool neer = i % 2 == 0;
    records.push_back(toets(static_cast<WORD>(code), neer));
    verwacht.push_back(neer ? code : -code);
  }
  zet_in_wachtrij(records);

  int code = get_toetscode();
  for (int pass = 0; pass < 10000; ++pass) {
    ASSERT_EQ(code, verwacht[static_cast<std::size_t>(pass)]) << "pass " << pass;
    ventje1.verander_richting(code);
    ventje2.verander_richting(code);
    ventje1.stap();
    ventje2.stap();
    code = get_toetscode();
  }
  EXPECT_EQ(code, 0) << "nothing left";

  for (int x = 10; x <= 60; ++x) {
    ASSERT_EQ(get_karakter(x, 12), BLOK3);
    ASSERT_EQ(get_karakter(x, 30), BLOK3);
  }
  for (int y = 12; y <= 30; ++y) {
    ASSERT_EQ(get_karakter(10, y), BLOK3);
    ASSERT_EQ(get_karakter(60, y), BLOK3);
  }
}

}  // namespace
