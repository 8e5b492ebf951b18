#include "settings/SettingsFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string_view>
#include <vector>

#include "base/SettingMessages.h"
#include "settings/AtomicFile.h"
#include "settings/SettingNames.h"

namespace {

std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// One line of the file, without its newline, and where it starts.
struct TLine {
  std::string_view Text;
  size_t Start;
  size_t End;  // just past the newline, or the end of the text
};

// A UTF-8 byte-order mark, as some editors put at the start of a text file: it belongs to no line
// and stays where it is.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

size_t MarkLength(std::string_view text) { return text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0; }

std::vector<TLine> Lines(std::string_view text) {
  std::vector<TLine> lines;
  for (size_t start = MarkLength(text); start < text.size();) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    lines.push_back({text.substr(start, end - start), start, next});
    start = next;
  }
  return lines;
}

// The group a header line opens ("[Name]"); nullopt for any other line.
std::optional<std::string_view> GroupOf(std::string_view line) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return line.substr(1, line.size() - 2);
}

// The key and value of a "Key=Value" line; nullopt for comments, blank lines and headers.
std::optional<std::pair<std::string_view, std::string_view>> EntryOf(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';' || trimmed[0] == '[') return std::nullopt;
  const size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return std::pair{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

// The line break the file uses, taken from its first line: CRLF or LF.
std::string_view LineBreakOf(std::string_view text) {
  const size_t newline = text.find('\n');
  return newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r' ? "\r\n" : "\n";
}

// The text without any group of that name: each goes from its header up to the next header or the
// end. Every other byte stays, but for the blank lines before a removed group that nothing kept
// follows: a group is added with a blank line before it (WithSetting), and removing the last one
// takes that line too, so that adding and removing leave the file as it was.
std::string WithoutGroup(std::string_view text, std::string_view groupName) {
  std::string kept(text.substr(0, MarkLength(text)));
  bool inGroup = false;
  size_t blanksFrom = std::string::npos;  // where the blank lines that end `kept` start
  bool blanksBeforeRemoved = false;       // and whether a removed group's header followed them
  for (const TLine& line : Lines(text)) {
    if (auto group = GroupOf(line.Text)) {
      inGroup = *group == groupName;
      if (inGroup && blanksFrom != std::string::npos) blanksBeforeRemoved = true;
    }
    if (inGroup) continue;
    if (Trim(line.Text).empty()) {
      if (blanksFrom == std::string::npos) blanksFrom = kept.size();
    } else {
      blanksFrom = std::string::npos;
      blanksBeforeRemoved = false;
    }
    kept += text.substr(line.Start, line.End - line.Start);
  }
  if (blanksBeforeRemoved) kept.resize(blanksFrom);
  return kept;
}

}  // namespace

std::string TSettingsFile::DefaultPath() { return ConfigHome() + "/lumidal/settings.ini"; }

std::optional<std::string> TSettingsFile::ReadProblem() const {
  try {
    ReadTextFile(FPath);
    return std::nullopt;
  } catch (const EFileError& error) {
    return error.Message();
  }
}

std::string TSettingsFile::Text() const {
  try {
    return ReadTextFile(FPath).value_or(std::string());
  } catch (const EFileError&) {
    return {};
  }
}

std::optional<std::string> TSettingsFile::Value(const std::string& name) const {
  const std::string text = Text();
  bool inGroup = false;
  for (const TLine& line : Lines(text)) {
    if (auto group = GroupOf(line.Text)) {
      inGroup = *group == FGroup;
    } else if (auto entry = EntryOf(line.Text); inGroup && entry && entry->first == name) {
      return std::string(entry->second);
    }
  }
  return std::nullopt;
}

bool TSettingsFile::Exists(const std::string& name) const { return Value(name).has_value(); }

int32_t TSettingsFile::ReadInt(const std::string& name) const {
  const std::optional<std::string> text = Value(name);
  if (!text) return 0;
  int32_t value = 0;
  const char* const end = text->data() + text->size();
  auto [stop, error] = std::from_chars(text->data(), end, value);
  if (text->empty() || error != std::errc() || stop != end) throw ESettingsError(InvalidDataTypeMessage(name));
  return value;
}

