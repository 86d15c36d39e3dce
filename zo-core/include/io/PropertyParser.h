#ifndef IO_PROPERTYPARSER_H
#define IO_PROPERTYPARSER_H

#include <lang/Object.h>
#include <lang/String.h>
#include <lang/Array.h>

namespace io
{

/**
 * Parses a property set, lines of "key = value" with "--" comments, and
 * answers typed lookups by key. Keys are stored in lower case. A value ends
 * at a newline or ';'. When a key occurs more than once, its last
 * definition in the text wins.
 *
 * Lookups write a scratch buffer although they are const: a parser must not
 * be queried from two threads at once, and a getString() result is
 * overwritten by the next lookup.
 */
class PropertyParser : public lang::Object
{
public:
	struct Pair
	{
		lang::String key;
		lang::String value;
	};

	/** Parses text; name is used only in messages. Throws io::IOException on a key without '='. */
	PropertyParser(const lang::String& text, const lang::String& name);
	~PropertyParser() override;

	/** Discards the previous pairs and parses text anew. */
	void reset(const lang::String& text, const lang::String& name);

	/**
	 * Copies the value of a (lower-case) key, zero-terminated, into out.
	 * @return false when the key is absent; out is then untouched.
	 */
	bool get(const char* key, lang::Array<char>& out) const;

	bool hasKey(const char* key) const;

	/** Value of key, valid until the next lookup, or null when absent. */
	const char* getString(const char* key) const;

	/** enabled/true/1/yes or disabled/false/0/no, any case; anything else throws io::IOException. */
	bool getBoolean(const char* key) const;

	/** A whole number in the int range; anything else throws io::IOException. */
	int getInt(const char* key) const;

	/** A number; anything else throws io::IOException. */
	float getFloat(const char* key) const;

	/** Number of pairs read (duplicates included). */
	int size() const;

	/** The property set's name, as given for messages. */
	const lang::String& name() const { return m_name; }

private:
	lang::String				m_text;
	int							m_len;
	lang::String				m_name;
	mutable lang::Array<char>	m_buf;
	lang::Array<Pair>			m_pairs;

	void skipComments(int& pos, int& line) const;
	void parsePair(int& pos, int& line, lang::Array<char>& out) const;
	void parseKey(int& pos, int& line, lang::Array<char>& out) const;
	void parseValue(int& pos, int& line, lang::Array<char>& out) const;
	void skipSpace(int& pos, int& line) const;

	PropertyParser(const PropertyParser&);
	PropertyParser& operator=(const PropertyParser&);
};

} // io

#endif // IO_PROPERTYPARSER_H
