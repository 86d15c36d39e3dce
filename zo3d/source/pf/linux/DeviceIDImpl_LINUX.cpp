/*
 * Derives a device identifier from the machine id and hashes it into text. getDeviceIdentifier
 * tries the machine id files in order, and appSpecificID turns the first valid one into 32 hex
 * digits by a keyed hash. hashIdentifier then encodes the SHA-1 of those digits with the file's
 * own code table. An empty string means "no identifier" at every stage and passes through to the
 * caller.
 */
#include <pf/DeviceID.h>
#include <pf/DeviceIDImpl.h>
#include <lang/Character.h>
#include <lang/Array.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <stdio.h>

namespace pf
{

// Our own order of the 62 letters and digits, with 'Q' and '7' twice.
const char* base64Codes = "V3xNX0QuwRBnTmE68PK7drGfS9t7HOjh4pDAalMFg2ZeUkzoQ1LW5YibyJqcIsCv";

const char* const DeviceIDImpl::MACHINE_ID_PATHS[2] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};

// This program's application id: the HMAC message that makes the identifier ours alone.
static const unsigned char APPLICATION_KEY[16] = {
	0xaf, 0x6c, 0x66, 0x23, 0x48, 0xb2, 0xb4, 0x40, 0xbe, 0x03, 0x28, 0x6a, 0x09, 0xae, 0x75, 0xf4};

lang::String DeviceIDImpl::appSpecificID(const lang::String& machineIdText)
{
	int length = machineIdText.length();
	if (length == 33 && machineIdText.charAt(32) == '\n')
		length = 32;
	// Exactly 32 hex digits are accepted, with at most one newline after them.
	if (length != 32)
		return "";
	unsigned char machineId[16];
	bool allZero = true;
	for (int i = 0; i < 16; ++i)
	{
		const int hi = lang::Character::hexDigitValue(machineIdText.charAt(2 * i));
		const int lo = lang::Character::hexDigitValue(machineIdText.charAt(2 * i + 1));
		if (hi < 0 || lo < 0)
			return "";
		machineId[i] = static_cast<unsigned char>(hi << 4 | lo);
		allZero = allZero && machineId[i] == 0;
	}
	// An all-zero id is the "not yet initialised" value.
	if (allZero)
		return "";

	unsigned char mac[EVP_MAX_MD_SIZE];
	unsigned int macLength = 0;
	// The machine id is the key and only the first 16 of the 32 MAC bytes are used, so the result
	// is as long as a machine id.
	if (!HMAC(EVP_sha256(), machineId, sizeof(machineId), APPLICATION_KEY, sizeof(APPLICATION_KEY), mac,
			&macLength))
		lang::throwError<lang::Exception>(lang::Format("HMAC-SHA256 failed"));
	// Version 4, variant 1: the id reads as a random UUID, as machine-id(5) suggests.
	mac[6] = static_cast<unsigned char>((mac[6] & 0x0f) | 0x40);
	mac[8] = static_cast<unsigned char>((mac[8] & 0x3f) | 0x80);
	static const char digits[] = "0123456789abcdef";
	char text[33];
	for (int i = 0; i < 16; ++i)
	{
		text[2 * i] = digits[mac[i] >> 4];
		text[2 * i + 1] = digits[mac[i] & 15];
	}
	text[32] = 0;
	return lang::String(text);
}

lang::String DeviceIDImpl::getDeviceIdentifier()
{
	for (const char* path : MACHINE_ID_PATHS)
	{
		FILE* file = fopen(path, "rb");
		if (!file)
			continue;
		// One byte more than the longest valid content of 33, so that a longer file reads as 34
		// and is rejected instead of being cut to fit.
		char text[34];
		const size_t n = fread(text, 1, sizeof(text), file);
		fclose(file);
		const lang::String id = appSpecificID(lang::String(text, static_cast<int>(n)));
		if (id.length() > 0)
			return id;
	}
	return "";
}

lang::String DeviceIDImpl::hashIdentifier(const lang::String& identifier)
{
	const int n = identifier.length();
	if (n == 0)
		return "";
	// Rounds up to whole groups of three bytes: 32 characters give 34 / 3 * 3 = 33 bytes, which
	// become 44 codes.
	const int m = (n + 2) / 3 * 3;

	unsigned char digest[EVP_MAX_MD_SIZE];
	unsigned int digestLength = 0;
	if (!EVP_Digest(identifier.c_str(), static_cast<size_t>(n), digest, &digestLength, EVP_sha1(), nullptr))
		lang::throwError<lang::Exception>(lang::Format("SHA-1 failed"));

	// The array's size follows the identifier, not the digest: with 33 bytes the 20 of SHA-1 come
	// first and the other 13 stay zero, while a short identifier takes only the digest's start.
	lang::Array<unsigned char> bytes(m, 0);
	for (int i = 0; i < m && i < static_cast<int>(digestLength); ++i)
		bytes[i] = digest[i];

	lang::String result;
	for (int i = 0; i < m; i += 3)
	{
		const unsigned b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
		result += base64Codes[b0 >> 2];
		result += base64Codes[((b0 & 3) << 4) | (b1 >> 4)];
		result += base64Codes[((b1 & 15) << 2) | (b2 >> 6)];
		result += base64Codes[b2 & 63];
	}
	return result;
}

DeviceID::DeviceID() : m_impl(new DeviceIDImpl)
{
}

DeviceID::~DeviceID()
{
}

lang::String DeviceID::getDeviceIDHash()
{
	return DeviceIDImpl::hashIdentifier(DeviceIDImpl::getDeviceIdentifier());
}

} // pf