bool TSettingsFile::ReadBool(const std::string& name) const { return ReadInt(name) != 0; }

bool TSettingsFile::WriteBool(const std::string& name, bool value) { return WriteInt(name, value ? 1 : 0); }

std::string TSettingsFile::ReadString(const std::string& name) const { return Value(name).value_or(std::string()); }

bool TSettingsFile::WriteInt(const std::string& name, int32_t value) { return WriteText(name, std::to_string(value)); }

bool TSettingsFile::WriteString(const std::string& name, const std::string& value) {
  // A line break would end the line, a NUL or another control character has no place in a text
  // file, and blanks around it would be trimmed away: what is written must read back the same.
  const bool oneLine =
      std::none_of(value.begin(), value.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7F; });
  if (!oneLine || value != Trim(value)) throw ESettingsError(SetDataFailedMessage(name));
  return WriteText(name, value);
}

bool TSettingsFile::WriteText(const std::string& name, const std::string& value) {
  try {
    ChangeFileAtomically(
        FPath,
        [&](const std::optional<std::string>& text) {
          return std::optional(WithSetting(text.value_or(std::string()), FGroup, name, value));
        },
        true, BeforeRename);
  } catch (const EFileError& error) {
    throw ESettingsError(SetDataFailedMessage(name) + " (" + error.Message() + ")");
  }
  return true;
}

std::string WithSetting(const std::string& text, const std::string& groupName, const std::string& name,
                        const std::string& value) {
  const std::string lineBreak(LineBreakOf(text));
  const std::string line = name + "=" + value + lineBreak;
  bool inGroup = false;
  std::optional<size_t> groupEnd;  // where a line added to the group goes
  for (const TLine& l : Lines(text)) {
    if (auto group = GroupOf(l.Text)) {
      inGroup = *group == groupName;
      if (inGroup) groupEnd = l.End;
    } else if (auto entry = EntryOf(l.Text); inGroup && entry && entry->first == name) {
      // The line keeps its own ending: CR LF, LF, or none at the end of the file.
      const size_t ending = l.Start + l.Text.size() - (l.Text.ends_with('\r') ? 1 : 0);
      return text.substr(0, l.Start) + name + "=" + value + text.substr(ending);
    } else if (inGroup && !Trim(l.Text).empty()) {
      groupEnd = l.End;
    }
  }
  const auto endLine = [&](const std::string& s) {
    return s.size() == MarkLength(s) || s.back() == '\n' ? s : s + lineBreak;
  };
  if (groupEnd) return endLine(text.substr(0, *groupEnd)) + line + text.substr(*groupEnd);
  const std::string before = endLine(text);
  return before + (before.size() == MarkLength(before) ? "" : lineBreak) + "[" + groupName + "]" + lineBreak + line;
}

std::vector<int> TSettingsFileClockStore::StoredClocks() const {
  std::string text;
  try {
    text = ReadTextFile(FPath).value_or(std::string());
  } catch (const EFileError&) {
    return {};  // as the reads of TSettingsFile, which find nothing in such a file
  }
  std::vector<int> numbers;
  for (const TLine& line : Lines(text))
    if (auto group = GroupOf(line.Text))
      if (const std::optional<int> number = ClockNumberOf(*group)) numbers.push_back(*number);
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

std::unique_ptr<TSettingsPort> TSettingsFileClockStore::Settings(int number) const {
  return std::make_unique<TSettingsFile>(FPath, ClockStoreName(number));
}

bool TSettingsFileClockStore::Forget(int number) {
  if (number < 2) return false;
  try {
    ChangeFileAtomically(
        FPath,
        [&](const std::optional<std::string>& text) -> std::optional<std::string> {
          if (!text) return std::nullopt;
          std::string kept = WithoutGroup(*text, ClockStoreName(number));
          if (kept == *text) return std::nullopt;
          return kept;
        },
        false);
  } catch (const EFileError&) {
    // An absent file, or one in an absent folder, holds no group to forget.
    struct stat info {};
    if (lstat(FPath.c_str(), &info) != 0 && errno == ENOENT) return true;
    return false;
  }
  return true;
}
