// A loop model's table: one row per parameter with everything the program and its documents say
// about it (name, unit, default, function keys and their help). Each simulator's ModelInit,
// ModelKey and ModelParameters and its --help are made from its table, and the tests check the
// README, the manual page and the web page's legend against it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/run_log.h"
#include "workbench/run_params.h"

struct ModelParameterRow {
  std::string_view name{};  // as the model calls it: "ForwardGain", "Tt"
  std::string_view unit{};  // "s" for a time, empty for a plain number
  double initial = 0;       // the value ModelInit gives it
  std::string_view note{};  // after the default in --help, e.g. "(both integrators)"; or empty
  // The function keys that change it (second codes of extended keys), 0 for a parameter no key
  // changes; ModelParameters lists only the parameters with keys.
  std::uint8_t downKey = 0;
  std::uint8_t upKey = 0;
  std::string_view keyHelp{};  // what the two keys do, one line: "halve / double ForwardGain"
  Real (*get)() = nullptr;
  void (*set)(Real) = nullptr;   // also keeps the values that follow it in step (XOff = -XOn)
  Real (*down)(Real) = nullptr;  // the new value when downKey is pressed
  Real (*up)(Real) = nullptr;    // the new value when upKey is pressed
};

struct ModelTable {
  std::string_view program;  // "gain_loop"
  std::span<const ModelParameterRow> rows;
};

// The changes most keys make.
inline Real Halve(Real value) {
  return value / Real(2.0);
}
inline Real Double(Real value) {
  return value * Real(2.0);
}

// Every parameter to its initial value, in the order of the rows.
void SetInitialValues(const ModelTable& table);
// The change of the row whose downKey or upKey `key` is; nothing for any other key.
void ApplyFunctionKey(const ModelTable& table, std::uint8_t key);
// The parameters with function keys, in the order of the rows, with their current values.
std::vector<pc::ModelParameter> KeyedParameterValues(const ModelTable& table);
// Those parameters set to `values` by name, through their rows' setters.
void SetKeyedParameterValues(const ModelTable& table,
                             const std::vector<pc::ModelParameter>& values);

// "F1 / F2": the row's two keys as --help and the manual page name them.
std::string FunctionKeyPair(const ModelParameterRow& row);
// "1 s (both integrators)": the row's initial value to six significant digits, its unit and
// its note.
std::string InitialValueText(const ModelParameterRow& row);
