/*
 * Assembles container files in memory together with the index that describes them, then writes
 * both out. Members added through add() get bytes and a record, while addRecord() touches the
 * index alone, so the two can be made to disagree on purpose.
 */
#include <support/BundleWriter.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testsupport
{

long long BundleWriter::add(const std::string& container, const std::string& member, const std::string& bytes, size_t padding)
{
	// The first use of a name creates its container, empty.
	std::string& data = m_containers[container];
	// Filler that differs from typical member bytes, so a read that strays
	// outside its member shows.
	data.append(padding, '#');
	// Taken after the filler: in a new container, "abc" with padding 4 lies at offset 4, and an
	// unpadded member added next starts at 7.
	const long long offset = static_cast<long long>(data.size());
	data += bytes;
	m_records.push_back(Record{container, member, offset, static_cast<long long>(bytes.size())});
	return offset;
}

void BundleWriter::addRecord(const Record& record)
{
	m_records.push_back(record);
}

const std::string& BundleWriter::container(const std::string& name) const
{
	// Looked up with find so that an unknown name is an error and not a new empty container.
	const auto it = m_containers.find(name);
	if (it == m_containers.end())
		throw std::runtime_error("no container " + name);
	return it->second;
}

std::string BundleWriter::indexText(const BundleIndexStyle& style) const
{
	std::string text;
	for (size_t i = 0; i < m_records.size(); ++i)
	{
		const Record& r = m_records[i];
		// Two records with blankLines and the default line end give "first\n\nsecond\n".
		if (i > 0 && style.blankLines)
			text += style.lineEnd;
		text += r.container + "," + r.member + "," + std::to_string(r.offset) + "," + std::to_string(r.size);
		if (i + 1 < m_records.size() || style.finalLineEnd)
			text += style.lineEnd;
	}
	return text;
}

void BundleWriter::write(const std::string& folder, const std::string& indexName, const BundleIndexStyle& style) const
{
	for (const auto& c : m_containers)
	{
		const std::filesystem::path path = std::filesystem::path(folder) / c.first;
		// A container name may include subfolders, which are made here.
		std::filesystem::create_directories(path.parent_path());
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out.write(c.second.data(), static_cast<std::streamsize>(c.second.size()));
		if (!out)
			throw std::runtime_error("cannot write " + path.string());
	}
	// Binary mode keeps the style's line ends exactly as given. With no containers, no folder has
	// been created above, so it must already exist.
	std::ofstream index(std::filesystem::path(folder) / indexName, std::ios::binary | std::ios::trunc);
	const std::string text = indexText(style);
	index.write(text.data(), static_cast<std::streamsize>(text.size()));
	if (!index)
		throw std::runtime_error("cannot write the index " + indexName);
}

} // testsupport
