#pragma once
// The machinery of the clock's option table, whatever its rows; the rows, and what applies each
// option, are the controller's (TClockController::kOptionRules).
#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "app/core/ClockOptions.h"
#include "forms/Components.h"
#include "forms/MenuItem.h"
#include "settings/SettingsPort.h"

class TClockController;

// A row of a radio group: its menu item (by component name), what it stands for, its stored code.
struct TOptionRow {
  const char* Item;
  uint32_t Value;
  int32_t Code;
};

// The member of TClockOptions that holds an option; its type says how the option is stored and shown.
using TOptionField = std::variant<std::optional<int32_t> TClockOptions::*, bool TClockOptions::*,
                                  int32_t TClockOptions::*, std::string TClockOptions::*>;

// An Absent that leaves the option without a value (the place before one is stored).
inline constexpr int32_t kNoValue = INT32_MIN;

// One option of the table: how it is stored, shown and applied. A row names only what it has.
struct TOptionRule {
  // The stored name; none for an option that the store does not keep, which the table only shows.
  const char* Name = nullptr;
  TOptionField Field;
  // The value taken when none is stored (for an on/off option 0 or 1), or kNoValue.
  int32_t Absent = 0;
  // An option chosen among rows: their codes and menu items. A stored code of none of them takes
  // the row `Otherwise`, or is refused ("Ungültiger Wert für ...") when Otherwise is negative.
  std::span<const TOptionRow> Rows = {};
  int Otherwise = 0;
  // The menu item of an on/off option, checked while it is on; of a text option, the item checked
  // while the text is empty.
  const char* Item = nullptr;
  bool StoredAtStart = false;  // written at every start whose reading got past all such options
  // Gives the option to the drawing or the window; none for an option applied elsewhere (the
  // placement, as the window is shown).
  void (TClockController::*Apply)() = nullptr;
  // A text option: whether a stored text is one of its values; another is refused ("Ungültiger
  // Wert für ...") and the option keeps its value when none is stored.
  bool (*ValidText)(const std::string& text) = nullptr;
};

// Reads the rule's option from the store into `options`, or takes its Absent when none is stored.
// Raises for a value of the wrong type and for a code or text the rule refuses.
void ReadOption(TSettingsPort& settings, TClockOptions& options, const TOptionRule& rule);
// Writes the rule's option to the store; a place that has no value is left unwritten.
void WriteOption(TSettingsPort& settings, const TClockOptions& options, const TOptionRule& rule);
void WriteOptions(TSettingsPort& settings, const TClockOptions& options, std::span<const TOptionRule> rules);
// The rule of that field; raises EReadError for a field that no rule holds.
const TOptionRule& RuleOf(std::span<const TOptionRule> rules, TOptionField field);
void CheckOptionItems(TComponent& root, const TClockOptions& options, std::span<const TOptionRule> rules);

// The row whose code is `code`; nullptr for a code of none.
const TOptionRow* RowOfCode(std::span<const TOptionRow> rows, int32_t code);
// The code of the row whose menu item fired (a radio group shares one handler); raises EReadError
// for an item of none of the rows.
int32_t CodeOfItem(std::span<const TOptionRow> rows, TObject* sender);
// The menu item of that name among root's components; a form without it raises EReadError.
TMenuItem& ItemNamed(TComponent& root, const char* name);
