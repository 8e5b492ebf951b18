#pragma once
// A small reader of the resources of a Windows executable (PE32 and PE32+): the headers, the
// section table, and the resource directory's three levels, type -> name -> language -> data.
// Every offset and size it follows is checked against the file, so a truncated or foreign file
// raises EPeError instead of reading past its end.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/Exception.h"

class EPeError : public Exception {
 public:
  using Exception::Exception;
};

// A resource type or name: a number, or a string as the directory holds it (UTF-16).
using TResourceId = std::variant<uint16_t, std::u16string>;

// Standard resource types.
inline constexpr uint16_t kRtIcon = 3;
inline constexpr uint16_t kRtRcData = 10;
inline constexpr uint16_t kRtGroupIcon = 14;
inline constexpr uint16_t kRtVersion = 16;
inline constexpr uint16_t kRtManifest = 24;

struct TPeResource {
  TResourceId Type;
  TResourceId Name;
  uint16_t Language = 0;
  std::vector<uint8_t> Data;
};

class TPeResources {
 public:
  explicit TPeResources(const std::filesystem::path& file);
  explicit TPeResources(std::vector<uint8_t> image);

  uint16_t Machine() const { return FMachine; }  // 0x014C for x86, 0x8664 for x86-64
  bool IsPe32Plus() const { return FPe32Plus; }
  uint16_t Subsystem() const { return FSubsystem; }  // 2 for a windowed program
  // The oldest Windows the program declares it runs on, as major and minor version.
  std::pair<uint16_t, uint16_t> SubsystemVersion() const { return FSubsystemVersion; }
  const std::vector<TPeResource>& All() const { return FResources; }

  // The data of the one resource of this type and name, in whatever language it is stored;
  // raises EPeError when there is none or more than one.
  const std::vector<uint8_t>& Find(const TResourceId& type, const TResourceId& name) const;

 private:
  struct TSection {
    uint32_t VirtualAddress, RawSize, RawOffset;
  };

  void ParseHeaders();
  size_t RvaToOffset(uint32_t rva, uint32_t size) const;
  void ReadDirectory(size_t base, uint32_t size, uint32_t offset, int level, TPeResource& path);
  TResourceId ReadId(size_t base, uint32_t size, uint32_t field) const;
  uint16_t U16(size_t offset) const;
  uint32_t U32(size_t offset) const;

  std::vector<uint8_t> FImage;
  uint16_t FMachine = 0;
  bool FPe32Plus = false;
  uint16_t FSubsystem = 0;
  std::pair<uint16_t, uint16_t> FSubsystemVersion;
  std::vector<TSection> FSections;
  std::vector<TPeResource> FResources;
};

// A resource id as text, for messages: "14" or "MAINICON".
std::string ResourceIdText(const TResourceId& id);
