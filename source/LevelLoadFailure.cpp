// Why a level did not load: a line for the screen, and the whole reason for the debug output.
#include "LevelLoadFailure.h"
#include "ScriptRefusal.h"

#include <io/DataCorruptedException.h>
#include <io/FileNotFoundException.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lua/LuaException.h>
#include <net/HttpFileInputStream.h>
#include <net/HttpStatusException.h>

#include <new>

namespace
{

// The interpreter's own words around a script's error: the prefix of a text that
// did not compile, and the note that ends an error raised outside any script.
const char s_compileError[] = "Error while compiling Lua: ";
const char s_noCallStack[] = " (call stack not available)";
// A reply to the level query that the load cannot go on from.
const char s_noUsableAnswer[] = "No usable answer from the level server";

// A failure's message as the level's author reads it. The interpreter's note that no call
// stack follows speaks of the game's own scripts, which a level's text is not: it goes.
lang::String messageOf(const lang::Throwable& e)
{
	const lang::String text = e.getMessage().format();
	if (!text.endsWith(s_noCallStack))
		return text;
	return text.substring(0, text.length() - static_cast<int>(sizeof(s_noCallStack) - 1));
}

// The whole reason names what failed: a message that does not is led by the address.
lang::String withAddress(const lang::String& message, const lang::String& address)
{
	if (address.empty() || message.indexOf(address) >= 0)
		return message;
	return address + ": " + message;
}

lang::String firstLine(const lang::String& text)
{
	const int end = text.indexOf('\n');
	return end < 0 ? text : text.substring(0, end);
}

// A limit as the documents give it: "4 KB", "4 MB", or in bytes.
lang::String sizeText(int bytes)
{
	if (bytes > 0 && bytes % (1 << 20) == 0)
		return lang::Format("{0} MB", bytes >> 20).format();
	if (bytes > 0 && bytes % 1024 == 0)
		return lang::Format("{0} KB", bytes >> 10).format();
	return lang::Format("{0} bytes", bytes).format();
}

bool isDigit(char c)
{
	return c >= '0' && c <= '9';
}

/**
 * Where the interpreter's "chunk:line:" ends in text, the line in *line; -1 when
 * there is none. The chunk is the level's address, whose port is followed by a
 * '/', never by a ':'.
 */
int lineMark(const lang::String& text, int* line)
{
	for (int colon = text.indexOf(':'); colon >= 0; colon = text.indexOf(':', colon + 1))
	{
		int end = colon + 1;
		while (end < text.length() && isDigit(text.charAt(end)))
			++end;
		if (end > colon + 1 && end < text.length() && text.charAt(end) == ':')
		{
			*line = static_cast<int>(lang::String::scanDouble(text.substring(colon + 1, end).c_str(), nullptr, nullptr));
			return end + 1;
		}
	}
	return -1;
}

// The text after the source a check's message begins with ("<source>: holds a
// function" or "<source> runs too many instructions"), up to its first comma.
lang::String checkWords(const lang::String& text, const lang::String& source)
{
	int from = 0;
	if (text.startsWith("@" + source))
		from = source.length() + 1;
	else if (!source.empty() && text.startsWith(source))
		from = source.length();
	while (from < text.length() && (text.charAt(from) == ':' || text.charAt(from) == ' '))
		++from;
	const int comma = text.indexOf(',', from);
	return text.substring(from, comma < 0 ? text.length() : comma);
}

// A check's refusal: a syntax error, an error where the text runs, or a budget or
// a value the check does not take.
lang::String checkReason(const lang::String& message, const lang::String& source)
{
	const lang::String text = firstLine(message);
	int line = 0;
	if (text.startsWith(s_compileError))
	{
		const lang::String rest = text.substring(static_cast<int>(sizeof(s_compileError) - 1));
		const int words = lineMark(rest, &line);
		if (words >= 0)
			return lang::Format("Syntax error at line {0}:{1}", line, rest.substring(words)).format();
		return "Level refused: " + checkWords(rest, source);
	}
	const int words = lineMark(text, &line);
	if (words >= 0)
		return lang::Format("Error at line {0}:{1}", line, text.substring(words)).format();
	return "Level refused: " + checkWords(text, source);
}

} // namespace

