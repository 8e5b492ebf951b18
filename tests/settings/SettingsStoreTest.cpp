// The settings functions against the registry of the test's private Wine prefix.
#include <gtest/gtest.h>

#include <climits>

#include "settings/SettingsStore.h"
#include "tests/settings/RawRegistry.h"

namespace {

// The same key twice: as the functions take it, and as the raw calls name it.
const std::string kKey = "\\Software\\Quorvane\\LumidalTest\\Settings";
// Without the leading backslash, as RegOpenKeyExA and its kin expect a path below
// HKEY_CURRENT_USER. If this and kKey are not changed together, the raw checks look at a different
// key from the one the functions use.
constexpr char kRawKey[] = "Software\\Quorvane\\LumidalTest\\Settings";

class SettingsStoreTest : public RegistryFixture {};

// One of the three writes with its value, as a row of a table: Booleans as 0 or 1.
struct TWrite {
  // Decides which field counts: Bool and Int use Number, String uses Text. A String row must still
  // fill Number to reach Text, as in {String, 0, "x"}.
  enum TKind { Bool, Int, String } Kind;
  int32_t Number = 0;
  const char* Text = "";
};

// Passes on the result of the chosen function, and an exception goes through to the caller.
bool Write(const std::string& key, const char* name, const TWrite& write) {
  switch (write.Kind) {
    case TWrite::Bool: return WriteBoolSetting(key, name, write.Number != 0);
    case TWrite::Int: return WriteIntSetting(key, name, write.Number);
    case TWrite::String: return WriteStringSetting(key, name, write.Text);
  }
  // Each enumerator returns above, so this is reached only with a Kind outside the enum.
  return false;
}

// One stored value and what both reads make of it. Value is checked only when Error is empty; the
// Boolean expected is then Value != 0.
struct TStoredCase {
  const char* Label;
  const char* Name;
  DWORD Type;
  std::vector<BYTE> Data;
  int32_t Value;      // what ReadIntSetting gives, when nothing is raised
  std::string Error;  // what both reads raise, if anything
};

TEST_F(SettingsStoreTest, StoredTypesAsTheReadsSeeThem) {
  // The message depends on size as well as type. Wrong-typed data of up to four bytes gives the
  // data type message, longer data the fetch message: "abc" with its NUL is 4 bytes and falls in
  // the first group, "1000" with its NUL is 5 and falls in the second.
  const std::vector<TStoredCase> cases = {
      {"DWORD 2", "Glass", REG_DWORD, LittleEndian(2), 2, ""},
      {"DWORD 0", "Glass", REG_DWORD, LittleEndian(0), 0, ""},
      {"DWORD -100", "PosLeft", REG_DWORD, LittleEndian(uint32_t(-100)), -100, ""},
      {"DWORD 0x80000000", "PosTop", REG_DWORD, LittleEndian(0x80000000u), INT32_MIN, ""},
      // Malformed but of the right type: its bytes, the missing ones zero, never stray memory.
      {"DWORD of two bytes", "PosTop", REG_DWORD, {0x34, 0x12}, 0x1234, ""},
      {"text of one character", "Glass", REG_SZ, AnsiText("1"), 0, "Ungültiger Datentyp für 'Glass'"},
      {"text of three characters", "HandColor", REG_SZ, AnsiText("abc"), 0, "Ungültiger Datentyp für 'HandColor'"},
      {"text of four characters", "PosLeft", REG_SZ, AnsiText("1000"), 0, "Fehler beim Holen der Daten für 'PosLeft'"},
      {"4 binary bytes", "Transparency", REG_BINARY, {1, 0, 0, 0}, 0, "Ungültiger Datentyp für 'Transparency'"},
      {"8 binary bytes",
       "Transparency",
       REG_BINARY,
       {1, 0, 0, 0, 0, 0, 0, 0},
       0,
       "Fehler beim Holen der Daten für 'Transparency'"},
      {"QWORD", "PosLeft", REG_QWORD, {5, 0, 0, 0, 0, 0, 0, 0}, 0, "Fehler beim Holen der Daten für 'PosLeft'"},
      {"big-endian DWORD", "StayOnTop", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1}, 0, "Ungültiger Datentyp für 'StayOnTop'"},
  };
  for (const TStoredCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // Rows reuse names such as "Glass", so each starts without the key and PutRaw makes it anew
    // with this row's value alone.
    DeleteKeyTree(kRawKey);
    PutRaw(kRawKey, c.Name, c.Type, c.Data);
    // Existence does not depend on the type: even a value that neither read accepts is there.
    EXPECT_TRUE(SettingExists(kKey, c.Name));
    if (c.Error.empty()) {
      EXPECT_EQ(ReadIntSetting(kKey, c.Name), c.Value);
      // Any number but 0 is true, so -100 and 0x1234 read as true.
      EXPECT_EQ(ReadBoolSetting(kKey, c.Name), c.Value != 0);
    } else {
      EXPECT_EQ(RaisedMessage([&] { ReadIntSetting(kKey, c.Name); }), c.Error);
      EXPECT_EQ(RaisedMessage([&] { ReadBoolSetting(kKey, c.Name); }), c.Error);
    }
  }
}

