#pragma once
// The binary form stream: a window's design-time values, as the RCDATA resource "TFORM1" carries
// them. One object holds its class and component name, its property values in the order in which
// they are applied, and the objects it contains.
//
//   stream   := "LFS1" object
//   object   := string(class) string(name) property* 0x00 object* 0x00
//   property := string(name) value            (a name may be dotted: "Bitmap.Data")
//   string   := u8 length, then that many bytes
//   value    := 0x02 i32 | 0x05 f64 | 0x06 u32 length, bytes | 0x07 string (identifier)
//             | 0x08 (False) | 0x09 (True) | 0x0A u32 count, bytes (binary block)
//             | 0x0B string* 0x00 (set of identifiers)
//             | 0x0E (0x01 property* 0x00)* 0x00 (collection of items)
// Integers are little-endian. A property list and an object list end with an empty name.
//
// Objects and collection items nest at most kMaxFormDepth levels deep (see there).
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/Exception.h"

struct TFormIdent {
  std::string Name;
  bool operator==(const TFormIdent&) const = default;
};
struct TFormSet {
  std::vector<std::string> Items;
  bool operator==(const TFormSet&) const = default;
};
struct TFormBinary {
  std::vector<uint8_t> Bytes;
  bool operator==(const TFormBinary&) const = default;
};
struct TFormProperty;
struct TFormCollection {
  std::vector<std::vector<TFormProperty>> Items;
  bool operator==(const TFormCollection&) const;
};

using TFormValue = std::variant<int32_t, double, std::string, TFormIdent, bool, TFormBinary, TFormSet, TFormCollection>;

struct TFormProperty {
  std::string Name;
  TFormValue Value;
  bool operator==(const TFormProperty&) const = default;
};

struct TFormObject {
  std::string ClassName;
  std::string Name;
  std::vector<TFormProperty> Properties;
  std::vector<TFormObject> Children;
  bool operator==(const TFormObject&) const = default;
};

// Value markers of the binary stream.
enum class TFormValueType : uint8_t {
  Int32 = 0x02,
  Double = 0x05,
  String = 0x06,
  Ident = 0x07,
  False = 0x08,
  True = 0x09,
  Binary = 0x0A,
  Set = 0x0B,
  Collection = 0x0E,
};

// A malformed or truncated form stream.
class EReadError : public Exception {
 public:
  using Exception::Exception;
};

// The deepest nesting a form may have: objects inside objects and collection items inside
// collections, counted together, the root object being level 1. Reading and writing recurse once
// per level, and the main thread of a Windows program has 1 MB of stack: a stream a few hundred
// kilobytes long, four bytes a level, would overflow it. Deeper input raises EReadError. The
// clock window's form nests 4 levels deep.
constexpr int kMaxFormDepth = 64;

// Raises EReadError on a malformed, truncated or too deeply nested stream.
TFormObject ReadFormStream(std::span<const uint8_t> stream);
// Raises EReadError on what the stream cannot hold (a name longer than 255 bytes, an empty name,
// more than kMaxFormDepth levels), so that whatever it writes reads back.
std::vector<uint8_t> WriteFormStream(const TFormObject& root);

// The first object in a depth-first walk whose component name is `name`; nullptr if none.
const TFormObject* FindFormObject(const TFormObject& root, std::string_view name);
// The property of that name; nullptr if the object has none.
const TFormProperty* FindFormProperty(const std::vector<TFormProperty>& properties, std::string_view name);

// Typed access to a stored value; a value of another type raises EReadError naming the property.
int32_t IntValue(const TFormProperty& p);
double DoubleValue(const TFormProperty& p);  // an Int32 value is accepted too
bool BoolValue(const TFormProperty& p);
const std::string& StringValue(const TFormProperty& p);
const std::string& IdentValue(const TFormProperty& p);
const std::vector<uint8_t>& BinaryValue(const TFormProperty& p);
const std::vector<std::string>& SetValue(const TFormProperty& p);
const TFormCollection& CollectionValue(const TFormProperty& p);
