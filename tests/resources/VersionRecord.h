#pragma once
// The version record of an executable (the RT_VERSION resource): a tree of blocks, each with a key,
// an optional value and children, the root holding the fixed file information.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/resources/PeResources.h"

struct TVersionBlock {
  std::u16string Key;
  bool IsText = false;
  std::u16string Text;         // the value of a text block, without its terminating zero
  std::vector<uint8_t> Bytes;  // the value of a binary block
  std::vector<TVersionBlock> Children;

  // The child with this key; raises EPeError when there is none.
  const TVersionBlock& Child(std::u16string_view key) const;
};

// The fixed file information's versions, most significant part first: 1.0.1.0 is {1, 0, 1, 0}.
struct TFixedVersions {
  std::vector<uint16_t> File, Product;
};

// Raises EPeError for a malformed record.
TVersionBlock ReadVersionRecord(std::span<const uint8_t> data);
TFixedVersions ReadFixedVersions(const TVersionBlock& root);
