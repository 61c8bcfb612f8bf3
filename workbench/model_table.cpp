/*
 * Carries out a loop model's parameter handling from its table, so that a model supplies rows
 * instead of code. Values are read and written only through each row's get and set, never stored
 * here. A downKey of 0 marks a parameter that no key changes, and listing and setting by name both
 * pass over it.
 */
#include "workbench/model_table.h"

#include <cstdio>

#include "platform/crt.h"

void SetInitialValues(const ModelTable& table) {
  for (const ModelParameterRow& row : table.rows) row.set(Real(row.initial));
}

void ApplyFunctionKey(const ModelTable& table, std::uint8_t key) {
  // Rows without keys hold 0 in both key fields, so a key of 0 would otherwise match the first of
  // them.
  if (key == 0) return;
  for (const ModelParameterRow& row : table.rows) {
    if (key == row.downKey) {
      row.set(row.down(row.get()));
      return;
    }
    if (key == row.upKey) {
      row.set(row.up(row.get()));
      return;
    }
  }
}

std::vector<pc::ModelParameter> KeyedParameterValues(const ModelTable& table) {
  std::vector<pc::ModelParameter> values;
  for (const ModelParameterRow& row : table.rows) {
    if (row.downKey != 0) {
      values.push_back({std::string(row.name), row.get().Value(), std::string(row.unit)});
    }
  }
  return values;
}

void SetKeyedParameterValues(const ModelTable& table,
                             const std::vector<pc::ModelParameter>& values) {
  for (const ModelParameterRow& row : table.rows) {
    if (row.downKey == 0) continue;
    for (const pc::ModelParameter& value : values) {
      // Names without a keyed row are ignored; if a name occurs twice, the last value stays.
      if (value.name == row.name) row.set(Real(value.value));
    }
  }
}

namespace {

// "F1" for the second code of F1, and so on up to F10.
std::string FunctionKeyName(std::uint8_t key) {
  // Codes run consecutively from F1, so kF1 + 1 gives "F2".
  return "F" + std::to_string(key - crt::kF1 + 1);
}

}  // namespace

std::string FunctionKeyPair(const ModelParameterRow& row) {
  return FunctionKeyName(row.downKey) + " / " + FunctionKeyName(row.upKey);
}

std::string InitialValueText(const ModelParameterRow& row) {
  char number[32];
  std::snprintf(number, sizeof number, "%g", row.initial);
  std::string text = number;
  if (!row.unit.empty()) text.append(" ").append(row.unit);
  if (!row.note.empty()) text.append(" ").append(row.note);
  return text;
}
