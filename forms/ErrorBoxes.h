#pragma once
// The rule of the error boxes, whatever shows them (the Windows application's message box, the GTK
// shell's dialog): boxes are never stacked. An error raised while a box is open waits, in order,
// and is shown once the boxes before it have closed; an error whose text is open or waiting
// already is not shown again, so that a failure repeated meanwhile (by every tick, say) comes back
// as one box. Portable: the shells only show the box.
//
//   if (auto text = boxes.Post(error.what())) Show(*text);     // on an error
//   if (auto text = boxes.Closed()) Show(*text);               // when the box is closed
#include <deque>
#include <optional>
#include <string>

class TErrorBoxes {
 public:
  // The text to show now; none when a box is open (the text then waits, unless it is the open
  // box's or a waiting one's).
  std::optional<std::string> Post(std::string text);
  // The open box has closed: the next waiting text to show, none when none waits.
  std::optional<std::string> Closed();
  bool BoxOpen() const { return FOpen.has_value(); }

 private:
  std::optional<std::string> FOpen;
  std::deque<std::string> FWaiting;
};
