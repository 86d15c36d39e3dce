// Where the data tool's output goes when OUT is not a plain file name: a FIFO
// or a device is written in place, a link is followed, "-" is standard output.
#include "ToolTest.h"
#include <Files.h>
#include <support/Fifo.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const std::string BYTES = std::string("data\0file\n", 10) + std::string(5000, 'x');

bool isLink(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

long entryCount(const std::string& folder)
{
	return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
}

/** The bytes waiting in a descriptor opened without blocking. */
std::string readAvailable(int fd)
{
	std::string bytes;
	char buffer[4096];
	ssize_t n = 0;
	while ((n = read(fd, buffer, sizeof(buffer))) > 0)
		bytes.append(buffer, static_cast<size_t>(n));
	return bytes;
}

/** Runs in the folder given, so that a file named after a relative OUT lands there. */
class WorkingFolder
{
public:
	explicit WorkingFolder(const std::string& folder) : m_old(getcwd(nullptr, 0)) { EXPECT_EQ(0, chdir(folder.c_str())); }
	~WorkingFolder()
	{
		EXPECT_EQ(0, chdir(m_old));
		free(m_old);
	}

private:
	char* m_old;
};

} // namespace

TEST(FilesTest, AFifoIsWrittenInPlace)
{
	testsupport::TempFolder folder;
	const std::string fifo = folder.file("out");
	ASSERT_TRUE(testsupport::makeFifo(fifo));
	// The reading end is open first, so the tool's write neither waits nor fills the pipe.
	const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	ASSERT_LE(0, reader);
	datatool::Files::write(fifo, BYTES);
	EXPECT_EQ(BYTES, readAvailable(reader));
	close(reader);
	struct stat st;
	ASSERT_EQ(0, lstat(fifo.c_str(), &st));
	EXPECT_TRUE(S_ISFIFO(st.st_mode));
	EXPECT_EQ(1, folder.entryCount()) << "no temporary file beside it";
}

TEST(FilesTest, ALinkIsFollowedAndItsTargetReplaced)
{
	const struct
	{
		const char* name;
		std::vector<std::pair<std::string, std::string>> links; // link, what it points at
		const char* target;
		bool targetExists;
	} cases[] = {
		{"absolute link to a file", {{"out", "@/real/data.bin"}}, "real/data.bin", true},
		{"relative link from another folder", {{"sub/out", "../real/data.bin"}}, "real/data.bin", true},
		{"chain of links", {{"out", "second"}, {"second", "real/data.bin"}}, "real/data.bin", true},
		{"link to a file not made yet", {{"out", "real/data.bin"}}, "real/data.bin", false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		testsupport::TempFolder folder;
		folder.write("sub/.keep", "");
		folder.write("real/.keep", "");
		if (c.targetExists)
			folder.write(c.target, "old contents");
		for (const auto& link : c.links)
		{
			const std::string to = link.second[0] == '@' ? folder.path() + link.second.substr(1) : link.second;
			ASSERT_EQ(0, symlink(to.c_str(), folder.file(link.first).c_str()));
		}
		const std::string out = folder.file(c.links.front().first);
		datatool::Files::write(out, BYTES);
		for (const auto& link : c.links)
			EXPECT_TRUE(isLink(folder.file(link.first))) << link.first;
		EXPECT_EQ(BYTES, folder.read(c.target));
		EXPECT_EQ(2, entryCount(folder.file("real"))) << "only .keep and the target";
	}
}

TEST(FilesTest, ADashIsTheStandardOutput)
{
	testsupport::TempFolder folder;
	WorkingFolder here(folder.path());
	const std::string captured = folder.file("captured");
	const int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	ASSERT_LE(0, file);
	fflush(stdout);
	const int saved = dup(STDOUT_FILENO);
	ASSERT_LE(0, saved);
	dup2(file, STDOUT_FILENO);
	close(file);
	EXPECT_NO_THROW(datatool::Files::write("-", BYTES));
	fflush(stdout);
	dup2(saved, STDOUT_FILENO);
	close(saved);
	EXPECT_EQ(BYTES, folder.read("captured"));
	EXPECT_FALSE(folder.exists("-"));
	EXPECT_EQ(1, folder.entryCount());
}
