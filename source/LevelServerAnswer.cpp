// The level server's answer: parsed from bytes alone, so it can be tried on its own.
#include <LevelServerAnswer.h>

#include <lang/Array.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lang/Integer.h>

#include <cstring>

namespace
{

int toInteger(const lang::String& value)
{
	// A server's number may be anything, NaN or 1e30 included: it never reaches an undefined conversion.
	return lang::Integer::fromDouble(lang::String::scanDouble(value.c_str(), nullptr, nullptr));
}

} // namespace

// The -1 and 0 are only placeholders: the has flags tell a field the server sent from one it left
// out, so a sent error of 0 still shows.
LevelServerAnswer::LevelServerAnswer() :
	secondsToNext(-1),
	error(0),
	hasUrl(false),
	hasToday(false),
	hasErrorMessage(false),
	hasUid(false),
	hasSecondsToNext(false),
	hasError(false)
{
}

// Keys and values alternate: "error,0,uid,x" sets error to 0 and uid to "x", with their flags.
// Unknown keys are skipped, and a repeated key keeps its last value.
LevelServerAnswer LevelServerAnswer::parse(const char* data, int size)
{
	// The text ends at the first zero byte or at size, so the data needs no terminator; a negative
	// size counts as empty.
	const void* nul = size > 0 ? std::memchr(data, 0, static_cast<size_t>(size)) : nullptr;
	const int length = nul ? static_cast<int>(static_cast<const char*>(nul) - data) : (size > 0 ? size : 0);
	lang::String text;
	text.assign(data, static_cast<unsigned>(length));

	const lang::Array<lang::String> pieces = text.split(",");
	// An even count keeps pieces[i + 1] in range below; "url,a,b" makes three pieces and throws.
	if (pieces.size() % 2 != 0)
		lang::throwError<lang::Exception>(lang::Exception(lang::Format("Malformed response")));

	LevelServerAnswer answer;
	for (int i = 0; i < pieces.size(); i += 2)
	{
		const lang::String& key = pieces[i];
		const lang::String& value = pieces[i + 1];
		if (key == "url")
		{
			answer.url = value;
			answer.hasUrl = true;
		}
		else if (key == "today")
		{
			answer.today = value;
			answer.hasToday = true;
		}
		else if (key == "seconds-to-next")
		{
			answer.secondsToNext = toInteger(value);
			answer.hasSecondsToNext = true;
		}
		else if (key == "error")
		{
			answer.error = toInteger(value);
			answer.hasError = true;
		}
		else if (key == "error-message")
		{
			answer.errorMessage = value;
			answer.hasErrorMessage = true;
		}
		else if (key == "uid")
		{
			answer.uid = value;
			answer.hasUid = true;
		}
	}
	return answer;
}
