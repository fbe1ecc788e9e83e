/*
 * Loads resources through the plug-in's handle wrappers and checks their size, bytes and text,
 * once with the test host's handle procs and once with a null procs pointer. A loaded handle
 * belongs to its test, which locks it to read the bytes and then disposes of it. The last test
 * leaves handles aside and converts four-character codes to numbers and back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/HandleWrappers.h"
#include "plugin/PString.h"
#include "plugin/ResourceWrappers.h"
#include "tests/plugin/PluginFixture.h"

namespace {

using ResourceWrappersTest = PluginTest;

TEST_F(ResourceWrappersTest, StringResourceComesAsLengthTextAndNul) {
  plat::host::int32 size = 0;
  plat::host::Handle handle = LoadResourceHandle(&host.handle_procs(), kStringResourceType, 16990, &size);
  ASSERT_NE(handle, nullptr);
  // One length byte, 41 characters and the closing NUL make 43, so the text starts at index 1 and
  // the NUL sits at index 42.
  EXPECT_EQ(size, 43);
  EXPECT_EQ(HandleGetSize(&host.handle_procs(), handle), 43);
  const char* bytes = HandleLock(&host.handle_procs(), handle, false);
  EXPECT_EQ(bytes[0], 41);
  EXPECT_EQ(std::string(bytes + 1, 41), "An integer is required between ^1 and ^2.");
  EXPECT_EQ(bytes[42], 0);
  HandleUnlock(&host.handle_procs(), handle);
  HandleDispose(&host.handle_procs(), handle);

  // A missing id gives a null handle and also resets size, which still held 43 from the load
  // above.
  EXPECT_EQ(LoadResourceHandle(&host.handle_procs(), kStringResourceType, 12345, &size), nullptr);
  EXPECT_EQ(size, 0);
}

TEST_F(ResourceWrappersTest, TypedResourceIsCopiedWhole) {
  plat::host::int32 size = 0;
  plat::host::Handle handle = LoadResourceHandle(nullptr, plat::host::FourCC("PIPL"), 16000, &size);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(size, 250);
  const char* bytes = HandleLock(nullptr, handle, false);
  EXPECT_EQ(bytes[0], 1);  // int16 1 first
  HandleDispose(nullptr, handle);
}

TEST_F(ResourceWrappersTest, PStringResource) {
  PString s;
  LoadPStringResource(16993, s);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1)), kIncompatibleText);
  EXPECT_EQ(s[0], kIncompatibleText.size());
}

TEST(FourCharCodes, RoundTrip) {
  EXPECT_EQ(TextToFourCharCode("PIPL"), plat::host::FourCC("PIPL"));
  // The first character lands in the highest byte: '8' is 0x38, 'B' 0x42, 'I' 0x49 and 'M' 0x4D.
  EXPECT_EQ(TextToFourCharCode("8BIM"), 0x3842494Du);
  char text[5];
  for (const char* code : {"STR ", "PIPL", "8BIM", "Md  "}) {
    FourCharCodeToText(TextToFourCharCode(code), text);
    EXPECT_STREQ(text, code);
  }
}

}  // namespace