TEST_F(SettingsStoreTest, AbsentValuesAndKeysReadAsDefaultsAndAreNeverCreated) {
  // First the key exists and only the values asked for are missing; the second half repeats this
  // with the whole path missing.
  PutRaw(kRawKey, "Other", REG_DWORD, LittleEndian(7));
  EXPECT_FALSE(SettingExists(kKey, "Glass"));
  EXPECT_FALSE(ReadBoolSetting(kKey, "Glass"));
  EXPECT_EQ(ReadIntSetting(kKey, "PosLeft"), 0);
  EXPECT_FALSE(DeleteSetting(kKey, "Glass"));
  EXPECT_EQ(GetRaw(kRawKey, "Other"), (TRawValue{REG_DWORD, LittleEndian(7)}));

  // Takes away the test's top key too, so the check at the end notices any level that a call
  // brings into being.
  DeleteKeyTree(kTestRoot);
  const std::string missing = "\\Software\\Quorvane\\LumidalTest\\Missing\\Deeper";
  EXPECT_FALSE(SettingExists(missing, "Glass"));
  EXPECT_FALSE(ReadBoolSetting(missing, "Glass"));
  EXPECT_EQ(ReadIntSetting(missing, "PosLeft"), 0);
  EXPECT_FALSE(DeleteSetting(missing, "Glass"));
  EXPECT_FALSE(KeyExists(kTestRoot)) << "no key on the path may come into being";
}

TEST_F(SettingsStoreTest, WritesCreateTheKeyWithEveryMissingParent) {
  const std::string deep = "\\Software\\Quorvane\\LumidalTest\\A\\B\\C";
  const std::pair<const char*, TWrite> writes[] = {
      {"WriteBoolSetting", {TWrite::Bool, 1}},
      {"WriteIntSetting", {TWrite::Int, 5}},
      {"WriteStringSetting", {TWrite::String, 0, "x"}},
  };
  for (const auto& [label, write] : writes) {
    SCOPED_TRACE(label);
    // Must stay inside the loop: otherwise the first write's key would serve the later ones, and
    // their creation of parents would go untested.
    DeleteKeyTree(kTestRoot);
    EXPECT_TRUE(Write(deep, "Value", write));
    EXPECT_TRUE(GetRaw("Software\\Quorvane\\LumidalTest\\A\\B\\C", "Value").has_value());
  }
}

