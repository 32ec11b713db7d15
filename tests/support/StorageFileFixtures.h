// Storage files for tests, made with OpenSSL's EVP interface directly and laid out byte by byte,
// so that they do not depend on the code under test.
#pragma once

#include <cstdint>
#include <string>

// AES-256-GCM without additional data. Key is 32 bytes, Iv 12; Tag receives 16 bytes.
std::string GcmEncrypt(const std::string& Key, const std::string& Iv, const std::string& Plain,
                       std::string& Tag);
// False when the tag does not match; Plain then holds the unauthenticated bytes.
bool GcmDecrypt(const std::string& Key, const std::string& Iv, const std::string& Cipher,
                const std::string& Tag, std::string& Plain);

// The bytes of a 64-digit key text, or of any even-length hexadecimal text.
std::string BytesFromHex(const std::string& Hex);
// The Vornhold key: byte i exclusive-or the low byte of user id character i (ASCII ids only).
std::string MixUserId(const std::string& Key, const std::string& User);

struct FQuillholdFixture {
  std::string Key;
  std::string Iv = std::string(12, '\x5A');
  std::string Plain;
  uint16_t Magic = 0x789C;
  uint16_t Version = 1;
  int16_t HeaderSize = 42;
  // -1: the plaintext's size.
  int64_t PayloadSize = -1;
};
// Header, reserved bytes (0xEE) up to HeaderSize, then the ciphertext.
std::string MakeQuillholdFile(const FQuillholdFixture& Fixture);

struct FVornholdFixture {
  // The key already mixed with the user id.
  std::string Key;
  // 16 bytes; only the first 12 are the nonce.
  std::string IvField = std::string(16, '\x3C');
  std::string Plain;
  uint16_t Magic = 0x1F8B;
  int16_t Version = 2;
  int64_t PayloadSize = -1;
};
std::string MakeVornholdFile(const FVornholdFixture& Fixture);

// Reads a Quillhold file written by the tool: false when its header is not the one the tool
// writes (magic, version 1, header size 42, payload size of the rest) or the tag does not match.
bool OpenQuillholdFile(const std::string& Key, const std::string& File, std::string& Plain);
