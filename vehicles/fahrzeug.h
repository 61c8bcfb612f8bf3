// The vehicle classes: a Fahrzeug and its descendants Kraftrad, Auto and Nutzfahrzeug, each of
// which describes itself on the text screen in German sentences.
//
// Every class has the same two virtual operations, declared in this slot order: VerbrauchText,
// then Beschreibe. The description of a Fahrzeug asks for its consumption text through the
// virtual slot, so the object's class decides the first line; each derived description calls
// that of its parent directly (qualified, not through the slot) and then adds lines of its own.
//
// No class declares a destructor. Vehicles are created once and live until the program ends;
// nothing ever deletes one, so the implicit, non-virtual destructor is all a class needs (a
// virtual one would also add slots of its own to the fixed two). Should someone write a delete
// anyway, the build's -Wall reports it (delete-non-virtual-dtor), which keeps it that way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "platform/real.h"
#include "platform/system.h"

namespace vehicles {

enum class KraftstoffArt : std::uint8_t { Limonade, Gemisch, Benzin, Diesel };

// The text shown for each fuel kind, indexed by its value.
inline constexpr std::array<std::string_view, 4> KraftstoffName = {"Limonade", "Gemisch", "Benzin",
                                                                   "Diesel"};

// The longest text a name or a consumption text holds, in characters.
inline constexpr std::size_t kMaxTextLength = 255;

// `text` cut to its first `kMaxTextLength` characters (a character is one UTF-8 sequence: one
// cell on the screen).
std::string CutText(std::string_view text);

// Where vehicles get their memory. The default store is the global operator new; a test can put
// a store of its own in its place, for instance one that runs dry.
class FreeStore {
 public:
  // Memory for an object of `size` bytes; throws std::bad_alloc when the store is exhausted.
  virtual void* Allocate(std::size_t size) = 0;
  // Gives back memory that Allocate returned.
  virtual void Release(void* memory) = 0;

 protected:
  ~FreeStore() = default;
};

// The store that later creations draw on.
FreeStore& CurrentFreeStore();
// Puts `store` in place for later creations; nullptr returns to the global operator new.
void UseFreeStore(FreeStore* store);

// Runs `make`, a new-expression creating a vehicle, and returns its result; an exhausted free
// store (the object's memory or the copy of its name) ends the program with runtime error 203,
// reported at `where`, the creating statement.
template <typename Make>
auto Create(Make make, sys::CodeLocation where = sys::CodeLocation::Here()) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    sys::RunError(sys::kHeapOverflow, where);
  }
}

class Fahrzeug {
 public:
  Fahrzeug(std::string_view name, KraftstoffArt kraftstoff, std::int16_t raeder,
           std::int16_t personen, sys::Real verbrauch);

  // The consumption: number, " Liter ", the fuel's name, " pro 100 km".
  virtual std::string VerbrauchText() const;
  // Two lines: name and consumption text; wheels and persons.
  virtual void Beschreibe() const;

  // Vehicles live on the current free store.
  static void* operator new(std::size_t size);
  static void operator delete(void* memory);

  std::string Name;  // at most 255 characters
  std::int16_t Raeder;
  std::int16_t Personen;
  KraftstoffArt Kraftstoff;
  sys::Real Verbrauch;  // litres per 100 km
};

class Kraftrad : public Fahrzeug {
 public:
  Kraftrad(std::string_view name, KraftstoffArt kraftstoff, std::int16_t raeder,
           std::int16_t personen, sys::Real verbrauch, sys::Real leistung, sys::Real laerm);

  // The lines of a Fahrzeug, then power and noise.
  void Beschreibe() const override;

  sys::Real Leistung;  // PS
  sys::Real Laerm;     // phon
};

class Auto : public Fahrzeug {
 public:
  Auto(std::string_view name, KraftstoffArt kraftstoff, std::int16_t raeder, std::int16_t personen,
       sys::Real verbrauch, sys::Real leistung, bool bleifrei, bool radio);

  // That of a Fahrzeug, with the petrol's quality behind "Liter" when it runs on Benzin.
  std::string VerbrauchText() const override;
  // The lines of a Fahrzeug, then power, then the radio line if it has one.
  void Beschreibe() const override;

  sys::Real Leistung;  // PS
  bool Bleifrei;       // the petrol it takes is unleaded
  bool Radio;
};

class Nutzfahrzeug : public Auto {
 public:
  Nutzfahrzeug(std::string_view name, KraftstoffArt kraftstoff, std::int16_t raeder,
               std::int16_t personen, sys::Real verbrauch, sys::Real leistung, bool bleifrei,
               bool radio, sys::Real maximalgewicht, std::int16_t achsen);

  // The lines of an Auto, then axles and maximum weight.
  void Beschreibe() const override;

  sys::Real Maximalgewicht;  // tonnes
  std::int16_t Achsen;
};

}  // namespace vehicles
