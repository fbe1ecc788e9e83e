// The property list and the scripting terminology, byte for byte as the host reads them.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ResBytes.h"

namespace {

constexpr std::uint16_t kEnglishUs = 1033;

// The bytes are spelled out low byte first, so the expected data does not depend on the byte order
// of the machine running the test. Le32(0x00040000) gives the bytes 00 00 04 00.
std::string Le32(std::uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}
std::string Le16(std::uint16_t value) { return {static_cast<char>(value), static_cast<char>(value >> 8)}; }
// CodeValue reads the four characters as a big-endian number and Le32 writes it low byte first, so
// the characters come out reversed: Code("vfrM") yields "Mrfv".
std::string Code(const char* code) { return Le32(CodeValue(code)); }
// Fills up with NULs to the exact length, as in Text("PluginMain", 12), which is ten characters
// and two NULs. A padded_length shorter than the text would cut it off.
std::string Text(const char* text, std::size_t padded_length) {
  std::string out(text);
  out.resize(padded_length, '\0');
  return out;
}

struct Property {
  // Counted from the start of the resource to the property's "8BIM" signature, not to its data.
  std::size_t offset;
  const char* key;
  std::string data;  // padded to its length
};

TEST(PropertyList, EveryPropertyAtItsOffsetWithItsKeyLengthAndData) {
  const plat::res::ResourceEntry* pipl = CompiledEntry(plat::MAKEINTRESOURCEA(16000), "PIPL");
  ASSERT_NE(pipl, nullptr);
  EXPECT_EQ(pipl->language, kEnglishUs);
  ASSERT_EQ(pipl->size, 250u);

  // The offsets follow from the sizes: 10 bytes of header, then 16 bytes of fields plus the padded
  // data for each property. "kind" takes 16 + 4 bytes, so "name" starts at 30, and that takes 16 +
  // 16, so "vers" starts at 62. The last one, "prvw", starts at 218 and ends at 250, the size
  // asserted above. The leading \x0e in the name is its length, 14 characters.
  const std::vector<Property> properties = {
      {10, "kind", Code("8BAM")},
      {30, "name", Text("\x0eVYX Capture...", 16)},
      {62, "vers", Le32(0x00040000)},
      {82, "8664", Text("PluginMain", 12)},
      {110, "hstm", Le32(0) + Code("vfrM") + Code("null") + Le16(16000) + Text("", 6)},
      {146, "btni", Le32(0) + Le32(1) + Le32(1) + Le32(16000) + Text("VYX Import!", 16)},
      {194, "clas", Le32(0) + Le32(6)},
      {218, "prvw", Le32(0) + Text("myfile.bok", 12)},
  };

  ByteReader in(pipl->data, pipl->size);
  EXPECT_EQ(in.U16(), 1);
  EXPECT_EQ(in.U32(), 0u);
  EXPECT_EQ(in.U32(), properties.size());
  for (const Property& property : properties) {
    SCOPED_TRACE(property.key);
    EXPECT_EQ(in.at(), property.offset);
    EXPECT_EQ(in.U32(), CodeValue("8BIM"));
    EXPECT_EQ(in.U32(), CodeValue(property.key));
    EXPECT_EQ(in.U32(), 0u);
    // The cursor advances by the stored length, not the expected one, so a wrong length also shows
    // up as a wrong offset at the next property.
    const std::uint32_t length = in.U32();
    EXPECT_EQ(length % 4, 0u);
    EXPECT_EQ(length, property.data.size());
    EXPECT_EQ(in.Bytes(length), property.data);
  }
  // After a failed read the reader returns zeros, which could match expected zeros, so ok() has to
  // be checked along with the end position.
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(in.at(), pipl->size);
}

// Compares raw characters without CodeValue or ByteReader, so a byte-order mistake shared by those
// helpers and the expected values cannot hide here. The eight bytes at offset 10 are the first
// property's signature and key.
TEST(PropertyList, CodesAreStoredWithTheLastCharacterFirst) {
  const plat::res::ResourceEntry* pipl = CompiledEntry(plat::MAKEINTRESOURCEA(16000), "PIPL");
  ASSERT_NE(pipl, nullptr);
  ASSERT_GE(pipl->size, 30u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pipl->data) + 10, 8), "MIB8dnik");
}

struct TermProperty {
  const char* name;
  const char* key;
  const char* type;
  const char* description;
  std::uint16_t flags;
};

