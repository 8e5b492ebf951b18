// Feeds the form stream reader, and whatever it accepts to the loading and drawing that
// `lumidal-render --form` runs on a stream file: the images and their settings, the frame built
// at the face's size and one frame drawn. The stream is the one input of the program that can
// arrive from outside (a resource, a file), so every byte sequence must end in a stream read
// or in EReadError, and an accepted stream in a frame or in a clear error, never in a crash.
//
// Properties held: an accepted stream is written back byte for byte the same; a refused one
// raises one of our exceptions and nothing else.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/dial/OffscreenClock.h"
#include "forms/FormStream.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> stream(data, size);
  TFormObject form;
  try {
    form = ReadFormStream(stream);
  } catch (const EReadError&) {
    return 0;
  }
  const std::vector<uint8_t> written = WriteFormStream(form);
  FUZZ_CHECK(written.size() == size && std::equal(written.begin(), written.end(), data));

  try {
    TOffscreenClock clock(stream);
    clock.SetTime({10, 10, 10, 0});
    clock.SetGlass(true);
    clock.Render();
  } catch (const Exception&) {
  }
  return 0;
}
