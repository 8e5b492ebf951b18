// Menu items' check marks and the steps of choosing an item; the real popup menu, driven by keys.
#include "tests/forms/FormsTestSupport.h"

namespace {

using TLog = std::vector<std::string>;

// --- The steps of choosing an item -------------------------------------------------------------

// A menu built in code:
//   A B C  radio, AutoCheck, group 0     D  radio, AutoCheck, group 1
//   E      AutoCheck only                F  radio without AutoCheck, group 2
//   G      a plain command               Sub > X  radio, AutoCheck, group 0, in a submenu
class TMenuFixture {
 public:
  TMenuFixture() {
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "Sub"}) {
      auto item = new TMenuItem(&FMenu);
      item->SetName(name);
      item->SetCaption(name);
      item->SetOnClick([this](TObject* sender) { FClicked.push_back(static_cast<TMenuItem*>(sender)->Name()); });
      FMenu.Items()->Add(item);
    }
    auto x = new TMenuItem(&FMenu);
    x->SetName("X");
    x->SetOnClick([this](TObject*) { FClicked.push_back("X"); });
    Item("Sub")->Add(x);
    for (const char* name : {"A", "B", "C", "D", "E", "X"}) Item(name)->SetAutoCheck(true);
    for (const char* name : {"A", "B", "C", "D", "F", "X"}) Item(name)->SetRadioItem(true);
    Item("D")->SetGroupIndex(1);
    Item("F")->SetGroupIndex(2);
    for (const char* name : {"A", "D", "X"}) Item(name)->SetChecked(true);
    FClicked.clear();
  }

  TMenuItem* Item(const std::string& name) { return static_cast<TMenuItem*>(FMenu.FindComponent(name)); }

  // The check marks, e.g. "A+ B- C- D+ E- F- G- X+".
  std::string Checks() {
    std::string s;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "X"})
      s += std::string(s.empty() ? "" : " ") + name + (Item(name)->Checked() ? "+" : "-");
    return s;
  }

  TPopupMenu FMenu{nullptr};
  TLog FClicked;
};

TEST(MenuSteps, ChoosingAnItemOverATable) {
  struct TCase {
    TLog Chosen;
    std::string Checks;
  };
  const TCase cases[] = {
      {{}, "A+ B- C- D+ E- F- G- X+"},
      // a radio item unchecks its group, not another group, not another submenu
      {{"B"}, "A- B+ C- D+ E- F- G- X+"},
      {{"B", "C"}, "A- B- C+ D+ E- F- G- X+"},
      // choosing the checked radio item keeps it checked; its handler still runs
      {{"A"}, "A+ B- C- D+ E- F- G- X+"},
      {{"X"}, "A+ B- C- D+ E- F- G- X+"},
      {{"B", "B"}, "A- B+ C- D+ E- F- G- X+"},
      // AutoCheck alone toggles
      {{"E"}, "A+ B- C- D+ E+ F- G- X+"},
      {{"E", "E"}, "A+ B- C- D+ E- F- G- X+"},
      // a radio item without AutoCheck and a plain command change no check mark
      {{"F"}, "A+ B- C- D+ E- F- G- X+"},
      {{"G"}, "A+ B- C- D+ E- F- G- X+"},
  };
  for (const auto& c : cases) {
    TMenuFixture menu;
    for (const auto& name : c.Chosen) menu.Item(name)->Click();
    EXPECT_EQ(menu.Checks(), c.Checks) << ::testing::PrintToString(c.Chosen);
    EXPECT_EQ(menu.FClicked, c.Chosen) << "each choice runs its handler once, with the item as sender";
  }
}

TEST(MenuSteps, TheHandlerSeesTheCheckMarksAlreadyChanged) {
  TMenuFixture menu;
  std::string seen;
  menu.Item("B")->SetOnClick([&](TObject*) { seen = menu.Checks(); });
  menu.Item("B")->Click();
  EXPECT_EQ(seen, "A- B+ C- D+ E- F- G- X+");
}

TEST(MenuSteps, CheckMarksSetFromCodeRunNoHandler) {
  TMenuFixture menu;
  menu.Item("C")->SetChecked(true);
  menu.Item("E")->SetChecked(true);
  menu.Item("C")->SetChecked(false);
  EXPECT_EQ(menu.Checks(), "A- B- C- D+ E+ F- G- X+");
  EXPECT_TRUE(menu.FClicked.empty());

  // A checked item that becomes a radio item, or joins a group, clears that group: the order in
  // which a stream sets the values does not matter.
  menu.Item("E")->SetRadioItem(true);
  EXPECT_EQ(menu.Checks(), "A- B- C- D+ E+ F- G- X+");
  menu.Item("A")->SetChecked(true);
  EXPECT_EQ(menu.Checks(), "A+ B- C- D+ E- F- G- X+");
  menu.Item("D")->SetGroupIndex(0);
  EXPECT_EQ(menu.Checks(), "A- B- C- D+ E- F- G- X+");
  EXPECT_TRUE(menu.FClicked.empty());
}

