#ifndef LANG_FLOAT_H
#define LANG_FLOAT_H

namespace lang
{

class Float
{
public:
	/** The largest finite float. */
	static constexpr float MAX_VALUE = 3.4028235e38f;
	/** The smallest normal positive float. */
	static constexpr float MIN_VALUE = 1.1754944e-38f;

	/**
	 * Reads a decimal number with lang::String::scanDouble. With err null a
	 * syntax error throws lang::FormatException; with err given, the scanner's
	 * code is left there (0, 623 or 648) and nothing is thrown.
	 * The value is rounded to the nearest float.
	 */
	static float parse(const char* text, const char** end = nullptr, int* err = nullptr);
};

} // lang

#endif
