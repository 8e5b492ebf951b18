/*
 * Moves the clock's options between the settings store, a TClockOptions and the menu, as a table
 * of rules directs. A rule's Field holds a member pointer; std::visit passes it to a generic
 * lambda, and the member's type picks the branch at compile time. In ReadOption and WriteOption
 * the last branch takes whatever type the others do not name, so a type added to TOptionField
 * needs its own branch there. Nothing is kept here between calls, and failures leave as
 * exceptions.
 */
#include "app/core/OptionTable.h"

#include <type_traits>
#include <utility>

#include "base/SettingMessages.h"

void ReadOption(TSettingsPort& settings, TClockOptions& options, const TOptionRule& rule) {
  if (rule.Name == nullptr) return;
  const bool stored = settings.Exists(rule.Name);
  std::visit(
      [&](auto field) {
        using TValue = std::remove_cvref_t<decltype(options.*field)>;
        if constexpr (std::is_same_v<TValue, std::optional<int32_t>>) {
          // With nothing stored and Absent equal to kNoValue, the field is not reset: it keeps
          // what the caller's options already held.
          if (stored)
            options.*field = settings.ReadInt(rule.Name);
          else if (rule.Absent != kNoValue)
            options.*field = rule.Absent;
        } else if constexpr (std::is_same_v<TValue, bool>) {
          options.*field = stored ? settings.ReadBool(rule.Name) : rule.Absent != 0;
        } else if constexpr (std::is_same_v<TValue, std::string>) {
          std::string text = stored ? settings.ReadString(rule.Name) : std::string();
          // The check comes before the assignment, so a refused text leaves the field as it was.
          // Empty text skips ValidText and is accepted, stored or not.
          if (!text.empty() && rule.ValidText && !rule.ValidText(text)) throw Exception(InvalidValueMessage(rule.Name));
          options.*field = std::move(text);
        } else {
          int32_t code = stored ? settings.ReadInt(rule.Name) : rule.Absent;
          // Absent passes the same test as a stored code. With rows of codes 1 and 2 and Otherwise
          // 1, a stored 9 matches no row and becomes Rows[1].Code, which is 2. Otherwise must be
          // negative or a valid index into Rows, since the index is not checked.
          if (RowOfCode(rule.Rows, code) == nullptr) {
            if (rule.Otherwise < 0) throw Exception(InvalidValueMessage(rule.Name));
            code = rule.Rows[size_t(rule.Otherwise)].Code;
          }
          options.*field = code;
        }
      },
      rule.Field);
}

void WriteOption(TSettingsPort& settings, const TClockOptions& options, const TOptionRule& rule) {
  if (rule.Name == nullptr) return;
  std::visit(
      [&](auto field) {
        using TValue = std::remove_cvref_t<decltype(options.*field)>;
        if constexpr (std::is_same_v<TValue, std::optional<int32_t>>) {
          // An empty optional writes nothing and erases nothing, so a value stored earlier stays
          // in the store.
          if (const auto& value = options.*field) settings.WriteInt(rule.Name, *value);
        } else if constexpr (std::is_same_v<TValue, bool>) {
          settings.WriteBool(rule.Name, options.*field);
        } else if constexpr (std::is_same_v<TValue, std::string>) {
          settings.WriteString(rule.Name, options.*field);
        } else {
          settings.WriteInt(rule.Name, options.*field);
        }
      },
      rule.Field);
}

void WriteOptions(TSettingsPort& settings, const TClockOptions& options, std::span<const TOptionRule> rules) {
  for (const TOptionRule& rule : rules) WriteOption(settings, options, rule);
}

const TOptionRule& RuleOf(std::span<const TOptionRule> rules, TOptionField field) {
  // Two variants are equal only if they hold the same alternative and the same member. The result
  // refers into the caller's table, which must outlive it.
  for (const TOptionRule& rule : rules)
    if (rule.Field == field) return rule;
  throw EReadError("No option of the clock's has that field");
}

void CheckOptionItems(TComponent& root, const TClockOptions& options, std::span<const TOptionRule> rules) {
  for (const TOptionRule& rule : rules) {
    std::visit(
        [&](auto field) {
          using TValue = std::remove_cvref_t<decltype(options.*field)>;
          // Optional fields match no branch here, so they touch no menu item.
          if constexpr (std::is_same_v<TValue, bool>) {
            if (rule.Item) ItemNamed(root, rule.Item).SetChecked(options.*field);
          } else if constexpr (std::is_same_v<TValue, int32_t>) {
            // Setting every row, not just the chosen one, also clears the item that was checked
            // before.
            for (const TOptionRow& row : rule.Rows) ItemNamed(root, row.Item).SetChecked(row.Code == options.*field);
          } else if constexpr (std::is_same_v<TValue, std::string>) {
            if (rule.Item) ItemNamed(root, rule.Item).SetChecked((options.*field).empty());
          }
        },
        rule.Field);
  }
}

const TOptionRow* RowOfCode(std::span<const TOptionRow> rows, int32_t code) {
  for (const TOptionRow& row : rows)
    if (row.Code == code) return &row;
  return nullptr;
}

int32_t CodeOfItem(std::span<const TOptionRow> rows, TObject* sender) {
  // A null sender, or one that is no TComponent, gives a null item here; it matches no row and
  // ends in the throw below.
  const auto item = dynamic_cast<const TComponent*>(sender);
  for (const TOptionRow& row : rows)
    if (item != nullptr && item->Name() == row.Item) return row.Code;
  throw EReadError("The menu item " + (item ? item->Name() : std::string("(none)")) + " belongs to no option's rows");
}

TMenuItem& ItemNamed(TComponent& root, const char* name) {
  // A component of that name that is not a TMenuItem fails the cast and raises the same error as a
  // missing one.
  if (auto item = dynamic_cast<TMenuItem*>(root.FindComponent(name))) return *item;
  throw EReadError(std::string("The form has no menu item ") + name);
}
