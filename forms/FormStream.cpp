/*
 * Converts between the bytes of a form stream and a tree of TFormObject, and looks up values in
 * that tree. Reading pulls the bytes through one TStreamCursor: ReadObject recurses for contained
 * objects, while ReadProperties and ReadValue call each other for collections. TStreamWriter
 * mirrors this for writing. Both sides count levels against the same limit and use a zero byte in
 * place of a name to end a list. The tree holds copies of its data, so the input bytes need not
 * outlive the reading.
 */
#include "forms/FormStream.h"

#include <bit>
#include <cstring>

namespace {

constexpr char kSignature[4] = {'L', 'F', 'S', '1'};

class TStreamCursor {
 public:
  explicit TStreamCursor(std::span<const uint8_t> bytes) : FBytes(bytes) {}

  uint8_t Byte() { return Take(1)[0]; }

  uint32_t UInt32() {
    auto b = Take(4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }

  std::string ShortString() {
    auto b = Take(Byte());
    return {b.begin(), b.end()};
  }

  std::span<const uint8_t> Take(size_t count) {
    // FPos never passes the end, so the subtraction cannot wrap, while FPos + count might. With 10
    // bytes and FPos at 6, a count of 5 exceeds the 4 left and raises EReadError.
    if (count > FBytes.size() - FPos) throw EReadError("Form stream ends too early");
    auto part = FBytes.subspan(FPos, count);
    FPos += count;
    return part;
  }

  bool AtEnd() const { return FPos == FBytes.size(); }

 private:
  std::span<const uint8_t> FBytes;
  size_t FPos = 0;
};

// depth is the level of the object or collection item whose values are read.
std::vector<TFormProperty> ReadProperties(TStreamCursor& in, int depth);

[[noreturn]] void TooDeep() {
  throw EReadError("Form stream nested deeper than " + std::to_string(kMaxFormDepth) + " levels");
}

TFormValue ReadValue(TStreamCursor& in, int depth) {
  // The enum has a fixed uint8_t base, so the cast is defined for any byte; one that matches no
  // case falls out of the switch to the throw at the end.
  switch (TFormValueType(in.Byte())) {
    case TFormValueType::Int32: return int32_t(in.UInt32());
    case TFormValueType::Double: return std::bit_cast<double>(uint64_t(in.UInt32()) | uint64_t(in.UInt32()) << 32);
    case TFormValueType::String: {
      // Take checks the length against the bytes left before anything is copied, so a false length
      // of billions raises EReadError instead of allocating.
      auto b = in.Take(in.UInt32());
      return std::string(b.begin(), b.end());
    }
    case TFormValueType::Ident: return TFormIdent{in.ShortString()};
    case TFormValueType::False: return false;
    case TFormValueType::True: return true;
    case TFormValueType::Binary: {
      auto b = in.Take(in.UInt32());
      return TFormBinary{{b.begin(), b.end()}};
    }
    case TFormValueType::Set: {
      TFormSet set;
      for (std::string item = in.ShortString(); !item.empty(); item = in.ShortString()) set.Items.push_back(item);
      return set;
    }
    case TFormValueType::Collection: {
      TFormCollection collection;
      for (uint8_t marker = in.Byte(); marker != 0; marker = in.Byte()) {
        if (marker != 1) throw EReadError("Bad collection item in form stream");
        // Checked per item, not per collection: at level 64 an empty collection is still accepted,
        // and the writer counts the same way.
        if (depth >= kMaxFormDepth) TooDeep();
        collection.Items.push_back(ReadProperties(in, depth + 1));
      }
      return collection;
    }
  }
  throw EReadError("Unknown value type in form stream");
}

std::vector<TFormProperty> ReadProperties(TStreamCursor& in, int depth) {
  std::vector<TFormProperty> properties;
  // Properties keep their stored order and duplicates are kept too, since the order is the one in
  // which they are applied.
  for (std::string name = in.ShortString(); !name.empty(); name = in.ShortString())
    properties.push_back({std::move(name), ReadValue(in, depth)});
  return properties;
}

// The caller has already read the class name, because that string also tells it whether another
// object follows or the list ends.
TFormObject ReadObject(TStreamCursor& in, std::string className, int depth) {
  TFormObject object;
  object.ClassName = std::move(className);
  object.Name = in.ShortString();
  object.Properties = ReadProperties(in, depth);
  for (std::string child = in.ShortString(); !child.empty(); child = in.ShortString()) {
    if (depth >= kMaxFormDepth) TooDeep();
    // child is moved from here, but the loop step assigns it anew before it is tested again.
    object.Children.push_back(ReadObject(in, std::move(child), depth + 1));
  }
  return object;
}

class TStreamWriter {
 public:
  void Byte(uint8_t b) { FOut.push_back(b); }
  void Marker(TFormValueType t) { Byte(uint8_t(t)); }

