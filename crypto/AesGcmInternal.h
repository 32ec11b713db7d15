// What the AES-256-GCM decryptor and encryptor share: the cipher, its name and the size checks
// made before anything is allocated.
#pragma once

#include <openssl/evp.h>

#include "ByteView.h"
#include "CoreTypes.h"
#include "modules/NameKey.h"

inline constexpr int32 AesGcmTagSize = 16;

FNameKey MakeAesGcmCipherName();

// The key must be exactly the cipher's key length; the IV at least its IV length, and the context
// keeps that IV length, so a longer IV contributes only its first bytes.
bool AcceptsAesGcmKeyAndIv(const EVP_CIPHER* Cipher, FByteView Key, FByteView Iv);
