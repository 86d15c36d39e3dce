#include <Files.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <cstdio>
#include <unistd.h>

namespace datatool
{

namespace
{

const long MAX_FILE_SIZE = 256L << 20;

} // namespace

std::string Files::read(const std::string& path)
{
	FILE* file = fopen(path.c_str(), "rb");
	if (!file)
		lang::throwError<lang::Exception>(lang::Format("Failed to open {0}", path.c_str()));
	std::string bytes;
	char buffer[65536];
	size_t n = 0;
	while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
	{
		bytes.append(buffer, n);
		if (static_cast<long>(bytes.size()) > MAX_FILE_SIZE)
			break;
	}
	const bool failed = ferror(file) != 0;
	fclose(file);
	if (failed)
		lang::throwError<lang::Exception>(lang::Format("Failed to read {0}", path.c_str()));
	if (static_cast<long>(bytes.size()) > MAX_FILE_SIZE)
		lang::throwError<lang::Exception>(lang::Format("File {0} is too large", path.c_str()));
	return bytes;
}

void Files::write(const std::string& path, const std::string& bytes)
{
	const std::string temporary = path + ".tmp";
	FILE* file = fopen(temporary.c_str(), "wb");
	if (!file)
		lang::throwError<lang::Exception>(lang::Format("Failed to open {0} for writing", path.c_str()));
	const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
	const bool closed = fclose(file) == 0;
	if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0)
	{
		unlink(temporary.c_str());
		lang::throwError<lang::Exception>(lang::Format("Failed to write {0}", path.c_str()));
	}
}

std::string Files::folderOf(const std::string& path)
{
	const size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return ".";
	return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Files::join(const std::string& folder, const std::string& name)
{
	if (!name.empty() && name[0] == '/')
		return name;
	return folder + "/" + name;
}

} // datatool
