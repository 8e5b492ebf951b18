#pragma once
// The clock window as the program makes it, from its real stream, with the clock's settings
// cleared in the registry of the test's Wine prefix before and after each test.
#include <gtest/gtest.h>

#include <cstring>

#include "app/ClockWindow.h"
#include "settings/SettingsStore.h"
#include "tests/support/WinTestSupport.h"

constexpr char kTitle[] = "Quorvane Desktop Clock";

inline void ClearSettings() {
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Quorvane\\Lumidal");
  DeleteSetting(kRunKey, kAutostartValue);
}

// Stores a text (REG_SZ) where the clock expects a number: ASSERT_TRUE(StoreText(...)).
inline ::testing::AssertionResult StoreText(const char* name, const char* text) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Quorvane\\Lumidal\\Settings", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return ::testing::AssertionFailure() << "cannot create the settings key for " << name;
  const LONG result =
      RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(strlen(text) + 1));
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return ::testing::AssertionFailure() << "cannot store " << name;
  return ::testing::AssertionSuccess();
}

class ClockWindowTest : public TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    Application->SetTitle(kTitle);
    RegisterClockClasses();
    ClearSettings();
  }
  void TearDown() override {
    TAppTest::TearDown();
    Form1 = nullptr;
    ClearSettings();
  }

  // The window as the program makes it; an error in FormCreate is shown in the error box.
  TForm1& Create() {
    Application->CreateForm(Form1);
    return *Form1;
  }

  // The checked item of a submenu.
  static TMenuItem* Checked(TMenuItem* submenu) {
    for (int i = 0; i < submenu->Count(); ++i)
      if (submenu->Items(i)->Checked()) return submenu->Items(i);
    return nullptr;
  }

  // Whether the clock's settings hold the value `name` as expected, read as ReadIntSetting or
  // ReadBoolSetting reads it; the failure says what is there instead. Checked at the caller's line:
  // EXPECT_TRUE(StoredIs(kPosLeft, 300)).
  static ::testing::AssertionResult StoredIs(const char* name, int32_t expected) {
    if (!SettingExists(kSettingsKey, name)) return ::testing::AssertionFailure() << name << " is not stored";
    const int32_t stored = ReadIntSetting(kSettingsKey, name);
    if (stored != expected) return ::testing::AssertionFailure() << name << " holds " << stored << ", not " << expected;
    return ::testing::AssertionSuccess();
  }
  static ::testing::AssertionResult StoredBoolIs(const char* name, bool expected) {
    if (!SettingExists(kSettingsKey, name)) return ::testing::AssertionFailure() << name << " is not stored";
    const bool stored = ReadBoolSetting(kSettingsKey, name);
    if (stored != expected) return ::testing::AssertionFailure() << name << " holds " << stored << ", not " << expected;
    return ::testing::AssertionSuccess();
  }
};
