#!/usr/bin/env python3
"""The peer Quarnel is measured against: the short streaming Quillhold decryptor (and encryptor)
a user would otherwise write with the cryptography package, reading 64 KiB at a time.

Usage: peer_storage_file.py decrypt|encrypt HEXKEY INPUT OUTPUT
INPUT may be a folder: every file below it is handled into the same place below OUTPUT.
"""
import os
import struct
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

CHUNK = 64 * 1024
HEADER = struct.Struct("<HHh12s16sq")


def decrypt_file(key, source, destination):
    with open(source, "rb") as encrypted:
        magic, version, header_size, iv, tag, size = HEADER.unpack(encrypted.read(HEADER.size))
        if magic != 0x789C or version != 1 or header_size < HEADER.size:
            raise ValueError(f"{source}: not a Quillhold file")
        encrypted.seek(header_size)
        decryptor = Cipher(algorithms.AES(key), modes.GCM(iv, tag)).decryptor()
        with open(destination, "wb") as plain:
            left = size
            while left > 0:
                chunk = encrypted.read(min(CHUNK, left))
                if not chunk:
                    raise ValueError(f"{source}: payload cut short")
                plain.write(decryptor.update(chunk))
                left -= len(chunk)
            decryptor.finalize()


def encrypt_file(key, source, destination):
    iv = os.urandom(12)
    encryptor = Cipher(algorithms.AES(key), modes.GCM(iv)).encryptor()
    with open(source, "rb") as plain, open(destination, "wb") as encrypted:
        encrypted.write(bytes(HEADER.size))
        size = 0
        while chunk := plain.read(CHUNK):
            encrypted.write(encryptor.update(chunk))
            size += len(chunk)
        encryptor.finalize()
        encrypted.seek(0)
        encrypted.write(HEADER.pack(0x789C, 1, HEADER.size, iv, encryptor.tag, size))
        # On disk before it counts as done, as Quarnel's encryption is.
        encrypted.flush()
        os.fsync(encrypted.fileno())


def main():
    mode, key_text, source, destination = sys.argv[1:5]
    handle = decrypt_file if mode == "decrypt" else encrypt_file
    key = bytes.fromhex(key_text)
    if not os.path.isdir(source):
        handle(key, source, destination)
        return
    for folder, _, names in os.walk(source):
        target = os.path.join(destination, os.path.relpath(folder, source))
        os.makedirs(target, exist_ok=True)
        for name in names:
            handle(key, os.path.join(folder, name), os.path.join(target, name))


if __name__ == "__main__":
    main()
