#include "app/gtk/LongDate.h"

#include <vector>

namespace {

// A piece of the format: a conversion ("%a", "%-d", "%Ey") or the text between them.
struct TPiece {
  std::string Text;
  bool Conversion = false;
  bool TimeOfDay = false;
};

// The conversions of the time of day and of the zone (strftime's).
bool IsTimeOfDay(char conversion) {
  for (char c : std::string_view("HIklMSpPZzrRTXsN"))
    if (conversion == c) return true;
  return false;
}

std::vector<TPiece> Pieces(std::string_view format) {
  std::vector<TPiece> pieces;
  for (size_t i = 0; i < format.size();) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      if (pieces.empty() || pieces.back().Conversion) pieces.push_back({});
      pieces.back().Text += format[i++];
      continue;
    }
    // %, then flags, a width and a modifier, then the conversion itself.
    size_t end = i + 1;
    while (end < format.size() && std::string_view("-_0^#").find(format[end]) != std::string_view::npos) ++end;
    while (end < format.size() && format[end] >= '0' && format[end] <= '9') ++end;
    if (end < format.size() && (format[end] == 'E' || format[end] == 'O')) ++end;
    if (end >= format.size()) end = format.size() - 1;
    const char conversion = format[end];
    pieces.push_back({std::string(format.substr(i, end + 1 - i)), true, IsTimeOfDay(conversion)});
    i = end + 1;
  }
  return pieces;
}

}  // namespace

std::string LongDateFormat(std::string_view dateAndTime) {
  std::vector<TPiece> pieces = Pieces(dateAndTime);
  std::string result;
  for (size_t i = 0; i < pieces.size(); ++i) {
    TPiece& piece = pieces[i];
    if (piece.Conversion) {
      if (piece.TimeOfDay) continue;
      std::string& text = piece.Text;
      switch (text.back()) {
        case 'a': text.back() = 'A'; break;  // the day's name, whole
        case 'b':
        case 'h': text.back() = 'B'; break;  // the month's name, whole
        case 'e': text = "%-e"; break;       // the day of the month, not padded
      }
      result += text;
      continue;
    }
    // The text beside a time of day held its separators (the colons of 12:34:56).
    const bool besideTime = (i > 0 && pieces[i - 1].TimeOfDay) || (i + 1 < pieces.size() && pieces[i + 1].TimeOfDay);
    for (char c : piece.Text)
      if (!(besideTime && c == ':')) result += c;
  }
  // The blanks where the time stood: one between words, none at either end.
  std::string tidy;
  for (char c : result)
    if (!(c == ' ' && (tidy.empty() || tidy.back() == ' '))) tidy += c;
  while (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
  return tidy;
}