TEST_F(SettingsStoreTest, IntegersAndBooleansAreFourByteLittleEndianDwords) {
  // The limits and the sign change are covered, and 0x12345678 has four different bytes: it must
  // lie in the registry as 78 56 34 12, so a wrong byte order shows.
  for (int32_t value : {INT32_MIN, -100, -1, 0, 1, 0x12345678, INT32_MAX}) {
    SCOPED_TRACE(value);
    EXPECT_TRUE(WriteIntSetting(kKey, "PosLeft", value));
    // The cast keeps the two's complement bits: -100 becomes 0xFFFFFF9C, stored as 9C FF FF FF.
    EXPECT_EQ(GetRaw(kRawKey, "PosLeft"), (TRawValue{REG_DWORD, LittleEndian(uint32_t(value))}));
    EXPECT_EQ(ReadIntSetting(kKey, "PosLeft"), value);
  }
  // Both go to the same name, so false must also replace the 1 stored just before.
  for (bool value : {true, false}) {
    SCOPED_TRACE(value);
    EXPECT_TRUE(WriteBoolSetting(kKey, "Glass", value));
    EXPECT_EQ(GetRaw(kRawKey, "Glass"), (TRawValue{REG_DWORD, LittleEndian(value ? 1 : 0)}));
    EXPECT_EQ(ReadBoolSetting(kKey, "Glass"), value);
  }
}

TEST_F(SettingsStoreTest, TextsAreStoredExactlyAsRegSzWithTheirNul) {
  // Carries the expected wide text separately, so the stored form is checked without relying on
  // ReadStringSetting to convert it back.
  struct TTextCase {
    std::string Text;     // UTF-8, as the program holds it
    std::wstring Stored;  // what the registry must hold
    bool InAnsiCodePage;  // then the ANSI call reads it back byte for byte as well
  };
  const std::vector<TTextCase> cases = {
      {"", L"", true},
      {"\"C:\\Program Files\\Lumidal\\lumidal.exe\"", L"\"C:\\Program Files\\Lumidal\\lumidal.exe\"", true},
      // Characters outside the ANSI code page must survive: the path of the executable.
      {"\"C:\\Programme\\Uhr \u00fc \u6642\u8a08\\lumidal.exe\"",
       L"\"C:\\Programme\\Uhr \u00fc \u6642\u8a08\\lumidal.exe\"", false},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_TRUE(WriteStringSetting(kKey, "QuorvaneClock", c.Text));
    // Read through the wide call, since an ANSI read could not show characters outside the code
    // page. The ASSERT must come before the result is dereferenced.
    std::optional<TWideValue> wide = GetWide(kRawKey, L"QuorvaneClock");
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(wide->Type, DWORD(REG_SZ));
    EXPECT_EQ(wide->Text, c.Stored);
    // The size is in bytes and counts the closing NUL, so the empty text takes 2 bytes, not 0.
    EXPECT_EQ(wide->Size, (c.Stored.size() + 1) * sizeof(wchar_t));
    EXPECT_EQ(ReadStringSetting(kKey, "QuorvaneClock"), c.Text);
    if (c.InAnsiCodePage) {
      EXPECT_EQ(GetRaw(kRawKey, "QuorvaneClock"), (TRawValue{REG_SZ, AnsiText(c.Text)}));
    }
  }
}

