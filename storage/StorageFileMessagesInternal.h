// The read-failure messages that both storage file formats share.
#pragma once

inline constexpr const char* WrongMagicMessage =
    "Error: Reading file with wrong magic number (possibly corrupted data).\n";
inline constexpr const char* VersionMismatchMessage =
    "Error: file version mismatch. Update decryption tool to latest version.\n";
inline constexpr const char* InputErrorMessage = "Error: Input error while reading file.\n";
