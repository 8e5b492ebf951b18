/*
 * Checks how a bitmap and its settings pass through the form stream. SaveBitmap32Data and
 * LoadBitmap32Data are tested first on raw blocks, then ReadBitmap32Property applies single named
 * settings, and finally TBitmap32List reads a whole collection through TReader. The same sample
 * image feeds the accepting tests, so a loaded result can be compared pixel by pixel with its
 * source. Rejected input must raise EReadError.
 */
#include <gtest/gtest.h>

#include "forms/Bitmap32List.h"
#include "forms/Bitmap32Stream.h"
#include "forms/Components.h"

namespace {

// A small image whose pixels all differ.
struct TSample : TBitmap32 {
  TSample() {
    SetSize(3, 2);
    // Each step adds 1 to all four channels, so pixel 0 is 0x11223344 and pixel 5 is 0x16273849.
    // No channel carries into its neighbour, so a swapped channel or pixel shows up in a
    // comparison.
    for (int i = 0; i < 6; ++i) Bits()[i] = TColor32::Argb(0x11223344u + uint32_t(i) * 0x01010101u);
  }
};

TEST(Stream, DataBlockRoundTrip) {
  const TSample src;
  const std::vector<uint8_t> block = SaveBitmap32Data(src);
  // Two 4-byte sizes and six 4-byte pixels: 8 + 24 = 32 bytes.
  ASSERT_EQ(block.size(), 8u + 3 * 2 * 4);
  const std::vector<uint8_t> head = {3, 0, 0, 0, 2, 0, 0, 0, 0x44, 0x33, 0x22, 0x11};  // sizes, then B G R A
  EXPECT_TRUE(std::equal(head.begin(), head.end(), block.begin()));
  TBitmap32 back;
  LoadBitmap32Data(back, block);
  ASSERT_EQ(back.Width(), 3);
  ASSERT_EQ(back.Height(), 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back.Bits()[i], src.Bits()[i]);
}

TEST(Stream, ABlockOfTheWrongLengthOrNoPixelsIsRejectedAndChangesNothing) {
  const std::vector<uint8_t> good = SaveBitmap32Data(TSample());
  // The zero-sized entries are 8 bytes long, exactly what 8 + width x height x 4 gives for them,
  // so a length check alone would accept them.
  std::vector<std::vector<uint8_t>> bad = {
      {},
      {3, 0, 0, 0},
      std::vector<uint8_t>(good.begin(), good.end() - 1),
      std::vector<uint8_t>(good.begin(), good.begin() + 8),
      {0, 0, 0, 0, 0, 0, 0, 0},  // 0 x 0, as an empty image is saved
      {0, 0, 0, 0, 7, 0, 0, 0},  // width 0: no pixel bytes needed for any height
      {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F},
      {5, 0, 0, 0, 0, 0, 0, 0},  // height 0
  };
  // Each further case is a fresh copy of the good block, damaged through back(), so the damage
  // never adds up.
  bad.push_back(good);
  bad.back().push_back(0);
  bad.push_back(good);
  bad.back()[3] = 0x80;  // width negative
  bad.push_back(good);
  bad.back()[7] = 0xFF;  // height -65534
  bad.push_back(good);
  bad.back()[2] = 0x01;  // 65539 x 2 would need far more bytes
  for (const auto& block : bad) {
    TBitmap32 target;
    target.SetSize(1, 1);
    // A known size and colour beforehand reveal a load that resizes or clears the target before it
    // throws.
    target.Clear(TColor32::Argb(0xCAFEBABE));
    EXPECT_THROW(LoadBitmap32Data(target, block), EReadError) << block.size() << " bytes";
    EXPECT_EQ(target.Width(), 1);
    EXPECT_EQ(target.Pixel(0, 0).Argb(), 0xCAFEBABEu);
  }
}

TEST(Stream, StoredSettingsOfTheFace) {
  TBitmap32 b;
  // ResamplerClassName stands before the Resampler.* entries because kernel settings are refused
  // while the bitmap has no kernel resampler.
  const std::vector<TFormProperty> face = {
      {"Data", TFormBinary{SaveBitmap32Data(TSample())}},
      {"DrawMode", TFormIdent{"dmBlend"}},
      {"OuterColor", int32_t(-16777216)},
      {"ResamplerClassName", std::string("TKernelResampler")},
      {"Resampler.KernelClassName", std::string("TLanczosKernel")},
      {"Resampler.Kernel.Width", 3.0},
      {"Resampler.KernelMode", TFormIdent{"kmDynamic"}},
      {"Resampler.TableSize", int32_t(32)},
  };
  for (const auto& p : face) ReadBitmap32Property(b, p.Name, p);
  EXPECT_EQ(b.Width(), 3);
  // The last pixel, 0x16273849, is reached only if both width and height were read correctly.
  EXPECT_EQ(b.Pixel(2, 1), TSample().Pixel(2, 1));
  EXPECT_EQ(b.DrawMode, dmBlend);
  EXPECT_EQ(b.OuterColor.Argb(), 0xFF000000u);
  EXPECT_EQ(b.Resampler, TResampler(TKernelResampler{TLanczosKernel{3.0}, kmDynamic, 32}));

  // Naming another resampler class replaces the whole resampler, kernel settings included.
  ReadBitmap32Property(b, "ResamplerClassName", {"ResamplerClassName", std::string("TNearestResampler")});
  EXPECT_EQ(b.Resampler, TResampler(TNearestResampler{}));
  ReadBitmap32Property(b, "DrawMode", {"DrawMode", TFormIdent{"dmOpaque"}});
  EXPECT_EQ(b.DrawMode, dmOpaque);
}

TEST(Stream, UnknownOrMalformedSettingsAreRejected) {
  const TFormProperty cases[] = {
      {"Foo", int32_t(1)},
      {"DrawMode", TFormIdent{"dmXor"}},
      {"DrawMode", int32_t(1)},
      {"OuterColor", std::string("black")},
      {"ResamplerClassName", std::string("TLinearResampler")},
      {"Resampler.KernelClassName", std::string("TBoxKernel")},
      {"Resampler.Kernel.Width", -1.0},
      {"Resampler.KernelMode", TFormIdent{"kmTableLinear"}},
      {"Data", int32_t(0)},
  };
  for (const auto& p : cases) {
    TBitmap32 b;
    // With a kernel resampler in place, the kernel cases fail for their own value and not for want
    // of a kernel.
    b.Resampler = TKernelResampler{};
    EXPECT_THROW(ReadBitmap32Property(b, p.Name, p), EReadError) << p.Name;
  }
  // Kernel settings need a kernel resampler.
  TBitmap32 nearest;
  EXPECT_THROW(ReadBitmap32Property(nearest, "Resampler.Kernel.Width", {"Resampler.Kernel.Width", 3.0}), EReadError);
}

TEST(Stream, BitmapListReadsItsCollectionFromAForm) {
  // Must come before ReadRoot, since the reader finds the class to create by its name in the
  // stream.
  TReader::RegisterClass<TBitmap32List>("TBitmap32List");
  // One collection item with two properties; the "Bitmap." prefix leads to the item's bitmap.
  const TFormCollection bitmaps{{{{"Bitmap.Data", TFormBinary{SaveBitmap32Data(TSample())}},
                                  {"Bitmap.ResamplerClassName", std::string("TNearestResampler")}}}};
  const TFormObject form{"TForm1", "Form1", {}, {{"TBitmap32List", "Bitmap32List1", {{"Bitmaps", bitmaps}}, {}}}};
  TComponent root(nullptr);
  // Writing the form and parsing it again sends the values through the stream format instead of
  // handing them over directly.
  TReader(root).ReadRoot(ReadFormStream(WriteFormStream(form)));
  auto* list = dynamic_cast<TBitmap32List*>(root.FindComponent("Bitmap32List1"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 1);
  TBitmap32* glass = list->Bitmap(0);
  EXPECT_EQ(glass, list->Bitmap(0)) << "the same object on every access";
  EXPECT_EQ(glass->Width(), 3);
  EXPECT_EQ(glass->Pixel(1, 1), TSample().Pixel(1, 1));
  EXPECT_EQ(glass->Resampler, TResampler(TNearestResampler{}));
  EXPECT_THROW(list->Bitmap(1), std::out_of_range);
}

TEST(Stream, BitmapListRejectsWhatItDoesNotKnow) {
  TComponent root(nullptr);
  auto& list = *new TBitmap32List(&root);  // owned by root
  TReader reader(root);
  EXPECT_THROW(list.ReadProperty({"Images", int32_t(1)}, reader), EReadError);
  // "Data" is refused here because it lacks the "Bitmap." prefix.
  EXPECT_THROW(list.ReadProperty({"Bitmaps", TFormCollection{{{{"Data", TFormBinary{}}}}}}, reader), EReadError);
  EXPECT_THROW(list.ReadProperty({"Bitmaps", TFormCollection{{{{"Bitmap.Colour", int32_t(0)}}}}}, reader), EReadError);
  // An item whose reading failed must not stay behind in the list.
  EXPECT_EQ(list.Count(), 0);
  list.Add();
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(list.Bitmap(0)->Empty());
}

}  // namespace
