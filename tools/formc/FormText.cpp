/*
 * Turns the text of a form into a tree of TFormObject by recursive descent. ParseFormText makes a
 * parser for one text and runs Root, which descends through Object, Properties and Value; values
 * may hold collections, whose items hold properties again. The methods share one read position,
 * FPos, which they move over what they accept. Peek and PeekWord pass over space and comments but
 * leave the token itself for the caller to consume.
 */
#include "tools/formc/FormText.h"

#include <cctype>
#include <cstdlib>

namespace {

class TFormTextParser {
 public:
  TFormTextParser(const std::string& text, std::filesystem::path baseDir, const TImageLoader& loadImage)
      : FText(text), FBaseDir(std::move(baseDir)), FLoadImage(loadImage) {}

  // The text holds exactly one outermost object; after its 'end' only space and comments may
  // follow.
  TFormObject Root() {
    TFormObject root = Object();
    SkipSpace();
    if (FPos != FText.size()) Fail("text after the last 'end'");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    int line = 1;
    for (size_t i = 0; i < FPos && i < FText.size(); ++i) line += FText[i] == '\n';
    throw EReadError("line " + std::to_string(line) + ": " + what);
  }

  void SkipSpace() {
    for (;;) {
      while (FPos < FText.size() && std::isspace(static_cast<unsigned char>(FText[FPos]))) ++FPos;
      // At the end of the text this compares an empty piece and returns; FPos must never exceed
      // the size, or compare would throw. The outer loop is needed because a comment may be
      // followed by more space or another comment.
      if (FText.compare(FPos, 2, "//") != 0) return;
      while (FPos < FText.size() && FText[FPos] != '\n') ++FPos;
    }
  }

  bool Peek(char c) {
    SkipSpace();
    return FPos < FText.size() && FText[FPos] == c;
  }

  void Expect(char c) {
    if (!Peek(c)) Fail(std::string("'") + c + "' expected");
    ++FPos;
  }

  // A name, possibly dotted: Bitmap.Resampler.Kernel.Width
  std::string Name() {
    SkipSpace();
    size_t start = FPos;
    while (FPos < FText.size() &&
           (std::isalnum(static_cast<unsigned char>(FText[FPos])) || FText[FPos] == '_' || FText[FPos] == '.'))
      ++FPos;
    if (start == FPos) Fail("name expected");
    return FText.substr(start, FPos - start);
  }

  bool PeekWord(const std::string& word) {
    SkipSpace();
    if (FText.compare(FPos, word.size(), word) != 0) return false;
    size_t after = FPos + word.size();
    // A letter or digit after the word means a longer name: 'ending' is not 'end'.
    return after == FText.size() || !std::isalnum(static_cast<unsigned char>(FText[after]));
  }

  std::string QuotedString() {
    Expect('\'');
    const size_t start = FPos;
    std::string s;
    for (;;) {
      if (FPos >= FText.size()) {
        FPos = start;  // the error names the line where the string opens
        Fail("unterminated string");
      }
      char c = FText[FPos++];
      if (c == '\'') {
        // A doubled quotation mark inside the string stands for one: 'it''s' gives it's. A single
        // one closes the string.
        if (FPos < FText.size() && FText[FPos] == '\'') {
          s += '\'';
          ++FPos;
          continue;
        }
        return s;
      }
      s += c;
    }
  }

  TFormValue Value() {
    SkipSpace();
    if (FPos >= FText.size()) Fail("value expected");
    char c = FText[FPos];
    if (c == '\'') return QuotedString();
    // Must be tested before Name, which also accepts digits and would take 525 as an identifier.
    if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) return Number();
    if (c == '[') return Set();
    if (c == '<') return Collection();
    std::string word = Name();
    if (word == "True") return true;
    if (word == "False") return false;
    if (word == "png") {
      std::filesystem::path file = FBaseDir / QuotedString();
      try {
        return TFormBinary{FLoadImage(file)};
      } catch (const std::exception& e) {
        // Raises the loader's error again with the line number in front.
        Fail(e.what());
      }
    }
    return TFormIdent{word};
  }

  TFormValue Number() {
    size_t start = FPos;
    if (FText[FPos] == '-') ++FPos;
    while (FPos < FText.size() && (std::isdigit(static_cast<unsigned char>(FText[FPos])) || FText[FPos] == '.')) ++FPos;
    std::string literal = FText.substr(start, FPos - start);
    char* end = nullptr;
    // The point decides the type: 3.0 becomes a double, 3 an int32_t. In 1.2.3 the conversion
    // stops at the second point, so *end is not zero and the literal is refused; a lone '-' fails
    // likewise.
    if (literal.find('.') != std::string::npos) {
      double d = std::strtod(literal.c_str(), &end);
      if (*end) Fail("bad number " + literal);
      return d;
    }
    long long v = std::strtoll(literal.c_str(), &end, 10);
    if (*end || v < INT32_MIN || v > INT32_MAX) Fail("bad integer " + literal);
    return int32_t(v);
  }

  TFormValue Set() {
    Expect('[');
    TFormSet set;
    if (!Peek(']')) {
      set.Items.push_back(Name());
      while (Peek(',')) {
        ++FPos;
        set.Items.push_back(Name());
      }
    }
    Expect(']');
    return set;
  }

  TFormValue Collection() {
    Expect('<');
    TFormCollection collection;
    while (PeekWord("item")) {
      // Consumes the 'item' that PeekWord only looked at.
      Name();
      const TLevel level(*this);
      collection.Items.push_back(Properties());
      // Properties also stops at 'object', so an object nested in an item fails here.
      if (Name() != "end") Fail("'end' of item expected");
    }
    Expect('>');
    return collection;
  }

  std::vector<TFormProperty> Properties() {
    std::vector<TFormProperty> properties;
    // Neither word is consumed. At the end of the text neither matches and Name raises the error,
    // so the loop cannot run on.
    while (!PeekWord("object") && !PeekWord("end")) {
      std::string name = Name();
      Expect('=');
      properties.push_back({name, Value()});
    }
    return properties;
  }

  TFormObject Object() {
    if (Name() != "object") Fail("'object' expected");
    const TLevel level(*this);
    TFormObject object;
    object.Name = Name();
    Expect(':');
    object.ClassName = Name();
    object.Properties = Properties();
    while (PeekWord("object")) object.Children.push_back(Object());
    // A property written after a nested object ends up here and is refused.
    if (Name() != "end") Fail("'end' expected");
    return object;
  }

  // One object or collection item deeper for as long as it lives. The parser recurses once per
  // level; the stream that the text becomes takes kMaxFormDepth levels, and so does the text.
  class TLevel {
   public:
    explicit TLevel(TFormTextParser& parser) : FParser(parser) {
      // Checked before counting: a constructor that throws gets no destructor call, so the depth
      // stays balanced.
      if (FParser.FDepth == kMaxFormDepth)
        FParser.Fail("nested deeper than " + std::to_string(kMaxFormDepth) + " levels");
      ++FParser.FDepth;
    }
    ~TLevel() { --FParser.FDepth; }
    TLevel(const TLevel&) = delete;
    TLevel& operator=(const TLevel&) = delete;

   private:
    TFormTextParser& FParser;
  };

  // The text and the loader are held by reference and must outlive the parser.
  const std::string& FText;
  std::filesystem::path FBaseDir;
  const TImageLoader& FLoadImage;
  size_t FPos = 0;
  int FDepth = 0;
};

}  // namespace

TFormObject ParseFormText(const std::string& text, const std::filesystem::path& baseDir,
                          const TImageLoader& loadImage) {
  return TFormTextParser(text, baseDir, loadImage).Root();
}
