/*
 * Checks the binary form stream by writing trees of objects, properties and collections and
 * reading them back, and by feeding the reader damaged streams. Reader and writer keep the same
 * limits: whatever could not be read again must already be refused when it is written. Nesting has
 * a fixed limit because a stream from outside decides how deep it goes. The helpers build streams
 * byte by byte and measure the depth of what was read, so that the limit is tested exactly at its
 * edge.
 */
#include <gtest/gtest.h>

#include "forms/FormStream.h"

namespace {

// Holds a value of each kind the round trip compares, with the edge cases among them: a negative
// number, both truth values, an empty set and a collection whose second item has no properties.
// The menu item lies two levels below the form.
TFormObject SampleForm() {
  TFormObject menu{"TPopupMenu", "PopupMenu1", {}, {{"TMenuItem", "N1", {{"Caption", std::string("-")}}, {}}}};
  return TFormObject{"TForm1",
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
  // The data starts 5 bytes on, behind the marker and the 4-byte count.
  EXPECT_TRUE(std::equal(block.begin(), block.end(), at + 5));
}

TEST(FormStream, MalformedStreamsAreRejected) {
  std::vector<uint8_t> good = WriteFormStream(SampleForm());
  // The second stream is the smallest valid one, as NestedStream(1, false) builds it, but for the
  // last character of its signature. The next two are cut short, and the one added below has a
  // byte left over after the root object.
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

// A stream of `levels` objects, each the only child of the one before, or of an object holding
// a collection whose one item holds a collection, and so on: four bytes a level either way.
std::vector<uint8_t> NestedStream(int levels, bool collections) {
  // The signature, then the root: a class name of length 1, "T", and an object name of length 0.
  // Its properties and then its children follow, each list ended by a zero.
  std::vector<uint8_t> s = {'L', 'F', 'S', '1', 1, 'T', 0};
  if (collections) {
    // Each level is a property named "C" of the collection kind, with a 1 that opens its single
    // item. The zero after the loop ends the innermost item's properties.
    for (int i = 1; i < levels; ++i) s.insert(s.end(), {1, 'C', 0x0E, 1});
    s.push_back(0);
    for (int i = 1; i < levels; ++i) s.insert(s.end(), {0, 0});  // the items, the properties around them
    s.push_back(0);
  } else {
    s.push_back(0);
    for (int i = 1; i < levels; ++i) s.insert(s.end(), {1, 'T', 0, 0});
    // One zero for each object ends its list of children, the innermost first. Three levels thus
    // end with three zeros.
    s.insert(s.end(), size_t(levels), 0);
  }
  return s;
}

// An object without children has depth 1, as NestedStream counts it.
int Depth(const TFormObject& object) {
  int depth = 0;
  for (const auto& child : object.Children) depth = std::max(depth, Depth(child));
  return depth + 1;
}

// Counts lists of properties instead of objects: a list without a collection has depth 1, and each
// collection on the way down adds one.
int Depth(const std::vector<TFormProperty>& properties) {
  int depth = 0;
  for (const auto& p : properties)
    if (auto c = std::get_if<TFormCollection>(&p.Value))
      for (const auto& item : c->Items) depth = std::max(depth, Depth(item));
  return depth + 1;
}

TEST(FormStream, NestingUpToTheLimitIsReadDeeperIsRefused) {
  for (bool collections : {false, true}) {
    const TFormObject deepest = ReadFormStream(NestedStream(kMaxFormDepth, collections));
    EXPECT_EQ(collections ? Depth(deepest.Properties) : Depth(deepest), kMaxFormDepth);
    EXPECT_EQ(WriteFormStream(deepest), NestedStream(kMaxFormDepth, collections));
    // One level more, and the 180 KB stream that would overflow a 1 MB stack.
    for (int levels : {kMaxFormDepth + 1, 45000}) {
      // The message is compared as well as the type, because a stream refused for another reason
      // would raise EReadError too.
      try {
        ReadFormStream(NestedStream(levels, collections));
        FAIL() << levels << " levels read";
      } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Form stream nested deeper than 64 levels");
      }
    }
  }
}

TEST(FormStream, WritingRefusesWhatCouldNotBeReadBack) {
  TFormObject deep{"T", "", {}, {}};
  // Starts at one level and wraps it kMaxFormDepth times, which makes one level more than the
  // limit. The loop for the items does the same with collections.
  for (int i = 1; i < kMaxFormDepth + 1; ++i) deep = TFormObject{"T", "", {}, {std::move(deep)}};
  EXPECT_THROW(WriteFormStream(deep), EReadError);
  std::vector<TFormProperty> item;
  for (int i = 1; i < kMaxFormDepth + 1; ++i) item = {{"C", TFormCollection{{std::move(item)}}}};
  EXPECT_THROW(WriteFormStream(TFormObject{"T", "", item, {}}), EReadError);
  // A name's length is stored in one byte, so 255 characters are the most it can tell.
  EXPECT_THROW(WriteFormStream(TFormObject{"T", std::string(256, 'n'), {}, {}}), EReadError);
  // A zero where a child's class name should begin ends the list of children, so an empty class
  // name could not be told from that end.
  EXPECT_THROW(WriteFormStream(TFormObject{"", "", {}, {}}), EReadError);
}

TEST(FormStream, TypedAccessNamesThePropertyOnAMismatch) {
  TFormProperty p{"Left", std::string("x")};
  try {
    IntValue(p);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_NE(std::string(e.what()).find("Left"), std::string::npos);
  }
  // A whole number is accepted where a fraction is expected; the reverse is not tested here.
  EXPECT_EQ(DoubleValue({"W", int32_t(3)}), 3.0);
}

TEST(FormStream, FindsObjectsAndPropertiesByName) {
  TFormObject form = SampleForm();
  // N1 is a child of PopupMenu1, not of the form itself, so the search has to go down the whole
  // tree.
  ASSERT_NE(FindFormObject(form, "N1"), nullptr);
  EXPECT_EQ(FindFormObject(form, "N1")->ClassName, "TMenuItem");
  EXPECT_EQ(FindFormObject(form, "N9"), nullptr);
  EXPECT_EQ(IntValue(*FindFormProperty(form.Properties, "Top")), -7);
  // Names are compared in full: the stored "Kernel.Width" does not answer to "Width".
  EXPECT_EQ(FindFormProperty(form.Properties, "Width"), nullptr);
}

}  // namespace
