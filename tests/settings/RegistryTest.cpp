// The registry class on its own, for what the settings functions cannot reach: opening keys, the
// rights a key was opened with, the keys below a key and their deletion.
#include <gtest/gtest.h>

#include <algorithm>

#include "forms/Registry.h"
#include "tests/settings/RawRegistry.h"

namespace {

// Exercises TRegistry directly on the registry: tests lay out keys and values with helpers such as
// PutRaw and MakeKey, act through a TRegistry object, and compare the outcome with what raw calls
// such as GetRaw and KeysBelow see. Access rights are fixed in the constructor, while OpenKey
// chooses the current key that value operations work on, so it has to succeed before them.
// GetKeyNames and DeleteKey also work without a current key and then start at the root key. The
// tests' own keys lie below Software\Quorvane\LumidalTest, and the first test needs that branch to
// be absent when it starts.
class RegistryTest : public RegistryFixture {};

TEST_F(RegistryTest, OpenKeyCreatesOnlyWhenAskedTo) {
  TRegistry registry(KEY_READ | KEY_WRITE);
  EXPECT_EQ(registry.RootKey(), HKEY_CURRENT_USER);
  EXPECT_FALSE(registry.OpenKey("\\Software\\Quorvane\\LumidalTest\\Deep", false));
  EXPECT_EQ(registry.CurrentKey(), nullptr);
  // Looks at the top of the path, so a failed open that had made just some of the parents would
  // show as well.
  EXPECT_FALSE(KeyExists(kTestRoot));

  EXPECT_TRUE(registry.OpenKey("\\Software\\Quorvane\\LumidalTest\\Deep", true));
  EXPECT_NE(registry.CurrentKey(), nullptr);
  registry.WriteInteger("Value", 3);
  registry.CloseKey();
  EXPECT_EQ(registry.CurrentKey(), nullptr);
  // The same key, named without the leading backslash.
  EXPECT_TRUE(registry.OpenKey("Software\\Quorvane\\LumidalTest\\Deep", false));
  EXPECT_EQ(registry.ReadInteger("Value"), 3);
}

TEST_F(RegistryTest, AKeyOpenedForReadingRefusesEveryChange) {
  PutRaw("Software\\Quorvane\\LumidalTest\\Read", "Glass", REG_DWORD, LittleEndian(7));
  TRegistry registry(KEY_READ);
  ASSERT_TRUE(registry.OpenKey("\\Software\\Quorvane\\LumidalTest\\Read", false));
  EXPECT_EQ(registry.ReadInteger("Glass"), 7);
  // Writing true would store 1, so the 7 checked at the end would expose a write that got through
  // before the error.
  EXPECT_EQ(RaisedMessage([&] { registry.WriteBool("Glass", true); }), "Fehler beim Setzen der Daten für 'Glass'");
  EXPECT_EQ(RaisedMessage([&] { registry.WriteInteger("Glass", 1); }), "Fehler beim Setzen der Daten für 'Glass'");
  EXPECT_EQ(RaisedMessage([&] { registry.WriteString("Glass", "1"); }), "Fehler beim Setzen der Daten für 'Glass'");
  // A refused deletion is reported by the result, whereas a refused write raises.
  EXPECT_FALSE(registry.DeleteValue("Glass"));
  EXPECT_EQ(GetRaw("Software\\Quorvane\\LumidalTest\\Read", "Glass"), (TRawValue{REG_DWORD, LittleEndian(7)}));
}

TEST_F(RegistryTest, WithoutAnOpenKeyValueOperationsFailCleanly) {
  TRegistry registry(KEY_READ | KEY_WRITE);
  // The failed open leaves no current key, so the calls below fail for that reason although the
  // object holds both rights.
  EXPECT_FALSE(registry.OpenKey("\\Software\\Quorvane\\LumidalTest\\Missing", false));
  EXPECT_FALSE(registry.ValueExists("Glass"));
  EXPECT_EQ(RaisedMessage([&] { registry.ReadInteger("Glass"); }), "Fehler beim Holen der Daten für 'Glass'");
  EXPECT_EQ(RaisedMessage([&] { registry.WriteInteger("Glass", 1); }), "Fehler beim Setzen der Daten für 'Glass'");
  EXPECT_FALSE(registry.DeleteValue("Glass"));
}

// The names as GetKeyNames lists them, sorted (the registry's own order is its choice).
#define SortedKeyNames(registry) SortedKeyNames_(__FILE__, __LINE__, registry)
// The macro passes the caller's file and line, so a failure in here is traced to the listing that
// caused it. If GetKeyNames throws, the failure is recorded and the list comes back empty.
std::vector<std::string> SortedKeyNames_(const char* file, int line, const TRegistry& registry) {
  const ::testing::ScopedTrace trace(file, line, "the key names listed here");
  std::vector<std::string> names;
  EXPECT_NO_THROW(names = registry.GetKeyNames());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(RegistryTest, GetKeyNamesListsTheKeysDirectlyBelowInUtf8) {
  MakeKey("Software\\Quorvane\\LumidalTest\\Names\\A");
  // Makes two levels; only "b" may be listed, as "Deeper" is not directly below Names.
  MakeKey("Software\\Quorvane\\LumidalTest\\Names\\b\\Deeper");
  PutRaw("Software\\Quorvane\\LumidalTest\\Names", "NotAKey", REG_DWORD, LittleEndian(1));
  HKEY made = nullptr;  // a name outside the ANSI code page, made through the Unicode call
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Quorvane\\LumidalTest\\Names\\Uhr \u00fc \u6642\u8a08", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(made);

  TRegistry registry(KEY_READ);
  ASSERT_TRUE(registry.OpenKey("\\Software\\Quorvane\\LumidalTest\\Names", false));
  // The sort goes by bytes, hence capitals first: 'A' is 0x41, 'U' 0x55 and 'b' 0x62.
  EXPECT_EQ(SortedKeyNames(registry), (std::vector<std::string>{"A", "Uhr \u00fc \u6642\u8a08", "b"}));
  // The leading backslash makes the path start at the root key, although Names is still open.
  ASSERT_TRUE(registry.OpenKey("\\Software\\Quorvane\\LumidalTest\\Names\\A", false));
  EXPECT_EQ(SortedKeyNames(registry), std::vector<std::string>{});
  // Without an open key, the root key's.
  registry.CloseKey();
  // Looks for one name only, since the other keys below HKEY_CURRENT_USER depend on the system.
  const std::vector<std::string> root = SortedKeyNames(registry);
  EXPECT_NE(std::find(root.begin(), root.end(), "Software"), root.end());

  // A key opened without the right to list its keys.
  TRegistry writeOnly(KEY_WRITE);
  // KEY_WRITE is enough to open the key; the missing right to enumerate shows only when the keys
  // are listed.
  ASSERT_TRUE(writeOnly.OpenKey("\\Software\\Quorvane\\LumidalTest\\Names", false));
  EXPECT_EQ(RaisedMessage([&] { writeOnly.GetKeyNames(); }), "Fehler beim Holen der Unterschlüssel");
}

TEST_F(RegistryTest, DeleteKeyRemovesTheKeyWithEverythingBelowIt) {
  PutRaw("Software\\Quorvane\\LumidalTest\\Gone", "Glass", REG_DWORD, LittleEndian(1));
  PutRaw("Software\\Quorvane\\LumidalTest\\Gone\\Deep\\Deeper", "PosLeft", REG_DWORD, LittleEndian(2));
  PutRaw("Software\\Quorvane\\LumidalTest\\Stays", "Glass", REG_DWORD, LittleEndian(3));
  // Shares its first letters with "Gone", so a deletion that matched by prefix would take it too.
  PutRaw("Software\\Quorvane\\LumidalTest\\Gone2", "Glass", REG_DWORD, LittleEndian(4));
  PutRaw("Software\\Quorvane\\LumidalTest", "Own", REG_DWORD, LittleEndian(5));

  TRegistry registry(KEY_READ | KEY_WRITE);
  ASSERT_TRUE(registry.OpenKey("\\Software\\Quorvane\\LumidalTest", false));
  // The path is relative to the open key. RegDeleteKey refuses a key that still has subkeys, so
  // Deep\Deeper and Deep must go before Gone itself can.
  EXPECT_TRUE(registry.DeleteKey("Gone"));
  EXPECT_EQ(KeysBelow(kTestRoot), (std::vector<std::string>{"Gone2", "Stays"}));
  EXPECT_TRUE(registry.DeleteKey("Gone")) << "a key that is not there is gone";
  // Here the parent is missing as well, which still counts as gone.
  EXPECT_TRUE(registry.DeleteKey("Missing\\Deeper"));
  // An empty path would name the open key itself.
  EXPECT_FALSE(registry.DeleteKey(""));
  EXPECT_FALSE(registry.DeleteKey("\\"));
  EXPECT_EQ(GetRaw(kTestRoot, "Own"), (TRawValue{REG_DWORD, LittleEndian(5)}));
  EXPECT_EQ(GetRaw("Software\\Quorvane\\LumidalTest\\Stays", "Glass"), (TRawValue{REG_DWORD, LittleEndian(3)}));

  // Without an open key the path starts at the root key.
  registry.CloseKey();
  EXPECT_TRUE(registry.DeleteKey("\\Software\\Quorvane\\LumidalTest\\Gone2"));
  EXPECT_EQ(KeysBelow(kTestRoot), std::vector<std::string>{"Stays"});
}

}  // namespace
