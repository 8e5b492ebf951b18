/*
 * Turns the bytes of an executable into a flat list of resources, all of it during construction.
 * The headers give the section table, the sections turn memory addresses into file offsets, and a
 * recursive walk of the resource directory copies out each resource's data. Header and directory
 * fields are read through U16 and U32, which throw past the end of the image. Any failure leaves
 * the constructor by exception, so no half-parsed object exists.
 */
#include "tests/resources/PeResources.h"

#include <fstream>
#include <iterator>

namespace {

// In a directory entry this bit marks the first field as the offset of a name string and the
// second as the offset of a subdirectory.
constexpr uint32_t kHighBit = 0x80000000;
constexpr int kResourceDirectoryIndex = 2;
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kDirectoryHeaderSize = 16, kDirectoryEntrySize = 8, kDataEntrySize = 16;

std::vector<uint8_t> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw EPeError("cannot open " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TPeResources::TPeResources(const std::filesystem::path& file) : TPeResources(ReadFile(file)) {}

TPeResources::TPeResources(std::vector<uint8_t> image) : FImage(std::move(image)) { ParseHeaders(); }

// Little-endian: bytes 4D 5A give 0x5A4D. Comparing the offset with the size first keeps the
// unsigned subtraction from wrapping.
uint16_t TPeResources::U16(size_t offset) const {
  if (offset > FImage.size() || FImage.size() - offset < 2) throw EPeError("read past the end of the file");
  return uint16_t(FImage[offset] | FImage[offset + 1] << 8);
}

uint32_t TPeResources::U32(size_t offset) const { return uint32_t(U16(offset)) | uint32_t(U16(offset + 2)) << 16; }

void TPeResources::ParseHeaders() {
  if (U16(0) != 0x5A4D) throw EPeError("no MZ header");
  const size_t pe = U32(0x3C);
  if (U32(pe) != 0x00004550) throw EPeError("no PE signature");
  const size_t coff = pe + 4;
  FMachine = U16(coff);
  const unsigned sectionCount = U16(coff + 2);
  const size_t optionalSize = U16(coff + 16);
  const size_t optional = coff + 20;
  // The same offsets in both kinds of optional header.
  FSubsystem = U16(optional + 68);
  FSubsystemVersion = {U16(optional + 48), U16(optional + 50)};

  size_t directoriesAt = 0, directoryCountAt = 0;
  switch (U16(optional)) {
    case 0x10B:
      FPe32Plus = false;
      directoryCountAt = optional + 92;
      directoriesAt = optional + 96;
      break;
    case 0x20B:
      FPe32Plus = true;
      directoryCountAt = optional + 108;
      directoriesAt = optional + 112;
      break;
    default: throw EPeError("unknown optional header");
  }
  const uint32_t directoryCount = U32(directoryCountAt);
  // The resource entry is the third, so the optional header must reach 24 bytes past the start of
  // the directories: 96 + 24 = 120 bytes for PE32, 112 + 24 = 136 for PE32+.
  if (directoryCount <= kResourceDirectoryIndex ||
      directoriesAt + 8 * (kResourceDirectoryIndex + 1) > optional + optionalSize)
    throw EPeError("no resource directory");
  const uint32_t resourceRva = U32(directoriesAt + 8 * kResourceDirectoryIndex);
  const uint32_t resourceSize = U32(directoriesAt + 8 * kResourceDirectoryIndex + 4);

  // The section table follows the optional header at its declared size, not at a fixed one.
  const size_t sections = optional + optionalSize;
  for (unsigned i = 0; i < sectionCount; ++i) {
    const size_t s = sections + i * kSectionHeaderSize;
    FSections.push_back({U32(s + 12), U32(s + 16), U32(s + 20)});
  }
  // The list stays empty, so Find then throws for whatever is asked.
  if (resourceRva == 0 || resourceSize == 0) return;  // an executable without resources

  const size_t base = RvaToOffset(resourceRva, resourceSize);
  TPeResource path;
  ReadDirectory(base, resourceSize, 0, 0, path);
}

// Where the `size` bytes at `rva` lie in the file; they must lie wholly within one section's data.
size_t TPeResources::RvaToOffset(uint32_t rva, uint32_t size) const {
  for (const TSection& s : FSections) {
    if (rva < s.VirtualAddress) continue;
    // 64-bit sums keep a huge size from wrapping round to a small one. With a section at 0x5000,
    // raw size 0x200 and raw offset 0x1200, address 0x5010 gives 0x10 into it and file offset
    // 0x1210.
    const uint64_t into = uint64_t(rva) - s.VirtualAddress;
    if (into + size > s.RawSize) continue;
    const uint64_t offset = s.RawOffset + into;
    if (offset + size > FImage.size()) throw EPeError("section data past the end of the file");
    return size_t(offset);
  }
  throw EPeError("address " + std::to_string(rva) + " is in no section's data");
}

TResourceId TPeResources::ReadId(size_t base, uint32_t size, uint32_t field) const {
  if (!(field & kHighBit)) return uint16_t(field & 0xFFFF);
  const uint32_t at = field & ~kHighBit;
  if (uint64_t(at) + 2 > size) throw EPeError("resource name outside the resource directory");
  // The string is a 16-bit count and then that many UTF-16 units, with no terminator: 8 units take
  // 2 + 16 = 18 bytes.
  const unsigned length = U16(base + at);
  if (uint64_t(at) + 2 + 2 * uint64_t(length) > size) throw EPeError("resource name outside the resource directory");
  std::u16string name;
  for (unsigned i = 0; i < length; ++i) name += char16_t(U16(base + at + 2 + 2 * i));
  return name;
}

// Offsets here count from the start of the resource directory, not of the file. The one path
// object is shared by all levels: each fills in its own part, and the third level stores a copy.
void TPeResources::ReadDirectory(size_t base, uint32_t size, uint32_t offset, int level, TPeResource& path) {
  if (uint64_t(offset) + kDirectoryHeaderSize > size) throw EPeError("resource directory out of bounds");
  // Named entries come first, then numbered ones; both kinds have the same layout and are read in
  // one loop.
  const size_t count = size_t(U16(base + offset + 12)) + U16(base + offset + 14);
  if (uint64_t(offset) + kDirectoryHeaderSize + count * kDirectoryEntrySize > size)
    throw EPeError("resource directory entries out of bounds");
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = base + offset + kDirectoryHeaderSize + i * kDirectoryEntrySize;
    const TResourceId id = ReadId(base, size, U32(entry));
    const uint32_t target = U32(entry + 4);
    const bool isDirectory = (target & kHighBit) != 0;
    // Levels 0 and 1 must lead to directories and level 2 to data. This also bounds the recursion,
    // even if an offset points back to an earlier directory.
    if (isDirectory != (level < 2)) throw EPeError("resource directory not three levels deep");
    if (level == 0) path.Type = id;
    if (level == 1) path.Name = id;
    if (level < 2) {
      ReadDirectory(base, size, target & ~kHighBit, level + 1, path);
      continue;
    }
    if (!std::holds_alternative<uint16_t>(id)) throw EPeError("resource language is not a number");
    path.Language = std::get<uint16_t>(id);
    if (uint64_t(target) + kDataEntrySize > size) throw EPeError("resource data entry out of bounds");
    // Unlike the other offsets in the directory, this is an address in the loaded image, so it
    // goes through the section table.
    const uint32_t dataRva = U32(base + target), dataSize = U32(base + target + 4);
    const size_t data = RvaToOffset(dataRva, dataSize);
    path.Data.assign(FImage.begin() + ptrdiff_t(data), FImage.begin() + ptrdiff_t(data + dataSize));
    FResources.push_back(path);
  }
}

const std::vector<uint8_t>& TPeResources::Find(const TResourceId& type, const TResourceId& name) const {
  const TPeResource* found = nullptr;
  for (const TPeResource& r : FResources) {
    if (r.Type != type || r.Name != name) continue;
    // The search goes on after a match to detect a second one; the same resource in two languages
    // counts as two. A number never equals a string, so 1 and "1" are different names.
    if (found) throw EPeError("more than one resource " + ResourceIdText(name) + " of type " + ResourceIdText(type));
    found = &r;
  }
  if (!found) throw EPeError("no resource " + ResourceIdText(name) + " of type " + ResourceIdText(type));
  return found->Data;
}

std::string ResourceIdText(const TResourceId& id) {
  if (std::holds_alternative<uint16_t>(id)) return std::to_string(std::get<uint16_t>(id));
  std::string text;
  // Units outside ASCII become '?', so the text is for messages and can't serve as a key.
  for (char16_t c : std::get<std::u16string>(id)) text += c < 0x80 ? char(c) : '?';
  return text;
}
