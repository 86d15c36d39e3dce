#include <Files.h>
#include <io/FileReplacer.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace datatool
{

namespace
{

const long MAX_FILE_SIZE = 256L << 20;

// The system's own limit on the links one path may pass through.
const int MAX_LINKS = 40;

/** Writes all bytes to an open descriptor; false on failure. */
bool writeAll(int fd, const std::string& bytes)
{
	size_t done = 0;
	while (done < bytes.size())
	{
		const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		done += static_cast<size_t>(n);
	}
	return true;
}

/** Writes into what path names (a FIFO, a device) without replacing it. */
void writeInPlace(const std::string& path, const std::string& bytes)
{
	const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
	if (fd < 0)
		lang::throwError<lang::Exception>(lang::Format("Failed to open {0} for writing", path.c_str()));
	const bool written = writeAll(fd, bytes);
	if (close(fd) != 0 || !written)
		lang::throwError<lang::Exception>(lang::Format("Failed to write {0}", path.c_str()));
}

/** The path at the end of the links that path names, or path itself when it is no link. */
std::string linkTarget(const std::string& path)
{
	std::string target = path;
	for (int links = 0; links <= MAX_LINKS; ++links)
	{
		char buffer[PATH_MAX];
		const ssize_t n = readlink(target.c_str(), buffer, sizeof(buffer));
		if (n < 0)
			return target;
		if (static_cast<size_t>(n) == sizeof(buffer))
			break;
		// A relative link is read from the folder the link is in.
		target = Files::join(Files::folderOf(target), std::string(buffer, static_cast<size_t>(n)));
	}
	lang::throwError<lang::Exception>(lang::Format("Failed to open {0} for writing: too many links", path.c_str()));
	return target;
}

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
	if (path == "-")
	{
		fflush(stdout);
		if (!writeAll(STDOUT_FILENO, bytes))
			lang::throwError<lang::Exception>(lang::Format("Failed to write the standard output"));
		return;
	}
	// stat follows the links, the kernel's own ones included (/dev/stdout).
	struct stat st;
	if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
	{
		writeInPlace(path, bytes);
		return;
	}
	const std::string target = linkTarget(path);
	io::FileReplacer file;
	if (!file.open(target.c_str()))
		lang::throwError<lang::Exception>(lang::Format("Failed to open {0} for writing", path.c_str()));
	if (!file.write(bytes.data(), static_cast<int>(bytes.size())) || !file.commit())
		lang::throwError<lang::Exception>(lang::Format("Failed to write {0}", path.c_str()));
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
