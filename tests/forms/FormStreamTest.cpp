#include <gtest/gtest.h>

#include "forms/FormStream.h"

namespace {

TFormObject SampleForm() {
  TFormObject menu{"TPopupMenu", "PopupMenu1", {}, {{"TMenuItem", "N1", {{"Caption", std::string("-")}}, {}}}};
  return TFormObject{
      "TForm1",
      "Form1",
      {{"Left", int32_t(525)},
       {"Top", int32_t(-7)},
       {"Caption", std::string("Lumidal")},
       {"BorderIcons", TFormSet{}},
       {"Kernel.Width", 3.0},
       {"Active", false},
       {"Enabled", true},
       {"OnCreate", TFormIdent{"FormCreate"}},
       {"Bitmap.Data", TFormBinary{{1, 2, 3}}},
       {"Items", TFormCollection{{{{"Bitmap.Data", TFormBinary{{9}}}}, {}}}},
       {"Style", TFormSet{{"fsBold", "fsItalic"}}}},
      {menu}};
}

TEST(FormStream, EveryValueKindSurvivesTheRoundTrip) {
  TFormObject form = SampleForm();
  EXPECT_EQ(ReadFormStream(WriteFormStream(form)), form);
}

TEST(FormStream, BinaryDataIsMarkerCountAndBlock) {
  std::vector<uint8_t> block(153672, 0xAB);
  TFormObject form{"TBitmap32List", "L", {{"Bitmap.Data", TFormBinary{block}}}, {}};
  std::vector<uint8_t> stream = WriteFormStream(form);
  const std::vector<uint8_t> head = {0x0A, 0x48, 0x58, 0x02, 0x00};  // 153672 little-endian
  auto at = std::search(stream.begin(), stream.end(), head.begin(), head.end());
  ASSERT_NE(at, stream.end());
  EXPECT_TRUE(std::equal(block.begin(), block.end(), at + 5));
}

TEST(FormStream, MalformedStreamsAreRejected) {
  std::vector<uint8_t> good = WriteFormStream(SampleForm());
  std::vector<std::vector<uint8_t>> bad = {
      {},
      {'L', 'F', 'S', '2', 1, 'T', 0, 0, 0},
      std::vector<uint8_t>(good.begin(), good.end() - 1),
      std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),
  };
  bad.push_back(good);
  bad.back().push_back(0);
  for (const auto& stream : bad) EXPECT_THROW(ReadFormStream(stream), EReadError) << stream.size() << " bytes";
}

TEST(FormStream, TypedAccessNamesThePropertyOnAMismatch) {
  TFormProperty p{"Left", std::string("x")};
  try {
    IntValue(p);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_NE(std::string(e.what()).find("Left"), std::string::npos);
  }
  EXPECT_EQ(DoubleValue({"W", int32_t(3)}), 3.0);
}

TEST(FormStream, FindsObjectsAndPropertiesByName) {
  TFormObject form = SampleForm();
  ASSERT_NE(FindFormObject(form, "N1"), nullptr);
  EXPECT_EQ(FindFormObject(form, "N1")->ClassName, "TMenuItem");
  EXPECT_EQ(FindFormObject(form, "N9"), nullptr);
  EXPECT_EQ(IntValue(*FindFormProperty(form.Properties, "Top")), -7);
  EXPECT_EQ(FindFormProperty(form.Properties, "Width"), nullptr);
}

}  // namespace