TEST(MenuSteps, DestroyedItemsLeaveTheTree) {
  TMenuFixture menu;
  TMenuItem* sub = menu.Item("Sub");
  TMenuItem* x = menu.Item("X");
  delete menu.Item("B");
  EXPECT_EQ(menu.FMenu.Items()->Count(), 7);
  EXPECT_EQ(menu.FMenu.Items()->IndexOf(menu.Item("C")), 1);
  delete sub;
  EXPECT_EQ(x->Parent(), nullptr);
  x->SetChecked(true);  // a radio item without a parent has no group to clear
  EXPECT_TRUE(x->Checked());
}

// --- The real popup menu -----------------------------------------------------------------------

using PopupTest = TFormsTest;

HWND OpenMenuWindow() {
  HWND menu = FindWindowW(L"#32768", nullptr);
  return menu && IsWindowVisible(menu) ? menu : nullptr;
}

void PressKey(WORD key) {
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_KEYBOARD;
  input[0].ki.wVk = input[1].ki.wVk = key;
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof(INPUT));
}

// Drives the open menu from the test form's timer, which ticks inside the menu's loop: records
// where the menu window stands, then presses one key per tick; key 0 ends the menu instead.
struct TMenuDriver {
  std::vector<WORD> Keys;
  size_t Next = 0;
  RECT Where{};
  int TicksWhileOpen = 0;

  void Attach() {
    TestForm1->OnTick = [this](int) {
      HWND menu = OpenMenuWindow();
      if (!menu) return;
      if (TicksWhileOpen++ == 0) GetWindowRect(menu, &Where);
      if (Next < Keys.size()) {
        WORD key = Keys[Next++];
        if (key == 0)
          EndMenu();
        else
          PressKey(key);
      }
    };
  }
};

TEST_F(PopupTest, OpensAtThePointAndRunsTheChosenItemAfterClosing) {
  Application->CreateForm(TestForm1);
  TestForm1->Show();
  TMenuDriver driver;
  // First, (separator), Sub > A, B: down to Sub, into it, down to B, choose.
  driver.Keys = {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN};
  driver.Attach();
  bool openWhileClicked = true;
  TestForm1->RadioB->SetOnClick([&](TObject* sender) {
    openWhileClicked = OpenMenuWindow() != nullptr;
    TestForm1->Clicked.push_back(sender);
  });
  TestForm1->PopupMenu1->Popup(200, 150);

  EXPECT_EQ(driver.Where.left, 200);
  EXPECT_EQ(driver.Where.top, 150);
  EXPECT_GE(driver.TicksWhileOpen, 5) << "timer ticks go on while the menu is open";
  EXPECT_EQ(TestForm1->Clicked, (std::vector<TObject*>{TestForm1->RadioB}));
  EXPECT_FALSE(openWhileClicked) << "the handler runs once the menu has closed";
  EXPECT_FALSE(TestForm1->RadioA->Checked());
  EXPECT_TRUE(TestForm1->RadioB->Checked());
  EXPECT_EQ(OpenMenuWindow(), nullptr);
}

TEST_F(PopupTest, ACancelledMenuRunsNothing) {
  Application->CreateForm(TestForm1);
  TMenuDriver driver;
  driver.Keys = {VK_DOWN, 0};
  driver.Attach();
  TestForm1->PopupMenu1->Popup(300, 250);
  EXPECT_EQ(driver.Where.left, 300);
  EXPECT_EQ(driver.Where.top, 250);
  EXPECT_TRUE(TestForm1->Clicked.empty());
  EXPECT_TRUE(TestForm1->RadioA->Checked());

  // The menu opens again after a cancel, and a disabled item cannot be chosen: Up goes round to
  // the last item, which is disabled.
  driver = TMenuDriver{};
  driver.Keys = {VK_UP, VK_RETURN, 0};
  driver.Attach();
  TestForm1->PopupMenu1->Popup(300, 250);
  EXPECT_GE(driver.TicksWhileOpen, 1);
  EXPECT_TRUE(TestForm1->Clicked.empty());
}

TEST_F(PopupTest, AnErrorInTheChosenItemsHandlerIsShown) {
  Application->SetTitle("Menu errors");
  TBoxWatcher watcher("Menu errors");
  Application->CreateForm(TestForm1);
  TMenuDriver driver;
  driver.Keys = {VK_DOWN, VK_RETURN};
  driver.Attach();
  TestForm1->First1->SetOnClick([](TObject*) { throw Exception("the command failed"); });
  TestForm1->PopupMenu1->Popup(200, 150);
  EXPECT_EQ(watcher.Texts(), (TLog{"the command failed"}));
}

}  // namespace
