// Feeds formc's parser of form text. The text is a developer's source, but the parser recurses
// per nested object and collection item and indexes into the text throughout: any text must end
// in a form or in EReadError naming its line.
//
// Images named by `png '...'` come from a stand-in loader (a fixed 2 x 1 block; the name
// "missing.png" fails as a missing file would), so that no run touches the file system.
//
// Properties held: an accepted text becomes a stream that reads back as the same form, unless
// the writer refuses it (a name longer than 255 bytes) with EReadError.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tools/formc/FormText.h"

namespace {

std::vector<uint8_t> StandInImage(const std::filesystem::path& file) {
  if (file.filename() == "missing.png") throw std::runtime_error("cannot open " + file.string());
  return {2, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TFormObject form;
  try {
    form = ParseFormText(text, "fuzz", StandInImage);
  } catch (const EReadError& e) {
    FUZZ_CHECK(std::string(e.what()).starts_with("line "));
    return 0;
  }
  std::vector<uint8_t> stream;
  try {
    stream = WriteFormStream(form);
  } catch (const EReadError&) {
    return 0;
  }
  FUZZ_CHECK(ReadFormStream(stream) == form);
  return 0;
}
