#ifndef ENCRYPT_H
#define ENCRYPT_H

#include <lang/Array.h>

/*
 * The game's file encryption: AES-256 in CBC mode with a zero initialisation
 * vector and PKCS#7 padding; the file is the ciphertext alone. The key must be
 * 32 bytes: any other size throws lang::Exception before anything is done.
 * Otherwise both return false on any failure (a length that is no multiple of
 * 16, bad padding, a library error) and never throw; out then holds nothing
 * of use.
 */
bool encrypt(const lang::Array<unsigned char>& key, const lang::Array<unsigned char>& in, lang::Array<unsigned char>& out);
bool decrypt(const lang::Array<unsigned char>& key, const lang::Array<unsigned char>& in, lang::Array<unsigned char>& out);

#endif
