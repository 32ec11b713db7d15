#include "memory/SecretBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "strings/WideString.h"

namespace {
std::string Text(const FSecretBytes& Bytes) {
  return std::string(reinterpret_cast<const char*>(Bytes.GetData()),
                     static_cast<size_t>(Bytes.Num()));
}
}  // namespace

// Every copy owns a block of its own, so wiping or changing one never reaches another, and each
// is released once (the sanitizer build sees a double release or a leak).
TEST(SecretBytesTest, CopiesAndMovesOwnTheirBlocks) {
  const uint8 Key[4] = {'k', 'e', 'y', '!'};
  FSecretBytes Original(Key, 4);
  FSecretBytes Copy(Original);
  Copy[0] = 'K';
  EXPECT_EQ(Text(Original), "key!");
  EXPECT_EQ(Text(Copy), "Key!");
  EXPECT_NE(Copy.GetData(), Original.GetData());

  FSecretBytes Assigned(2);
  Assigned = Original;
  EXPECT_EQ(Text(Assigned), "key!");
  Assigned = static_cast<const FSecretBytes&>(Assigned);
  EXPECT_EQ(Text(Assigned), "key!");

  const uint8* Block = Copy.GetData();
  FSecretBytes Moved(std::move(Copy));
  EXPECT_EQ(Moved.GetData(), Block);
  EXPECT_TRUE(Copy.IsEmpty());
  EXPECT_EQ(Copy.GetData(), nullptr);
  Assigned = std::move(Moved);
  EXPECT_EQ(Text(Assigned), "Key!");
  EXPECT_TRUE(Moved.IsEmpty());

  Assigned.Reset();
  EXPECT_TRUE(Assigned.IsEmpty());
  EXPECT_TRUE(FSecretBytes(0).IsEmpty());
  EXPECT_EQ(Text(FSecretBytes(3)), std::string(3, '\0'));
}

TEST(SecretBytesTest, WipeStringLeavesAnEmptyString) {
  FWideString Key(u"00112233");
  WipeString(Key);
  EXPECT_TRUE(Key.IsEmpty());
  EXPECT_EQ(Key.GetCharArray().Capacity(), 0);
  WipeString(Key);
  EXPECT_TRUE(Key.IsEmpty());
}
