/*
 * Turns an anchor word into its constant by searching a table that also tells which axis the word
 * sets. The other axis keeps its value, so a full anchor takes two calls, in either order.
 */
#include <game/Anchor.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <cstring>

namespace game
{

namespace
{

struct AnchorWord
{
	const char* word;
	bool vertical;
	int value;
};

const AnchorWord s_words[] = {
	{"TOP", true, Anchor::TOP},
	{"VCENTER", true, Anchor::VCENTER},
	{"BOTTOM", true, Anchor::BOTTOM},
	{"BASELINE", true, Anchor::BASELINE},
	{"VPIVOT", true, Anchor::VPIVOT},
	{"LEFT", false, Anchor::LEFT},
	{"HCENTER", false, Anchor::HCENTER},
	{"RIGHT", false, Anchor::RIGHT},
	{"HPIVOT", false, Anchor::HPIVOT},
};

} // namespace

void Anchor::fromString(const char* word)
{
	// No word leaves the caller's defaults standing.
	if (!word || !*word)
		return;
	for (const AnchorWord& w : s_words)
	{
		// The comparison is case sensitive: "top" ends in the exception.
		if (strcmp(word, w.word) == 0)
		{
			(w.vertical ? vertical : horizontal) = w.value;
			return;
		}
	}
	lang::throwError<lang::Exception>(lang::Format("Invalid anchor: {0}", word));
}

} // game
