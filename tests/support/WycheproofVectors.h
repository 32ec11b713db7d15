// The AES-256-GCM and RSA PKCS #1 v1.5 test vectors, read at run time from the folder that
// QUARNEL_TESTDATA_DIR names.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteView.h"
#include "CoreTypes.h"

using FBytes = std::vector<uint8>;

inline FByteView ViewOf(FBytes& Bytes) {
  return FByteView(Bytes.data(), static_cast<int32>(Bytes.size()));
}
inline FByteView ViewOf(const FBytes& Bytes) {
  return FByteView(Bytes.data(), static_cast<int32>(Bytes.size()));
}

struct FAesGcmVector {
  int32 TcId = 0;
  FBytes Key;
  FBytes Iv;
  FBytes Message;
  FBytes Ciphertext;
  FBytes Tag;
  bool bValid = false;
  std::string Comment;
};

struct FRsaVector {
  int32 TcId = 0;
  FBytes Ciphertext;
  FBytes Message;
  bool bValid = false;
  std::string Comment;
};

// The RSA-2048 key of the vectors; every number little-endian.
struct FRsaVectorKey {
  FBytes Modulus;
  FBytes PublicExponent;
  FBytes PrivateExponent;
};

// Fail, naming the folder variable, when the files are missing or malformed.
testing::AssertionResult LoadAesGcmVectors(std::vector<FAesGcmVector>& Vectors);
testing::AssertionResult LoadRsaVectors(FRsaVectorKey& Key, std::vector<FRsaVector>& Vectors);

// The vector with that tcId, or null.
const FAesGcmVector* FindAesGcmVector(const std::vector<FAesGcmVector>& Vectors, int32 TcId);

// "tcId 42 (comment)", for SCOPED_TRACE.
std::string DescribeVector(int32 TcId, const std::string& Comment);
