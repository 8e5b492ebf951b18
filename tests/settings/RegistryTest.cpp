// The registry class on its own, for what the settings functions cannot reach.
#include <gtest/gtest.h>

#include "forms/Registry.h"
#include "tests/settings/RawRegistry.h"

namespace {

class RegistryTest : public RegistryFixture {};

TEST_F(RegistryTest, OpenKeyCreatesOnlyWhenAskedTo) {
  TRegistry registry(KEY_READ | KEY_WRITE);
  EXPECT_EQ(registry.RootKey(), HKEY_CURRENT_USER);
  EXPECT_FALSE(registry.OpenKey("\\Software\\Quorvane\\LumidalTest\\Deep", false));
  EXPECT_EQ(registry.CurrentKey(), nullptr);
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
  EXPECT_EQ(RaisedMessage([&] { registry.WriteBool("Glass", true); }), "Fehler beim Setzen der Daten für 'Glass'");
  EXPECT_EQ(RaisedMessage([&] { registry.WriteInteger("Glass", 1); }), "Fehler beim Setzen der Daten für 'Glass'");
  EXPECT_EQ(RaisedMessage([&] { registry.WriteString("Glass", "1"); }), "Fehler beim Setzen der Daten für 'Glass'");
  EXPECT_FALSE(registry.DeleteValue("Glass"));
  EXPECT_EQ(GetRaw("Software\\Quorvane\\LumidalTest\\Read", "Glass"), (TRawValue{REG_DWORD, LittleEndian(7)}));
}

TEST_F(RegistryTest, WithoutAnOpenKeyValueOperationsFailCleanly) {
  TRegistry registry(KEY_READ | KEY_WRITE);
  EXPECT_FALSE(registry.OpenKey("\\Software\\Quorvane\\LumidalTest\\Missing", false));
  EXPECT_FALSE(registry.ValueExists("Glass"));
  EXPECT_EQ(RaisedMessage([&] { registry.ReadInteger("Glass"); }), "Fehler beim Holen der Daten für 'Glass'");
  EXPECT_EQ(RaisedMessage([&] { registry.WriteInteger("Glass", 1); }), "Fehler beim Setzen der Daten für 'Glass'");
  EXPECT_FALSE(registry.DeleteValue("Glass"));
}

}  // namespace
