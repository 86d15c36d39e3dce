/*
 * Runs a whole file through the encrypt or decrypt routine in memory, with one shared function
 * that differs only in the routine and the failure message.
 */
#include <FileCipher.h>
#include <Files.h>
#include <KeyFile.h>
#include <encrypt.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <openssl/crypto.h>

namespace datatool
{

namespace
{

typedef bool (*Cipher)(const lang::Array<unsigned char>&, const lang::Array<unsigned char>&,
	lang::Array<unsigned char>&);

void run(Cipher cipher, const char* failure, const std::string& keyPath, const std::string& inPath,
	const std::string& outPath)
{
	lang::Array<unsigned char> key = KeyFile::read(keyPath);
	// The input is read completely before any output is written, so both paths may name the same
	// file.
	const std::string bytes = Files::read(inPath);
	lang::Array<unsigned char> in(static_cast<int>(bytes.size()));
	for (size_t i = 0; i < bytes.size(); ++i)
		in[static_cast<int>(i)] = static_cast<unsigned char>(bytes[i]);
	lang::Array<unsigned char> out;
	const bool done = cipher(key, in, out);
	// Wiped before the result is checked, because the throw below would skip a later wipe.
	OPENSSL_cleanse(key.data(), key.size());
	if (!done)
		lang::throwError<lang::Exception>(lang::Format(failure, inPath.c_str()));
	Files::write(outPath, std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.size())));
}

} // namespace

void FileCipher::encrypt(const std::string& keyPath, const std::string& inPath, const std::string& outPath)
{
	// The leading :: picks the global routine; a plain name would find this member function.
	run(::encrypt, "Failed to encrypt {0}", keyPath, inPath, outPath);
}

void FileCipher::decrypt(const std::string& keyPath, const std::string& inPath, const std::string& outPath)
{
	run(::decrypt, "Failed to decrypt {0}: wrong key or damaged file", keyPath, inPath, outPath);
}

} // datatool
