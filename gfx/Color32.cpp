/*
 * Prints pixels and form colours as zero-padded upper-case hex, so clRed gives 0x0000FF.
 */
#include "gfx/Color32.h"

#include <iomanip>
#include <ostream>

namespace {

std::ostream& Hex(std::ostream& out, uint32_t value, int digits) {
  const std::ios_base::fmtflags flags = out.flags();
  const char fill = out.fill('0');
  out << "0x" << std::hex << std::uppercase << std::setw(digits) << value;
  // The caller's flags and fill come back; the width lapses by itself after one output.
  out.flags(flags);
  out.fill(fill);
  return out;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, TColor32 c) { return Hex(out, c.Argb(), 8); }
std::ostream& operator<<(std::ostream& out, TColor c) { return Hex(out, c.Bgr(), 6); }