// Reads one class at the cursor and leaves it just behind, so calls must follow the stored order.
// The loop runs over the expected properties, not the stored count; if the two differ, the later
// reads fall out of step and fail as well.
void ExpectClass(ByteReader& in, const char* name, const char* code, const char* description,
                 const std::vector<TermProperty>& properties) {
  SCOPED_TRACE(name);
  EXPECT_EQ(in.PString(), name);
  EXPECT_EQ(in.U32(), CodeValue(code));
  EXPECT_EQ(in.PString(), description);
  EXPECT_EQ(in.U16(), properties.size());
  for (const TermProperty& property : properties) {
    SCOPED_TRACE(property.name);
    EXPECT_EQ(in.PString(), property.name);
    EXPECT_EQ(in.U32(), CodeValue(property.key));
    EXPECT_EQ(in.U32(), CodeValue(property.type));
    EXPECT_EQ(in.PString(), property.description);
    EXPECT_EQ(in.U16(), property.flags);
  }
  EXPECT_EQ(in.U16(), 0);  // elements
}

// Strings are a length byte plus characters with no alignment padding, so integers may lie at odd
// offsets. The "grayscale" enumerator, for example, takes 10 + 4 + 15 = 29 bytes. One wrong length
// shifts everything behind it.
TEST(Terminology, WalkedFieldByFieldComesToItsSize) {
  const plat::res::ResourceEntry* aete = CompiledEntry(plat::MAKEINTRESOURCEA(16000), "AETE");
  ASSERT_NE(aete, nullptr);
  EXPECT_EQ(aete->language, kEnglishUs);
  ASSERT_EQ(aete->size, 537u);

  ByteReader in(aete->data, aete->size);
  EXPECT_EQ(in.U16(), 1);
  EXPECT_EQ(in.U8(), 1);   // major version
  EXPECT_EQ(in.U8(), 0);   // minor version
  EXPECT_EQ(in.U16(), 0);  // language
  EXPECT_EQ(in.U16(), 0);  // script
  EXPECT_EQ(in.U16(), 1);  // suites

  EXPECT_EQ(in.PString(), "VYX");
  // Only the length is pinned; the read is still needed to move the cursor to the suite's code.
  EXPECT_EQ(in.PString().size(), 22u);  // the maker's description of the suite
  EXPECT_EQ(in.U32(), CodeValue("sdK5"));
  EXPECT_EQ(in.U16(), 1);  // level
  EXPECT_EQ(in.U16(), 1);  // version
  EXPECT_EQ(in.U16(), 0);  // events
  EXPECT_EQ(in.U16(), 2);  // classes
  // The type "mulS" of the second property is the code of the class that follows, so the two must
  // change together.
  ExpectClass(in, "VYX VYX Capture", "vfrM", "vyx capture import plug-in",
              {{"<Inheritance>", "c@#^", "Impr", "parent class import", 0x1000},
               {"multi-import", "mulK", "mulS", "multiple import info structure", 0x5000}});
  ExpectClass(in, "import info", "mulS", "class import info",
              {{"rows", "Hrzn", "doub", "number of rows", 0x1000},
               {"columns", "Vrtc", "doub", "number of columns", 0x1000},
               {"mode", "Md  ", "grmT", "color mode", 0x3000},
               {"invert", "Invr", "bool", "invert image", 0x1000},
               {"alpha2transparency", "alpT", "bool", "alpha is transparency", 0x1000}});
  EXPECT_EQ(in.U16(), 0);  // comparison operators
  EXPECT_EQ(in.U16(), 1);  // enumerations
  // The same code as the type of the "mode" property above, which ties that property to this
  // enumeration.
  EXPECT_EQ(in.U32(), CodeValue("grmT"));
  struct Enumerator {
    const char* name;
    const char* code;
    const char* description;
  };
  const std::vector<Enumerator> enumerators = {{"bitmap", "bitM", "bitmap mode"},
                                               {"grayscale", "gryS", "grayscale mode"},
                                               {"indexed color", "indX", "indexed color mode"},
                                               {"rgb color", "rgbC", "rgb color mode"}};
  EXPECT_EQ(in.U16(), enumerators.size());
  for (const Enumerator& enumerator : enumerators) {
    EXPECT_EQ(in.PString(), enumerator.name);
    EXPECT_EQ(in.U32(), CodeValue(enumerator.code));
    EXPECT_EQ(in.PString(), enumerator.description);
  }
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(in.at(), aete->size);
}

}  // namespace
