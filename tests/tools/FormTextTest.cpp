// formc's parser of form text: what each kind of value becomes, the line named in each error, and
// the nesting limit it shares with the form stream.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tools/formc/FormText.h"

namespace {

// Images by name without touching the disk: the name's length as a 1 x 1 block, and "missing.png"
// fails as a missing file does.
std::vector<uint8_t> NamedImage(const std::filesystem::path& file) {
  if (file.filename() == "missing.png") throw std::runtime_error("cannot open " + file.string());
  return {1, 0, 0, 0, 1, 0, 0, 0, uint8_t(file.string().size()), 0, 0, 0};
}

TFormObject Parse(const std::string& text) { return ParseFormText(text, "base", NamedImage); }

std::string ErrorOf(const std::string& text) {
  try {
    Parse(text);
  } catch (const EReadError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(FormText, EveryKindOfValue) {
  const TFormObject form = Parse(
      "// the window\n"
      "object Form1: TForm1\n"
      "  Caption = 'It''s'\n"
      "  Top = -7\n"
      "  Kernel.Width = 3.5\n"
      "  Active = True\n"
      "  Visible = False\n"
      "  DrawMode = dmBlend\n"
      "  BorderIcons = [biSystemMenu, biMinimize]\n"
      "  Empty = []\n"
      "  Bitmap.Data = png 'face.png'\n"
      "  Bitmaps = <\n"
      "    item\n"
      "      N = 1\n"
      "    end>\n"
      "  object Timer1: TTimer\n"
      "  end\n"
      "end\n");
  const TFormObject expected{"TForm1",
                             "Form1",
                             {{"Caption", std::string("It's")},
                              {"Top", int32_t(-7)},
                              {"Kernel.Width", 3.5},
                              {"Active", true},
                              {"Visible", false},
                              {"DrawMode", TFormIdent{"dmBlend"}},
                              {"BorderIcons", TFormSet{{"biSystemMenu", "biMinimize"}}},
                              {"Empty", TFormSet{}},
                              {"Bitmap.Data", TFormBinary{NamedImage(std::filesystem::path("base") / "face.png")}},
                              {"Bitmaps", TFormCollection{{{{"N", int32_t(1)}}}}}},
                             {{"TTimer", "Timer1", {}, {}}}};
  EXPECT_EQ(form, expected);
}

TEST(FormText, ErrorsNameTheLine) {
  struct TCase {
    const char* Text;
    const char* Error;
  };
  const TCase cases[] = {
      {"", "line 1: name expected"},
      {"form F: T\nend\n", "line 1: 'object' expected"},
      {"object F: T\n  Caption = 'open\nend\n", "line 2: unterminated string"},
      {"object F: T\n  Left = 99999999999\nend\n", "line 2: bad integer 99999999999"},
      {"object F: T\n  Left = 1.2.3\nend\n", "line 2: bad number 1.2.3"},
      {"object F: T\n  Left 1\nend\n", "line 2: '=' expected"},
      {"object F: T\n  S = [a,\nend\n", "line 4: ']' expected"},  // at the end of the text
      {"object F: T\n  C = <\n  item\n  N = 1\n  >\nend\n", "line 5: name expected"},
      {"object F: T\n", "line 2: name expected"},
      {"object F: T\nend\nend\n", "line 3: text after the last 'end'"},
      {"object F: T\n  Bitmap.Data = png 'missing.png'\nend\n", "line 2: cannot open base/missing.png"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ErrorOf(c.Text), c.Error) << c.Text;
}

std::string NestedObjects(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "object O: T\n";
  for (int i = 0; i < levels; ++i) text += "end\n";
  return text;
}

// Collection items inside collection items: the root object and levels - 1 items.
std::string NestedItems(int levels) {
  std::string text = "object F: T\n";
  for (int i = 1; i < levels; ++i) text += "C = <\nitem\n";
  for (int i = 1; i < levels; ++i) text += "end>\n";
  return text + "end\n";
}

TEST(FormText, NestingUpToTheStreamsLimitIsReadDeeperIsRefused) {
  // Objects and items count together, as in the stream.
  EXPECT_NO_THROW(WriteFormStream(Parse(NestedObjects(kMaxFormDepth))));
  EXPECT_NO_THROW(WriteFormStream(Parse(NestedItems(kMaxFormDepth))));
  EXPECT_EQ(ErrorOf(NestedObjects(kMaxFormDepth + 1)), "line 65: nested deeper than 64 levels");
  EXPECT_EQ(ErrorOf(NestedItems(kMaxFormDepth + 1)), "line 129: nested deeper than 64 levels");
  // Deep enough to overflow the stack if the parser recursed on.
  EXPECT_EQ(ErrorOf(NestedObjects(200000)), "line 65: nested deeper than 64 levels");
  EXPECT_EQ(ErrorOf("object F: T\n  C = <\n  item\n    object X: T\n    end\n  end>\nend\n"),
            "line 4: 'end' of item expected");
}

}  // namespace
