#ifndef DATATOOL_FILECIPHER_H
#define DATATOOL_FILECIPHER_H

#include <string>

namespace datatool
{

/**
 * Encrypts and decrypts whole files with the game's own routine, so the
 * program reads what the tool wrote. Failures throw lang::Exception and
 * leave the output untouched.
 */
class FileCipher
{
public:
	static void encrypt(const std::string& keyPath, const std::string& inPath, const std::string& outPath);
	static void decrypt(const std::string& keyPath, const std::string& inPath, const std::string& outPath);
};

} // datatool

#endif
