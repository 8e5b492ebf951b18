// Each clock's key below the product's key, in the registry of the test's private Wine prefix: the
// further clocks found by their keys' names, each clock's values in its own key, and one clock
// forgotten with its whole key while every other key stays.
#include <gtest/gtest.h>

#include "settings/RegistrySettings.h"
#include "settings/SettingsStore.h"
#include "tests/settings/RawRegistry.h"

namespace {

constexpr char kProductRaw[] = "Software\\Quorvane\\Lumidal";
constexpr char kSettingsRaw[] = "Software\\Quorvane\\Lumidal\\Settings";

// Works on the clock's own product key, which no clock uses in the test prefix; it is removed
// before and after.
class RegistryClockStoreTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    DeleteKeyTree(kProductRaw);
  }
  void TearDown() override {
    DeleteKeyTree(kProductRaw);
    RegistryFixture::TearDown();
  }
  static void PutDword(const std::string& key, const char* name, uint32_t value) {
    PutRaw((std::string(kProductRaw) + "\\" + key).c_str(), name, REG_DWORD, LittleEndian(value));
  }
  static std::optional<TRawValue> Stored(const std::string& key, const char* name) {
    return GetRaw((std::string(kProductRaw) + "\\" + key).c_str(), name);
  }
};

TEST_F(RegistryClockStoreTest, StoredClocksAreTheFurtherClocksKeysInOrder) {
  TRegistryClockStore store;
  EXPECT_EQ(store.StoredClocks(), std::vector<int>{}) << "no product key";
  MakeKey(kSettingsRaw);
  EXPECT_EQ(store.StoredClocks(), std::vector<int>{}) << "the first clock alone";

  for (const char* key : {"Clock12", "Clock3", "clock2", "CLOCK5", "Clock7\\Deeper", "Clock1", "Clock01", "Clock",
                          "Clock4x", "Other", "Other\\Clock9", "Clock2147483648"})
    MakeKey((std::string(kProductRaw) + "\\" + key).c_str());
  EXPECT_EQ(store.StoredClocks(), (std::vector<int>{2, 3, 5, 7, 12}));
}

TEST_F(RegistryClockStoreTest, EachClocksValuesLieInItsOwnKey) {
  EXPECT_EQ(ClockKey(1), kSettingsKey);
  EXPECT_EQ(ClockKey(2), "\\Software\\Quorvane\\Lumidal\\Clock2");
  PutDword("Settings", "PosLeft", 7);

  TRegistryClockStore store;
  const std::unique_ptr<TSettingsPort> second = store.Settings(2);
  EXPECT_FALSE(second->Exists(kPosLeft)) << "the first clock's value is not the second's";
  EXPECT_TRUE(second->WriteInt(kPosLeft, -40));
  EXPECT_TRUE(second->WriteBool(kGlass, true));
  EXPECT_TRUE(second->WriteString(kTimeZone, "Asia/Tokyo"));
  EXPECT_EQ(Stored("Clock2", "PosLeft"), (TRawValue{REG_DWORD, LittleEndian(uint32_t(-40))}));
  EXPECT_EQ(Stored("Clock2", "Glass"), (TRawValue{REG_DWORD, LittleEndian(1)}));
  EXPECT_EQ(Stored("Clock2", "TimeZone"), (TRawValue{REG_SZ, AnsiText("Asia/Tokyo")}));
  EXPECT_EQ(second->ReadInt(kPosLeft), -40);
  EXPECT_EQ(second->ReadString(kTimeZone), "Asia/Tokyo");

  EXPECT_EQ(KeysBelow(kSettingsRaw), std::vector<std::string>{});
  EXPECT_EQ(Stored("Settings", "PosLeft"), (TRawValue{REG_DWORD, LittleEndian(7)}));
  EXPECT_FALSE(Stored("Settings", "Glass").has_value());
  EXPECT_EQ(store.Settings(1)->ReadInt(kPosLeft), 7);
  EXPECT_EQ(TRegistrySettings().ReadInt(kPosLeft), 7) << "the default key is the first clock's";
  EXPECT_EQ(store.StoredClocks(), std::vector<int>{2});

  // A key whose name differs in case alone is the same key.
  PutDword("clock5", "PosTop", 9);
  EXPECT_EQ(store.Settings(5)->ReadInt(kPosTop), 9);
}

TEST_F(RegistryClockStoreTest, ForgetRemovesTheClocksKeyAndLeavesEveryOther) {
  TRegistryClockStore store;
  EXPECT_TRUE(store.Forget(2)) << "nothing stored";
  EXPECT_FALSE(KeyExists(kProductRaw)) << "and nothing made";

  PutDword("Settings", "PosLeft", 1);
  PutDword("Clock2", "PosLeft", 2);
  PutDword("Clock3", "PosLeft", 3);
  PutDword("Clock3\\Deep\\Deeper", "PosLeft", 33);
  PutDword("Clock30", "PosLeft", 30);
  PutDword("clock4", "PosLeft", 4);
  PutDword("Other", "PosLeft", 5);
  PutRaw(kProductRaw, "Own", REG_DWORD, LittleEndian(6));

  EXPECT_TRUE(store.Forget(3));
  EXPECT_EQ(KeysBelow(kProductRaw), (std::vector<std::string>{"Clock2", "Clock30", "Other", "Settings", "clock4"}));
  EXPECT_FALSE(store.Settings(3)->Exists(kPosLeft));
  EXPECT_TRUE(store.Forget(4)) << "a key named in another case";
  EXPECT_TRUE(store.Forget(3)) << "already gone";
  EXPECT_EQ(store.StoredClocks(), (std::vector<int>{2, 30}));

  // The first clock's values are never forgotten, nor is anything under a number no clock has.
  for (int number : {1, 0, -1}) EXPECT_FALSE(store.Forget(number)) << number;
  EXPECT_EQ(KeysBelow(kProductRaw), (std::vector<std::string>{"Clock2", "Clock30", "Other", "Settings"}));
  EXPECT_EQ(Stored("Settings", "PosLeft"), (TRawValue{REG_DWORD, LittleEndian(1)}));
  EXPECT_EQ(Stored("Clock2", "PosLeft"), (TRawValue{REG_DWORD, LittleEndian(2)}));
  EXPECT_EQ(Stored("Clock30", "PosLeft"), (TRawValue{REG_DWORD, LittleEndian(30)}));
  EXPECT_EQ(GetRaw(kProductRaw, "Own"), (TRawValue{REG_DWORD, LittleEndian(6)}));
}

}  // namespace
