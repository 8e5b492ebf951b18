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

inline void StoreText(const char* name, const char* text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Quorvane\\Lumidal\\Settings", 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(strlen(text) + 1));
  RegCloseKey(key);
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

  static int32_t Stored(const char* name) {
    EXPECT_TRUE(SettingExists(kSettingsKey, name)) << name;
    return ReadIntSetting(kSettingsKey, name);
  }
};