LevelLoadFailure LevelLoadFailure::describe(Step step, const lang::String& address, int maxSize,
	const std::exception_ptr& failure)
{
	const bool query = step == QUERY || step == ANSWER;
	const char* const refused = query ? "Answer refused: " : "Level refused: ";
	LevelLoadFailure f;
	try
	{
		std::rethrow_exception(failure);
	}
	catch (const net::HttpStatusException& e)
	{
		f.reason = lang::Format("{0}HTTP status {1}", refused, e.status()).format();
		f.detail = withAddress(messageOf(e), address);
	}
	catch (const io::DataCorruptedException& e)
	{
		f.detail = withAddress(messageOf(e), address);
		if (step == DECRYPT)
		{
			f.reason = "Level refused: it does not decrypt with the game's content key";
		}
		else
		{
			f.reason = refused + lang::String("larger than ") + sizeText(maxSize);
			f.detail += " (at most " + sizeText(maxSize) + ")";
		}
	}
	catch (const io::FileNotFoundException& e)
	{
		f.reason = "No such level file";
		f.detail = withAddress(messageOf(e), address);
	}
	catch (const lua::LuaException& e)
	{
		// The check's words quote the level's own text (a token near a syntax error, the
		// name of a field), which may hold a line break: the line would end there.
		const lang::String message = step == CHECK ? escapedInLine(messageOf(e)) : messageOf(e);
		f.reason = step == CHECK ? checkReason(message, address) : "Level not loaded: " + firstLine(message);
		f.detail = withAddress(message, address);
	}
	catch (const io::IOException& e)
	{
		// An address the download does not fetch was never asked: nothing was
		// sent, so no answer can be blamed.
		const bool unfetched = !net::HttpFileInputStream::fetches(address);
		// No reply the download takes: cut short, silent or too slow once connected,
		// of no stated length or malformed. The whole reason says which.
		if (step == QUERY && unfetched)
			f.reason = "Level server not reached: only http addresses can be fetched";
		else if (step == LEVEL && unfetched)
			f.reason = "Level file not reached: only http addresses can be fetched";
		else if (step == QUERY)
			f.reason = s_noUsableAnswer;
		else if (step == LEVEL)
			f.reason = "No usable level file from the server";
		else
			f.reason = "Level file not read";
		f.detail = withAddress(messageOf(e), address);
	}
	catch (const lang::Exception& e)
	{
		// Before any reply: the name lookup and the connection.
		if (step == QUERY)
			f.reason = "Level server not reached";
		else if (step == LEVEL)
			f.reason = "Level file not reached";
		else if (step == ANSWER)
			f.reason = "Answer refused: it is not keys and values";
		else if (step == NO_QUERY)
			f.reason = "No level server named";
		else
			f.reason = "Level not loaded: " + firstLine(messageOf(e));
		// The answer's own words say only that it is malformed: the line says what of.
		if (step == ANSWER)
			f.detail = lang::Format("The answer from {0} is not keys and values: {1}", address, messageOf(e)).format();
		else
			f.detail = withAddress(messageOf(e), address);
	}
	catch (const std::bad_alloc&)
	{
		f.reason = "Out of memory while loading the level";
		f.detail = withAddress("Out of memory", address);
	}
	catch (...)
	{
		f.reason = "Level not loaded";
		f.detail = withAddress("Unknown failure", address);
	}
	return f;
}

LevelLoadFailure LevelLoadFailure::refused(int error, const lang::String& message, const lang::String& address)
{
	LevelLoadFailure f;
	// The server's own words are the reason; without them, its error's number.
	f.reason = message.empty() ? lang::Format("The level server refused: error {0}", error).format() : message;
	// The words are the server's: a line break among them would cut the debug line.
	f.detail = lang::Format("{0} (error {1} from {2})", textInLine(f.reason), error, address).format();
	return f;
}

LevelLoadFailure LevelLoadFailure::namesNoLevel(const lang::String& address)
{
	LevelLoadFailure f;
	f.reason = s_noUsableAnswer;
	f.detail = lang::Format("The answer from {0} names no level file: its \"url\" is missing or empty", address).format();
	return f;
}
