#include <encrypt.h>

#include <lang/Exception.h>
#include <lang/Format.h>

#include <openssl/evp.h>

#include <memory>

namespace
{

const int KEY_SIZE = 32;

struct CipherContextDeleter
{
	void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

bool crypt(const lang::Array<unsigned char>& key, const lang::Array<unsigned char>& in,
	lang::Array<unsigned char>& out, bool encrypting)
{
	// A key of another size is a mistake of the caller, never a file's: padding
	// or cutting it would quietly make a different key (and an empty one has no
	// bytes to copy at all).
	if (key.size() != KEY_SIZE)
		lang::throwError<lang::Exception>(lang::Format("The encryption key has {0,#} bytes instead of {1}", key.size(), KEY_SIZE));
	const unsigned char iv[16] = {};

	// One block of room beyond the input holds the padding that encryption adds.
	if (in.size() > 0x7fffffff - 16)
		return false;
	out.resize(in.size() + 16);

	std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> ctx(EVP_CIPHER_CTX_new());
	if (!ctx)
		return false;
	if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv, encrypting ? 1 : 0) != 1)
		return false;

	int written = 0;
	int last = 0;
	// EVP refuses a null input pointer even for zero bytes.
	static const unsigned char empty = 0;
	const unsigned char* input = in.size() > 0 ? in.data() : &empty;
	if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input, in.size()) != 1)
		return false;
	if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1)
		return false;
	out.resize(written + last);
	return true;
}

} // namespace

bool encrypt(const lang::Array<unsigned char>& key, const lang::Array<unsigned char>& in, lang::Array<unsigned char>& out)
{
	return crypt(key, in, out, true);
}

bool decrypt(const lang::Array<unsigned char>& key, const lang::Array<unsigned char>& in, lang::Array<unsigned char>& out)
{
	return crypt(key, in, out, false);
}
