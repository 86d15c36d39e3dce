#ifndef TESTSUPPORT_BUNDLEWRITER_H
#define TESTSUPPORT_BUNDLEWRITER_H

#include <map>
#include <string>
#include <vector>

namespace testsupport
{

/** How a bundle index text is laid out. */
struct BundleIndexStyle
{
	/** Written after each record. */
	std::string lineEnd = "\n";
	/** False leaves the line end off the last record. */
	bool finalLineEnd = true;
	/** Adds an empty line between records. */
	bool blankLines = false;
};

/**
 * Builds file-bundle fixtures: container files holding members raw at
 * known offsets, and the index text that lists them (container, member,
 * offset, size per record).
 */
class BundleWriter
{
public:
	/** One index record as written. */
	struct Record
	{
		std::string container;
		std::string member;
		long long offset;
		long long size;
	};

	/**
	 * Appends bytes to container after `padding` filler bytes and lists them
	 * as member. Returns the member's offset.
	 */
	long long add(const std::string& container, const std::string& member, const std::string& bytes, size_t padding = 0);

	/** Lists a record without storing bytes (for damaged or hand-made indexes). */
	void addRecord(const Record& record);

	/** The records in the order they were added. */
	const std::vector<Record>& records() const { return m_records; }

	/** The bytes of a container as built so far. */
	const std::string& container(const std::string& name) const;

	/** The index text of all records. */
	std::string indexText(const BundleIndexStyle& style = BundleIndexStyle()) const;

	/** Writes every container below folder and the index as folder/indexName. */
	void write(const std::string& folder, const std::string& indexName, const BundleIndexStyle& style = BundleIndexStyle()) const;

private:
	std::map<std::string, std::string> m_containers;
	std::vector<Record> m_records;
};

} // testsupport

#endif