// A text as ReadStringSetting reads it: up to its first NUL, whether the data holds one at its end
// or not; a value of another type raises the wrong-type message, an absent one reads as "".
TEST_F(SettingsStoreTest, TextsReadUpToTheirFirstNulAndOtherTypesRaise) {
  // Splits each UTF-16 unit into bytes, low byte first, so L'A' becomes 41 00. It adds no NUL;
  // rows that want one append it to the text.
  const auto utf16 = [](const std::wstring& text) {
    std::vector<BYTE> bytes;
    for (wchar_t c : text) bytes.insert(bytes.end(), {BYTE(c), BYTE(c >> 8)});
    return bytes;
  };
  struct TCase {
    const char* Label;
    DWORD Type;
    std::vector<BYTE> Data;
    std::string Text, Error;
  };
  // The length 11 in the third row counts 4 letters, the NUL and the 6 characters after it;
  // without it the literal would end at the NUL. The odd row has 7 bytes: three whole units give
  // "UTC" and the lone seventh byte is dropped.
  const std::vector<TCase> cases = {
      {"with its NUL", REG_SZ, utf16(std::wstring(L"Asia/Tokyo") + L'\0'), "Asia/Tokyo", ""},
      {"without a NUL", REG_SZ, utf16(L"Asia/Tokyo"), "Asia/Tokyo", ""},
      {"a NUL within", REG_SZ, utf16(std::wstring(L"Asia\0/Tokyo", 11)), "Asia", ""},
      {"an odd byte at the end", REG_SZ, {'U', 0, 'T', 0, 'C', 0, 'x'}, "UTC", ""},
      {"no data", REG_SZ, {}, "", ""},
      {"DWORD", REG_DWORD, LittleEndian(1), "", "Ungültiger Datentyp für 'TimeZone'"},
      {"expandable text", REG_EXPAND_SZ, utf16(std::wstring(L"UTC") + L'\0'), "", "Ungültiger Datentyp für 'TimeZone'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    DeleteKeyTree(kRawKey);
    PutRawWide(kRawKey, L"TimeZone", c.Type, c.Data);
    if (c.Error.empty())
      EXPECT_EQ(ReadStringSetting(kKey, "TimeZone"), c.Text);
    else
      EXPECT_EQ(RaisedMessage([&] { ReadStringSetting(kKey, "TimeZone"); }), c.Error);
  }
  // Now the key itself is missing, not just the value, and the read still gives "" instead of
  // raising.
  DeleteKeyTree(kRawKey);
  EXPECT_EQ(ReadStringSetting(kKey, "TimeZone"), "");
}

TEST_F(SettingsStoreTest, AWriteReplacesAValueOfAnotherType) {
  struct TReplaceCase {
    const char* Name;
    DWORD BeforeType;
    std::vector<BYTE> BeforeData;
    TWrite Write;
    TRawValue After;
  };
  // Each row changes the type, and the second also shrinks the data from 8 bytes to 4. -5 is
  // 0xFFFFFFFB, so FB FF FF FF must be all that remains.
  const std::vector<TReplaceCase> cases = {
      {"Glass", REG_SZ, AnsiText("1"), {TWrite::Bool, 1}, {REG_DWORD, LittleEndian(1)}},
      {"PosLeft", REG_QWORD, {5, 0, 0, 0, 0, 0, 0, 0}, {TWrite::Int, -5}, {REG_DWORD, LittleEndian(uint32_t(-5))}},
      {"QuorvaneClock", REG_DWORD, LittleEndian(1), {TWrite::String, 0, "\"a\""}, {REG_SZ, AnsiText("\"a\"")}},
  };
  for (const TReplaceCase& c : cases) {
    SCOPED_TRACE(c.Name);
    PutRaw(kRawKey, c.Name, c.BeforeType, c.BeforeData);
    EXPECT_TRUE(Write(kKey, c.Name, c.Write));
    // Compares the type along with the bytes, so new data under the old type would fail.
    EXPECT_EQ(GetRaw(kRawKey, c.Name), c.After);
  }
}

TEST_F(SettingsStoreTest, DeleteSettingRemovesOnlyAValueThatIsThere) {
  // The text names another copy's path: the deletion goes by the value's name, whatever it holds.
  PutRaw(kRawKey, "QuorvaneClock", REG_SZ, AnsiText("\"D:\\Other copy\\lumidal.exe\""));
  PutRaw(kRawKey, "Glass", REG_DWORD, LittleEndian(1));
  EXPECT_TRUE(DeleteSetting(kKey, "QuorvaneClock"));
  EXPECT_FALSE(GetRaw(kRawKey, "QuorvaneClock").has_value());
  EXPECT_FALSE(SettingExists(kKey, "QuorvaneClock"));
  // A second deletion finds nothing and says so by its result, without raising.
  EXPECT_FALSE(DeleteSetting(kKey, "QuorvaneClock"));
  EXPECT_EQ(GetRaw(kRawKey, "Glass"), (TRawValue{REG_DWORD, LittleEndian(1)}));
}

TEST_F(SettingsStoreTest, DataTheRegistryRefusesRaisesTheSetError) {
  // The registry refuses value names longer than 16383 characters once the key is open.
  const std::string tooLong(16384, 'n');
  // The message carries the whole name, all 16384 characters, not a shortened one.
  const std::string message = "Fehler beim Setzen der Daten für '" + tooLong + "'";
  EXPECT_EQ(RaisedMessage([&] { WriteBoolSetting(kKey, tooLong, true); }), message);
  EXPECT_EQ(RaisedMessage([&] { WriteIntSetting(kKey, tooLong, 1); }), message);
  EXPECT_EQ(RaisedMessage([&] { WriteStringSetting(kKey, tooLong, "x"); }), message);

  // A text that is not valid UTF-8 has no exact form to store: refused rather than mangled.
  EXPECT_EQ(RaisedMessage([&] { WriteStringSetting(kKey, "QuorvaneClock", "\"C:\\Uhr \xC3\x28.exe\""); }),
            "Fehler beim Setzen der Daten für 'QuorvaneClock'");

  HKEY key = nullptr;
  // Succeeds because the refused writes had already opened, and so created, the key; what they
  // must not leave is a value in it.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kRawKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  // Starts at a number other than 0, so a query that fails cannot pass for an empty key.
  DWORD values = 99;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(key);
  EXPECT_EQ(values, 0u) << "nothing may be stored by a refused write";
}

// The clock's own keys, written through the names the program uses and checked under the names
// the registry must show. Runs in the test prefix, which no clock uses; the keys are removed
// before and after.
class SettingsSchemaTest : public RegistryFixture {
 protected:
  // These names are spelled out instead of taken from the program's constants, so a change to
  // kSettingsKey or kRunKey makes the test fail.
  static constexpr char kSettingsRaw[] = "Software\\Quorvane\\Lumidal\\Settings";
  static constexpr char kProductRaw[] = "Software\\Quorvane\\Lumidal";
  static constexpr char kRunRaw[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

  // Notes which shared keys exist before the test can create them; TearDown removes only those
  // that were absent here.
  void SetUp() override {
    RegistryFixture::SetUp();
    FProductKeyExisted = KeyExists(kProductRaw);
    FRunKeyExisted = KeyExists(kRunRaw);
    DeleteKeyTree(kSettingsRaw);
  }
  // Undoes the test from the inside out, with the base class last. Settings must go before the
  // product key, as RegDeleteKeyA refuses a key that still has subkeys.
  void TearDown() override {
    DeleteKeyTree(kSettingsRaw);
    if (!FProductKeyExisted) RegDeleteKeyA(HKEY_CURRENT_USER, kProductRaw);
    HKEY run = nullptr;
    // Removes just the one value, so other entries under Run stay. KEY_SET_VALUE is the right that
    // deleting a value needs, and if the key does not exist the block is skipped.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunRaw, 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
      RegDeleteValueA(run, "QuorvaneClock");
      RegCloseKey(run);
    }
    if (!FRunKeyExisted) RegDeleteKeyA(HKEY_CURRENT_USER, kRunRaw);
    RegistryFixture::TearDown();
  }

 private:
  bool FProductKeyExisted = false;
  bool FRunKeyExisted = false;
};

TEST_F(SettingsSchemaTest, ValuesLieUnderTheClocksKeys) {
  // Pairs each constant the program uses with the literal name that must appear in the registry.
  const std::vector<std::pair<const char*, const char*>> values = {
      {kPosLeft, "PosLeft"},           {kPosTop, "PosTop"},       {kGlass, "Glass"},
      {kStayOnTop, "StayOnTop"},       {kOnDesktop, "OnDesktop"}, {kHandColor, "HandColor"},
      {kTransparency, "Transparency"},
  };
  int32_t n = 0;
  for (const auto& [name, stored] : values) {
    SCOPED_TRACE(stored);
    // The number rises with each row, from 1 for PosLeft to 7 for Transparency, so the raw check
    // recognises this row's own write.
    EXPECT_TRUE(WriteIntSetting(kSettingsKey, name, ++n));
    EXPECT_EQ(GetRaw(kSettingsRaw, stored), (TRawValue{REG_DWORD, LittleEndian(uint32_t(n))}));
  }
  // The quotes belong to the stored text and must come back with it.
  EXPECT_TRUE(WriteStringSetting(kRunKey, kAutostartValue, "\"C:\\lumidal.exe\""));
  EXPECT_EQ(GetRaw(kRunRaw, "QuorvaneClock"), (TRawValue{REG_SZ, AnsiText("\"C:\\lumidal.exe\"")}));
}

}  // namespace
