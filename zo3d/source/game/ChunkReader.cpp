/*
 * Loads a whole data file into memory, then checks its container header and steps from chunk to
 * chunk. Callers run readContainer first, then findChunk in a loop, reading payloads through the
 * shared stream m_in.
 */
#include "ChunkReader.h"
#include <io/FileInputStream.h>
#include <io/IOException.h>
#include <lang/Format.h>

namespace game
{

ChunkReader::ChunkReader(const lang::String& fileName) :
	m_fileName(fileName),
	m_bytes(fileName),
	m_in(&m_bytes)
{
	io::FileInputStream file(fileName);
	const int size = file.available();
	m_bytes.reset(nullptr, size);
	int done = 0;
	while (done < size)
	{
		// A read may deliver fewer bytes than asked, so the loop continues behind those already
		// stored.
		const int got = file.read(m_bytes.data() + done, size - done);
		if (got <= 0)
			lang::throwError<io::IOException>(lang::Format("Failed to read {1,#} bytes from {0}", fileName, size));
		done += got;
	}
}

ChunkReader::~ChunkReader()
{
}

bool ChunkReader::readContainer(LengthCheck check)
{
	if (static_cast<uint32_t>(m_in.readInt()) != MAGIC)
	{
		m_in.seek(0, io::InputStream::SEEKMODE_BEGIN);
		return false;
	}
	const int32_t length = m_in.readInt();
	const int left = available();
	// With 100 bytes left, a stored length of -1 counts as 4294967295 when unsigned and fails.
	const bool tooLong = check == LENGTH_UNSIGNED ? static_cast<uint32_t>(length) > static_cast<uint32_t>(left)
		: length > left;
	if (tooLong)
		malformed();
	return true;
}

void ChunkReader::readChunkHeader(uint32_t* tag, int* size)
{
	*tag = static_cast<uint32_t>(m_in.readInt());
	*size = m_in.readInt();
	// The eight header bytes are already consumed, so available() counts from the payload on.
	if (*size < 0 || *size > available())
		malformed();
}

bool ChunkReader::findChunk(uint32_t tag)
{
	while (available() > 0)
	{
		uint32_t found = 0;
		int size = 0;
		readChunkHeader(&found, &size);
		// The payload stays unread; the next call takes its header from wherever the caller
		// stopped.
		if (found == tag)
			return true;
		skip(size);
	}
	return false;
}

void ChunkReader::skip(int count)
{
	if (count < 0 || count > available())
		malformed();
	m_in.skip(count);
}

void ChunkReader::malformed() const
{
	lang::throwError<io::IOException>(lang::Format("Malformed ZO3D file: {0}", m_fileName));
}

} // game
