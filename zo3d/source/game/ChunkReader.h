#ifndef GAME_CHUNKREADER_H
#define GAME_CHUNKREADER_H

#include <io/ByteArrayInputStream.h>
#include <io/DataInputStream.h>
#include <lang/String.h>
#include <cstdint>

namespace game
{

/**
 * One ZO3D chunk data file, read whole into memory and walked with
 * big-endian typed reads. The sheet, font, composite and text readers share
 * it. Chunk files come with the game's data but are still outside input:
 * every size and offset taken from the file is checked against the bytes
 * actually present before it moves the reading position, and a short read
 * of the file itself is an error rather than a block of zeros.
 */
class ChunkReader
{
public:
	/** Tags and the container magic, the four letters read as one big-endian word. */
	enum : uint32_t
	{
		MAGIC = 0x5A4F3344,		// ZO3D
		TAG_SPRT = 0x53505254,
		TAG_FONT = 0x464F4E54,
		TAG_COMP = 0x434F4D50,
		TAG_TEXT = 0x54455854,
		TAG_LDAT = 0x4C444154,
		TAG_LIDS = 0x4C494453,
		TAG_TXGP = 0x54584750
	};

	/**
	 * How the container length is compared with the bytes after it. The
	 * text files have always been read with a signed comparison, so a
	 * negative length there passes.
	 */
	enum LengthCheck
	{
		LENGTH_UNSIGNED,
		LENGTH_SIGNED
	};

	/** Reads the whole file; the file's own exceptions pass through. */
	explicit ChunkReader(const lang::String& fileName);
	~ChunkReader();

	io::DataInputStream& in() { return m_in; }
	const lang::String& fileName() const { return m_fileName; }
	int available() const { return m_in.available(); }

	/**
	 * Reads the magic and the length. Returns false, with the position back
	 * at the start, when the file does not begin with the magic.
	 */
	bool readContainer(LengthCheck check);

	/** Reads one chunk header; a negative size or one beyond the data fails. */
	void readChunkHeader(uint32_t* tag, int* size);

	/**
	 * Reads chunk headers, skipping every chunk of another tag, until one of
	 * tag is found (true, positioned at its payload) or the data end (false).
	 */
	bool findChunk(uint32_t tag);

	/** Moves forward by count bytes; a count below 0 or beyond the data fails. */
	void skip(int count);

	/** Throws io::IOException "Malformed ZO3D file: {0}" with the file name. */
	[[noreturn]] void malformed() const;

private:
	/** The memory copy; it names the file in the end-of-data messages. */
	class FileImage : public io::ByteArrayInputStream
	{
	public:
		explicit FileImage(const lang::String& name) : m_name(name) {}
		lang::String toString() const override { return m_name; }

	private:
		lang::String m_name;
	};

	lang::String		m_fileName;
	FileImage			m_bytes;
	io::DataInputStream	m_in;

	ChunkReader(const ChunkReader&) = delete;
	ChunkReader& operator=(const ChunkReader&) = delete;
};

} // game

#endif