  void UInt32(uint32_t v) {
    for (int i = 0; i < 4; ++i) Byte(uint8_t(v >> (8 * i)));
  }

  void Bytes(const void* data, size_t size) {
    auto p = static_cast<const uint8_t*>(data);
    FOut.insert(FOut.end(), p, p + size);
  }

  void ShortString(const std::string& s) {
    // The length must fit one byte. A name of 256 bytes would be stored with length 0, which reads
    // as the end of a list.
    if (s.size() > 255) throw EReadError("Name too long for a form stream: " + s);
    Byte(uint8_t(s.size()));
    Bytes(s.data(), s.size());
  }

  void Value(const TFormValue& value) {
    // Overload resolution picks the Write for the type held. The bool overload matters: without
    // it, True would be promoted to int32_t and stored as the integer 1.
    std::visit([this](const auto& v) { Write(v); }, value);
  }

  void Properties(const std::vector<TFormProperty>& properties) {
    for (const auto& p : properties) {
      if (p.Name.empty()) throw EReadError("A form property needs a name");
      ShortString(p.Name);
      Value(p.Value);
    }
    Byte(0);
  }

  // The smallest object takes five bytes: class "A" with no name, properties or children is 01 41
  // 00 00 00. The last two zeros end the property list and the child list.
  void Object(const TFormObject& object) {
    if (object.ClassName.empty()) throw EReadError("A form object needs a class name");
    const TLevel level(FDepth);
    ShortString(object.ClassName);
    ShortString(object.Name);
    Properties(object.Properties);
    for (const auto& child : object.Children) Object(child);
    Byte(0);
  }

  // Moves the buffer out, so this has to be the last call on a writer.
  std::vector<uint8_t> Take() { return std::move(FOut); }

 private:
  void Write(int32_t v) {
    Marker(TFormValueType::Int32);
    UInt32(uint32_t(v));
  }
  void Write(double v) {
    auto bits = std::bit_cast<uint64_t>(v);
    Marker(TFormValueType::Double);
    UInt32(uint32_t(bits));
    UInt32(uint32_t(bits >> 32));
  }
  void Write(const std::string& v) {
    Marker(TFormValueType::String);
    UInt32(uint32_t(v.size()));
    Bytes(v.data(), v.size());
  }
  void Write(const TFormIdent& v) {
    Marker(TFormValueType::Ident);
    ShortString(v.Name);
  }
  void Write(bool v) { Marker(v ? TFormValueType::True : TFormValueType::False); }
  void Write(const TFormBinary& v) {
    Marker(TFormValueType::Binary);
    UInt32(uint32_t(v.Bytes.size()));
    Bytes(v.Bytes.data(), v.Bytes.size());
  }
  void Write(const TFormSet& v) {
    Marker(TFormValueType::Set);
    for (const auto& item : v.Items) {
      if (item.empty()) throw EReadError("An empty name cannot be a set item");
      ShortString(item);
    }
    Byte(0);
  }
  void Write(const TFormCollection& v) {
    Marker(TFormValueType::Collection);
    for (const auto& item : v.Items) {
      const TLevel level(FDepth);
      // The 1 announces an item, as the reader expects before each one. A collection holding one
      // empty item is 0E 01 00 00: marker, item, end of its properties, end of the collection.
      Byte(1);
      Properties(item);
    }
    Byte(0);
  }

