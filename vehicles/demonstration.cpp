#include "vehicles/demonstration.h"

#include "platform/crt.h"
#include "vehicles/fahrzeug.h"

namespace vehicles {

namespace {

// The six vehicles, held for the whole run and never released.
Fahrzeug* fleet[6];

// Lets `fahrzeug` describe itself through its virtual slot; an empty line follows unless it
// ends the page.
void Show(Fahrzeug& fahrzeug, bool emptyLineAfter) {
  fahrzeug.Beschreibe();
  if (emptyLineAfter) crt::WriteLn();
}

}  // namespace

int ProgramMain() {
  crt::ClrScr();

  // All six exist before anything is written. The data of the two Nutzfahrzeug objects carry
  // one further figure (0 for the bus, 60 for the truck) that nothing stores or reads, so the
  // class takes no argument for it.
  using K = KraftstoffArt;
  fleet[0] = Create([] { return new Fahrzeug("Fahrrad", K::Limonade, 2, 1, 12); });
  fleet[1] = Create([] { return new Kraftrad("Moped", K::Gemisch, 2, 2, 4, 3, 120); });
  fleet[2] = Create([] { return new Auto("Golf", K::Benzin, 4, 5, 8, 70, true, true); });
  fleet[3] = Create([] { return new Auto("Ente", K::Benzin, 4, 4, 6, 30, false, false); });
  fleet[4] = Create(
      [] { return new Nutzfahrzeug("Bus", K::Diesel, 6, 60, 30, 200, false, false, 12, 2); });
  fleet[5] = Create(
      [] { return new Nutzfahrzeug("Truck", K::Diesel, 18, 3, 50, 400, false, true, 32, 5); });

  Show(*fleet[0], true);
  Show(*fleet[1], true);
  Show(*fleet[2], true);
  crt::Write("Weiter mit beliebiger Taste");
  crt::ReadKey();  // any key; an extended key's second code is never asked for

  // The prompt's line goes away, and the second page starts where it stood.
  crt::DelLine();
  crt::GotoXY(1, crt::WhereY());

  Show(*fleet[3], true);
  Show(*fleet[4], true);
  Show(*fleet[5], false);
  return 0;
}

}  // namespace vehicles
