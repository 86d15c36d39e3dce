#ifndef GAMETEST_PLAINLEVEL_H
#define GAMETEST_PLAINLEVEL_H

#include <string>

namespace gametest
{

/** Ordinary records, as the demo levels hold them, up to size bytes of level text. */
inline std::string plainLevel(size_t size)
{
	const char* const definitions[] = {"stone_box", "wood_pillar", "wood_plank", "light_box"};
	std::string text = "theme = \"meadow\"\ncounts = { balls = 3 }\nworld = {\n";
	const std::string end = "}\n";
	for (int i = 1;; ++i)
	{
		const std::string name = "block_" + std::to_string(i);
		const std::string record = "\t" + name + " = { name = \"" + name + "\", definition = \"" + definitions[i % 4] +
			"\", x = " + std::to_string(i % 4000) + ".25, y = -" + std::to_string(i % 97) + ".5, angle = 0 },\n";
		if (text.size() + record.size() + end.size() > size)
			break;
		text += record;
	}
	return text + end;
}

} // namespace gametest

#endif
