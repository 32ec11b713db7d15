// Names from SipHash-2-4 over a counter, keyed from the crypto module's random bytes: a keyed
// pseudo-random function, so seeing names does not reveal the key or the names to come.
#include "TemporaryNameSourceInternal.h"

#include <atomic>
#include <bit>
#include <initializer_list>
#include <string_view>

#include "CryptoContextAccessInternal.h"

namespace {

// Produces the 64-bit part of each temporary name, and checks names of that shape. Next returns a
// part set by FixNextForTesting once, if one is pending; otherwise it hashes a shared atomic
// counter with SipHash, keyed on first use from the crypto module's random bytes. If those bytes
// cannot be had, every later unfixed call fails rather than hashing with an unset key.
// MakeTemporaryName formats a part as sixteen lowercase hex digits, and IsTemporaryName accepts
// only that shape.
struct FSipKey {
  uint64 Words[2] = {};
  bool bValid = false;
};

FSipKey MakeKey() {
  FSipKey Key;
  std::unique_ptr<FCryptoContext> Context = CreatePlatformCryptoContext();
  const FByteView Bytes(reinterpret_cast<uint8*>(Key.Words), static_cast<int32>(sizeof(Key.Words)));
  Key.bValid = Context && Context->GenerateRandomBytes(Bytes) == ECryptoResult::Success;
  return Key;
}

void SipRound(uint64& V0, uint64& V1, uint64& V2, uint64& V3) {
  V0 += V1;
  V1 = std::rotl(V1, 13) ^ V0;
  V0 = std::rotl(V0, 32);
  V2 += V3;
  V3 = std::rotl(V3, 16) ^ V2;
  V0 += V3;
  V3 = std::rotl(V3, 21) ^ V0;
  V2 += V1;
  V1 = std::rotl(V1, 17) ^ V2;
  V2 = std::rotl(V2, 32);
}

// SipHash-2-4 of one 8-byte message.
uint64 SipHash(const uint64 Key[2], uint64 Message) {
  uint64 V0 = Key[0] ^ 0x736f6d6570736575ULL;
  uint64 V1 = Key[1] ^ 0x646f72616e646f6dULL;
  uint64 V2 = Key[0] ^ 0x6c7967656e657261ULL;
  uint64 V3 = Key[1] ^ 0x7465646279746573ULL;
  // The last block of an 8-byte message holds no message bytes, only the length 8 in its top byte.
  const uint64 LengthWord = static_cast<uint64>(8) << 56;
  for (const uint64 Word : {Message, LengthWord}) {
    V3 ^= Word;
    SipRound(V0, V1, V2, V3);
    SipRound(V0, V1, V2, V3);
    V0 ^= Word;
  }
  // Finalization: two compression rounds per block above, four here.
  V2 ^= 0xff;
  for (int Round = 0; Round < 4; ++Round) {
    SipRound(V0, V1, V2, V3);
  }
  return V0 ^ V1 ^ V2 ^ V3;
}

std::atomic<uint64> Counter{0};
std::atomic<bool> bFixedPending{false};
std::atomic<uint64> FixedPart{0};

}  // namespace

bool FTemporaryNameSource::Next(uint64& Part) {
  // The exchange clears the flag in the same step, so one fixed part is handed to exactly one
  // caller.
  if (bFixedPending.exchange(false)) {
    Part = FixedPart.load();
    return true;
  }
  static const FSipKey Key = MakeKey();
  if (!Key.bValid) {
    return false;
  }
  // fetch_add gives concurrent workers distinct counter values, so their inputs to the hash never
  // repeat within a process.
  Part = SipHash(Key.Words, Counter.fetch_add(1));
  return true;
}

void FTemporaryNameSource::FixNextForTesting(uint64 Part) {
  FixedPart.store(Part);
  bFixedPending.store(true);
}

FWideString MakeTemporaryName(uint64 Part) {
  return FWideString::FromFormat(u".Quarnel-%016llx.tmp", static_cast<unsigned long long>(Part));
}

bool IsTemporaryName(const FWideString& Name) {
  constexpr std::u16string_view Prefix = u".Quarnel-";
  constexpr std::u16string_view Suffix = u".tmp";
  constexpr size_t Digits = 16;
  const std::u16string_view Text(Name.Text(), static_cast<size_t>(Name.Length()));
  // The name must be exactly 29 characters: 9 of prefix, 16 digits, 4 of suffix.
  if (Text.size() != Prefix.size() + Digits + Suffix.size() || !Text.starts_with(Prefix) ||
      !Text.ends_with(Suffix)) {
    return false;
  }
  for (const TCHAR Char : Text.substr(Prefix.size(), Digits)) {
    // Uppercase is refused, as the format always writes lowercase digits.
    if (!((Char >= u'0' && Char <= u'9') || (Char >= u'a' && Char <= u'f'))) {
      return false;
    }
  }
  return true;
}
