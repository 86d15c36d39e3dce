// Clipped text: a localised text broken into lines that fit a width in the current
// font, handed to the scripts as "clippedText".
#include <GameLua.h>

#include <game/Resources.h>
#include <lang/String.h>
#include <lang/TempBuffer.h>
#include <lua/LuaTable.h>

#include <algorithm>

namespace
{

const short LINE_FEED = 0x000A;
const short SPACE = 0x0020;
const short HYPHEN = 0x002D;
const short ZERO_WIDTH_SPACE = static_cast<short>(0x200B);

bool isBreak(short unit)
{
	return unit == LINE_FEED || unit == SPACE || unit == HYPHEN || unit == ZERO_WIDTH_SPACE;
}

/** The spaces at which a line is broken stay off both lines. */
bool isSkipped(short unit)
{
	return unit == SPACE || unit == ZERO_WIDTH_SPACE;
}

bool isHighSurrogate(short unit)
{
	const unsigned short u = static_cast<unsigned short>(unit);
	return u >= 0xD800 && u <= 0xDBFF;
}

/** One line's units [first, end) of the text, measured in the current font. */
class LineBreaker
{
public:
	LineBreaker(const game::Resources& resources, const lang::String& text, const short* units, int count, float width) :
		m_resources(resources), m_text(text), m_units(units), m_count(count), m_width(width)
	{
	}

	int measure(int first, int end) const { return m_resources.getStringWidth(m_text, first, end - first); }

	/** Strictly narrower than the width: a line exactly as wide does not fit. */
	bool fits(int first, int end) const { return static_cast<float>(measure(first, end)) < m_width; }

	/**
	 * The line that starts at s: sets its end and where the next line starts (before a
	 * line feed that ends it is consumed).
	 */
	void breakLine(int s, int* lineEnd, int* next) const
	{
		int accepted = 0;
		int fittingEnd = m_count;
		int q = s;
		int p = s;
		for (;;)
		{
			int i = q;
			while (i < m_count && !isBreak(m_units[i]))
				++i;
			const int c = i < m_count ? (m_units[i] == HYPHEN ? i + 1 : i) : m_count;
			if (!fits(s, c))
				break;
			if (c == m_count || m_units[c] == LINE_FEED)
			{
				*lineEnd = c;
				*next = c;
				return;
			}
			p = c;
			while (p < m_count && isSkipped(m_units[p]))
				++p;
			if (p == m_count)
			{
				*lineEnd = c;
				*next = m_count;
				return;
			}
			++accepted;
			fittingEnd = c;
			q = p;
		}
		if (accepted > 0)
		{
			*lineEnd = fittingEnd;
			*next = p;
			return;
		}
		// The first word alone is too wide: cut it between characters. At least one
		// character goes on every line, so a width narrower than any character still
		// comes to an end.
		int j = nextCharacter(s);
		while (j < m_count && fits(s, nextCharacter(j)))
			j = nextCharacter(j);
		*lineEnd = j;
		*next = j;
	}

private:
	const game::Resources& m_resources;
	const lang::String& m_text;
	const short* m_units;
	int m_count;
	float m_width;

	/** A surrogate pair is one character. */
	int nextCharacter(int i) const
	{
		return i + 1 < m_count && isHighSurrogate(m_units[i]) ? i + 2 : i + 1;
	}
};

} // namespace

void GameLua::clipText(lang::String set, lang::String id, float width)
{
	const lang::String text = m_resources->getString(set, id);
	// A UTF-16 copy never has more units than the UTF-8 text has bytes. A text too
	// long for the scratch arena is given heap memory by the buffer itself.
	lang::TempBuffer<short> units(text.length() + 1);
	const int count = text.getUTF16(units.begin(), units.size());

	const LineBreaker breaker(*m_resources, text, units.begin(), count, width);
	lua::LuaTable lines(m_state);
	int widest = 0;
	int made = 0;
	for (int s = 0; s < count;)
	{
		int lineEnd = s;
		int next = s;
		breaker.breakLine(s, &lineEnd, &next);
		widest = std::max(widest, breaker.measure(s, lineEnd));
		// The line is cut out of the copy by a terminating unit put there for a moment.
		const short kept = units[lineEnd];
		units[lineEnd] = 0;
		lines.setString(++made, lang::String::fromUTF16(units.begin() + s));
		units[lineEnd] = kept;
		if (next < count && units[next] == LINE_FEED)
			++next;
		s = next;
	}
	m_clippedTextTable.setNumber("widestLine", static_cast<float>(widest));
	m_clippedTextTable.setTable("lines", lines);
}
