// The name of the player's saved copy of a level in the documents folder.
#include "SavedCopyName.h"

#include <cstring>

namespace
{

const char s_copyEnding[] = ".level.lua";
const int s_copyEndingLength = sizeof(s_copyEnding) - 1;

} // namespace

bool isPlainCharacter(char c, const char* marks)
{
	return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
		(c != '\0' && std::strchr(marks, c) != nullptr);
}

lang::String savedCopyName(const lang::String& date)
{
	lang::String name;
	for (int i = 0; i < date.length(); ++i)
	{
		const char c = date.charAt(i);
		name.append(isPlainCharacter(c, "-_") ? c : '_');
	}
	name += s_copyEnding;
	return name;
}

bool isSavedCopyName(const lang::String& name)
{
	// The date part made again gives the same name only when it kept every character.
	const int dateLength = name.length() - s_copyEndingLength;
	return dateLength >= 0 && savedCopyName(name.substring(0, dateLength)) == name;
}