  // One level deeper for as long as it lives; a stream deeper than the reader takes is refused.
  class TLevel {
   public:
    explicit TLevel(int& depth) : FDepth(++depth) {
      if (FDepth > kMaxFormDepth) {
        // A constructor that throws gets no destructor call, so the count is taken back by hand:
        // at level 64 it goes to 65, returns to 64, and then TooDeep throws.
        --FDepth;
        TooDeep();
      }
    }
    ~TLevel() { --FDepth; }
    TLevel(const TLevel&) = delete;
    TLevel& operator=(const TLevel&) = delete;

   private:
    int& FDepth;
  };

  std::vector<uint8_t> FOut;
  int FDepth = 0;
};

}  // namespace

// Defined here because comparing the items needs the complete TFormProperty, which is declared
// after TFormCollection and itself contains one.
bool TFormCollection::operator==(const TFormCollection& other) const { return Items == other.Items; }

TFormObject ReadFormStream(std::span<const uint8_t> stream) {
  TStreamCursor in(stream);
  auto signature = in.Take(sizeof kSignature);
  // Take has already raised EReadError for a stream shorter than the signature, so memcmp has its
  // four bytes.
  if (std::memcmp(signature.data(), kSignature, sizeof kSignature) != 0) throw EReadError("Not a form stream");
  std::string className = in.ShortString();
  if (className.empty()) throw EReadError("Form stream holds no object");
  TFormObject root = ReadObject(in, std::move(className), 1);
  if (!in.AtEnd()) throw EReadError("Form stream has bytes after its object");
  return root;
}

std::vector<uint8_t> WriteFormStream(const TFormObject& root) {
  TStreamWriter out;
  for (char c : kSignature) out.Byte(uint8_t(c));
  out.Object(root);
  return out.Take();
}

// The result points into root and is valid only while that tree lives unchanged.
const TFormObject* FindFormObject(const TFormObject& root, std::string_view name) {
  if (root.Name == name) return &root;
  for (const auto& child : root.Children)
    if (auto found = FindFormObject(child, name)) return found;
  return nullptr;
}

// With duplicate names the first one is returned.
const TFormProperty* FindFormProperty(const std::vector<TFormProperty>& properties, std::string_view name) {
  for (const auto& p : properties)
    if (p.Name == name) return &p;
  return nullptr;
}

namespace {

// The reference points into p, so the property must outlive the use of what the typed accessors
// return by reference.
template <class T>
const T& Expect(const TFormProperty& p, const char* what) {
  if (auto v = std::get_if<T>(&p.Value)) return *v;
  throw EReadError("Property " + p.Name + " needs " + what);
}

}  // namespace

int32_t IntValue(const TFormProperty& p) { return Expect<int32_t>(p, "an integer"); }

double DoubleValue(const TFormProperty& p) {
  // A whole number may be stored as Int32; a double holds every int32_t exactly, so 3 becomes 3.0
  // without loss.
  if (auto v = std::get_if<int32_t>(&p.Value)) return *v;
  return Expect<double>(p, "a number");
}

bool BoolValue(const TFormProperty& p) { return Expect<bool>(p, "True or False"); }
const std::string& StringValue(const TFormProperty& p) { return Expect<std::string>(p, "a string"); }
const std::string& IdentValue(const TFormProperty& p) { return Expect<TFormIdent>(p, "an identifier").Name; }
const std::vector<uint8_t>& BinaryValue(const TFormProperty& p) { return Expect<TFormBinary>(p, "binary data").Bytes; }
const std::vector<std::string>& SetValue(const TFormProperty& p) { return Expect<TFormSet>(p, "a set").Items; }
const TFormCollection& CollectionValue(const TFormProperty& p) { return Expect<TFormCollection>(p, "a collection"); }
