/*
 * Turns the bytes of a version resource into a tree of blocks and picks the version numbers out of
 * its root. ReadVersionRecord parses recursively, holding each child within its parent's end, and
 * raises EPeError on malformed input. ReadFixedVersions then decodes the binary value of the root
 * it returned.
 */
#include "tests/resources/VersionRecord.h"

namespace {

constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;

size_t Align4(size_t offset) { return (offset + 3) & ~size_t(3); }

class TReader {
 public:
  explicit TReader(std::span<const uint8_t> data) : FData(data) {}

  uint16_t U16(size_t offset, size_t end) const {
    // Checked against the enclosing block as well as the data, so a text without a terminator
    // raises here instead of running into the next block.
    if (offset + 2 > end || end > FData.size()) throw EPeError("version record truncated");
    return uint16_t(FData[offset] | FData[offset + 1] << 8);
  }

  // A zero-terminated UTF-16 string at offset, within end; `next` is set past its terminator.
  std::u16string Text(size_t offset, size_t end, size_t& next) const {
    std::u16string text;
    for (char16_t c; (c = char16_t(U16(offset, end))) != 0; offset += 2) text += c;
    next = offset + 2;
    return text;
  }

  // One block at offset: length, value length, type, key, value and children, each part aligned
  // to 32 bits from the start of the record.
  TVersionBlock Block(size_t offset, size_t limit) const {
    const size_t length = U16(offset, limit);
    // The three 16-bit header fields take 6 bytes; this minimum also keeps the child loop below
    // moving forward.
    if (length < 6 || offset + length > limit) throw EPeError("version block with a bad length");
    const size_t end = offset + length;
    const size_t valueLength = U16(offset + 2, end);
    TVersionBlock block;
    block.IsText = U16(offset + 4, end) == 1;
    size_t at = 0;
    block.Key = Text(offset + 6, end, at);
    at = Align4(at);
    if (valueLength > 0) {
      if (block.IsText) {
        size_t unused = 0;
        block.Text = Text(at, end, unused);
        at += 2 * valueLength;  // counted in characters
      } else {
        if (at + valueLength > end) throw EPeError("version value past its block");
        block.Bytes.assign(FData.begin() + ptrdiff_t(at), FData.begin() + ptrdiff_t(at + valueLength));
        at += valueLength;
      }
    }
    // A block's length leaves out the padding after it: a child at 40 of length 30 ends at 70, and
    // the next starts at 72.
    for (at = Align4(at); at < end; at = Align4(at)) {
      block.Children.push_back(Block(at, end));
      at += U16(at, end);
    }
    return block;
  }

 private:
  std::span<const uint8_t> FData;
};

uint32_t U32(const std::vector<uint8_t>& bytes, size_t offset) {
  return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
         uint32_t(bytes[offset + 3]) << 24;
}

// The high word comes first: 0x00010002 and 0x00030004 give {1, 2, 3, 4}.
std::vector<uint16_t> Parts(uint32_t ms, uint32_t ls) {
  return {uint16_t(ms >> 16), uint16_t(ms), uint16_t(ls >> 16), uint16_t(ls)};
}

}  // namespace

const TVersionBlock& TVersionBlock::Child(std::u16string_view key) const {
  // Keys must match exactly, case included; the reference returned lives only as long as this
  // block's Children.
  for (const TVersionBlock& c : Children)
    if (c.Key == key) return c;
  throw EPeError("version block " + ResourceIdText(Key) + " has no child " + ResourceIdText(std::u16string(key)));
}

TVersionBlock ReadVersionRecord(std::span<const uint8_t> data) {
  TVersionBlock root = TReader(data).Block(0, data.size());
  if (root.Key != u"VS_VERSION_INFO") throw EPeError("not a version record");
  return root;
}

TFixedVersions ReadFixedVersions(const TVersionBlock& root) {
  const std::vector<uint8_t>& info = root.Bytes;
  // The size is tested first because U32 indexes without a range check.
  if (info.size() < 52 || U32(info, 0) != kFixedInfoSignature) throw EPeError("no fixed file information");
  return {Parts(U32(info, 8), U32(info, 12)), Parts(U32(info, 16), U32(info, 20))};
}
