#include "vehicles/fahrzeug.h"

#include "pc/cp437.h"
#include "platform/crt.h"

namespace vehicles {

namespace {

class GlobalFreeStore final : public FreeStore {
 public:
  void* Allocate(std::size_t size) override { return ::operator new(size); }
  void Release(void* memory) override { ::operator delete(memory); }
};

GlobalFreeStore globalStore;
FreeStore* currentStore = &globalStore;

// Reals in fixed point: rounded halves away from zero, right-aligned in `width` characters.
std::string Fixed(sys::Real value, int width, int decimals) {
  return sys::FormatFixed(value.Value(), width, decimals);
}

}  // namespace

std::string CutText(std::string_view text) {
  std::size_t end = 0;
  // Steps over whole characters as the console decodes them, so that a cut never splits one.
  for (std::size_t count = 0; count < kMaxTextLength && end < text.size(); ++count) {
    pc::DecodeUtf8(text, end);
  }
  return std::string(text.substr(0, end));
}

FreeStore& CurrentFreeStore() {
  return *currentStore;
}

void UseFreeStore(FreeStore* store) {
  currentStore = store ? store : &globalStore;
}

Fahrzeug::Fahrzeug(std::string_view name, KraftstoffArt kraftstoff, std::int16_t raeder,
                   std::int16_t personen, sys::Real verbrauch)
    : Name(CutText(name)),
      Raeder(raeder),
      Personen(personen),
      Kraftstoff(kraftstoff),
      Verbrauch(verbrauch) {}

std::string Fahrzeug::VerbrauchText() const {
  return CutText(Fixed(Verbrauch, 4, 1) + " Liter " +
                 std::string(KraftstoffName[static_cast<std::size_t>(Kraftstoff)]) + " pro 100 km");
}

void Fahrzeug::Beschreibe() const {
  crt::Write("Fahrzeug ");
  crt::Write(Name);
  crt::Write(" verbraucht ");
  crt::Write(VerbrauchText());  // through the slot: the object's class decides
  crt::WriteLn();
  crt::Write(" Es hat ");
  crt::Write(Raeder);
  crt::Write(" Räder und Platz für ");
  crt::Write(Personen);
  crt::WriteLn(" Personen.");
}

void* Fahrzeug::operator new(std::size_t size) {
  return CurrentFreeStore().Allocate(size);
}

void Fahrzeug::operator delete(void* memory) {
  CurrentFreeStore().Release(memory);
}

Kraftrad::Kraftrad(std::string_view name, KraftstoffArt kraftstoff, std::int16_t raeder,
                   std::int16_t personen, sys::Real verbrauch, sys::Real leistung, sys::Real laerm)
    : Fahrzeug(name, kraftstoff, raeder, personen, verbrauch), Leistung(leistung), Laerm(laerm) {}

void Kraftrad::Beschreibe() const {
  Fahrzeug::Beschreibe();
  crt::Write(" Seine Leistung beträgt ");
  crt::Write(Fixed(Leistung, 3, 0));
  crt::Write(" PS, sein Lärm ");
  crt::Write(Fixed(Laerm, 3, 0));
  crt::WriteLn(" Phon.");
}

Auto::Auto(std::string_view name, KraftstoffArt kraftstoff, std::int16_t raeder,
           std::int16_t personen, sys::Real verbrauch, sys::Real leistung, bool bleifrei,
           bool radio)
    : Fahrzeug(name, kraftstoff, raeder, personen, verbrauch),
      Leistung(leistung),
      Bleifrei(bleifrei),
      Radio(radio) {}

std::string Auto::VerbrauchText() const {
  std::string text = Fahrzeug::VerbrauchText();
  if (Kraftstoff != KraftstoffArt::Benzin) return text;
  // The quality word goes directly behind "Liter", however long the number ahead of it is.
  // The number holds no letters, so the first " Liter" is the word. When the cut to 255
  // characters has taken the word away, there is nothing to put the quality behind.
  constexpr std::string_view kLiter = " Liter";
  const std::size_t liter = text.find(kLiter);
  if (liter == std::string::npos) return text;
  text.insert(liter + kLiter.size(), Bleifrei ? " bleifreies" : " verbleites");
  return CutText(text);
}

void Auto::Beschreibe() const {
  Fahrzeug::Beschreibe();
  crt::Write(" Seine Leistung beträgt ");
  crt::Write(Fixed(Leistung, 3, 0));
  crt::WriteLn(" PS.");
  if (Radio) crt::WriteLn(" Es hat ein Radio.");
}

Nutzfahrzeug::Nutzfahrzeug(std::string_view name, KraftstoffArt kraftstoff, std::int16_t raeder,
                           std::int16_t personen, sys::Real verbrauch, sys::Real leistung,
                           bool bleifrei, bool radio, sys::Real maximalgewicht, std::int16_t achsen)
    : Auto(name, kraftstoff, raeder, personen, verbrauch, leistung, bleifrei, radio),
      Maximalgewicht(maximalgewicht),
      Achsen(achsen) {}

void Nutzfahrzeug::Beschreibe() const {
  Auto::Beschreibe();
  crt::Write(" Es hat ");
  crt::Write(Achsen);
  // No blank behind "von": the number's field of four supplies the spacing.
  crt::Write(" Achsen und ein Maximalgewicht von");
  crt::Write(Fixed(Maximalgewicht, 4, 0));
  crt::WriteLn(" Tonnen");
}

}  // namespace vehicles
