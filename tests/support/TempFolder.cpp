/*
 * Gives a test a scratch folder on disk. The constructor stores the path that mkdtemp settled on,
 * the helpers resolve names against it, and the destructor deletes the whole tree. A folder that
 * cannot be made, or a file that cannot be opened, ends in a std::runtime_error.
 */
#include <support/TempFolder.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>
#include <vector>

namespace testsupport
{

TempFolder::TempFolder() :
	TempFolder(std::filesystem::temp_directory_path().string())
{
}

TempFolder::TempFolder(const std::string& parent)
{
	std::string pattern = (std::filesystem::path(parent) / "zo-test-XXXXXX").string();
	// mkdtemp overwrites the six X in place, so it needs a writable, null-terminated copy; the
	// real name is then read back from it.
	std::vector<char> buf(pattern.begin(), pattern.end());
	buf.push_back(0);
	if (!mkdtemp(buf.data()))
		throw std::runtime_error("cannot create a temporary folder");
	m_path = buf.data();
}

TempFolder::~TempFolder()
{
	// With an error_code a failed removal does not throw out of the destructor, which would end
	// the program.
	std::error_code ec;
	std::filesystem::remove_all(m_path, ec);
}

std::string TempFolder::file(const std::string& name) const
{
	return m_path + "/" + name;
}

std::string TempFolder::write(const std::string& name, const std::string& bytes) const
{
	const std::string full = file(name);
	std::filesystem::create_directories(std::filesystem::path(full).parent_path());
	std::ofstream out(full, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	// A failed open shows here too, since it leaves the stream in a failed state.
	if (!out)
		throw std::runtime_error("cannot write " + full);
	return full;
}

std::string TempFolder::read(const std::string& name) const
{
	std::ifstream in(file(name), std::ios::binary);
	if (!in)
		throw std::runtime_error("cannot read " + file(name));
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempFolder::exists(const std::string& name) const
{
	return std::filesystem::exists(file(name));
}

int TempFolder::entryCount() const
{
	int n = 0;
	for (const auto& entry : std::filesystem::directory_iterator(m_path))
	{
		(void)entry;
		++n;
	}
	return n;
}

} // testsupport
