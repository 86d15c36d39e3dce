#include <io/DocumentsFolder.h>
#include <io/PathName.h>
#include <string.h>

namespace io
{

bool DocumentsFolder::resolve(const lang::String& root, const lang::String& name, lang::String* path)
{
	// The plain join names the file in messages when the name is refused.
	*path = root;
	if (root.length() > 0 && root.charAt(root.length()-1) != '/' && root.charAt(root.length()-1) != '\\')
		*path += '/';
	*path += name;

	// Scripts and downloaded levels supply these names: anything that
	// could reach outside the folder is refused before touching the disk.
	const char* n = name.c_str();
	const int len = (int)strlen(n);
	if (len == 0 || n[0] == '/' || n[0] == '\\')
		return false;
	for (int i = 0; i < len;)
	{
		int j = i;
		while (j < len && n[j] != '/' && n[j] != '\\')
			++j;
		if (j - i == 2 && n[i] == '.' && n[i+1] == '.')
			return false;
		i = j + 1;
	}

	const PathName joined(root, name);
	const lang::String full(joined.m_path);
	if (root.length() > 0)
	{
		const PathName base(root, lang::String());
		const lang::String prefix(base.m_path);
		if (full.length() <= prefix.length() || !full.startsWith(prefix))
			return false;
	}
	else if (full.length() == 0 || full.charAt(0) == '/' || full.startsWith("../") || full == "..")
	{
		return false;
	}

	*path = full;
	return true;
}

} // io
