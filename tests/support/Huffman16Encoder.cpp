/*
 * Turns 16-bit values into a Huffman16 stream: code lengths come from the symbol frequencies, and
 * the stream is a table of those lengths, a bit count and the packed codes. Only the lengths pass
 * between the steps. canonicalCodes derives the codes from them in the order in which the table
 * lists the symbols, by length and then by symbol, so the table alone is enough to rebuild the
 * codes. A caller may also supply lengths of its own, which are used as given.
 */
#include <support/Huffman16Encoder.h>
#include <algorithm>
#include <queue>
#include <stdexcept>

namespace testsupport
{

namespace
{

// A leaf has a symbol of 0 or more and no children; an inner node has symbol -1. Children are
// indexes into the node vector, so they stay valid while it grows.
struct Node
{
	uint64_t weight;
	int left;
	int right;
	int symbol;
};

void assignDepths(const std::vector<Node>& nodes, int index, int depth, Huffman16Lengths& lengths)
{
	const Node& node = nodes[index];
	if (node.symbol >= 0)
	{
		lengths[static_cast<uint16_t>(node.symbol)] = depth;
		return;
	}
	assignDepths(nodes, node.left, depth + 1, lengths);
	assignDepths(nodes, node.right, depth + 1, lengths);
}

struct CanonicalCode
{
	uint32_t code;
	int length;
};

std::map<uint16_t, CanonicalCode> canonicalCodes(const Huffman16Lengths& lengths)
{
	std::vector<std::pair<int, uint16_t>> order;
	for (const auto& entry : lengths)
		order.push_back(std::make_pair(entry.second, entry.first));
	std::sort(order.begin(), order.end());

	std::map<uint16_t, CanonicalCode> codes;
	uint64_t code = 0;
	for (size_t i = 0; i < order.size(); ++i)
	{
		// The next code is one up, with zeros appended when the length grows. Lengths 1, 2, 2 give
		// 0, then (0 + 1) << 1 = binary 10, then 11.
		if (i > 0)
			code = (code + 1) << (order[i].first - order[i - 1].first);
		codes[order[i].second] = CanonicalCode{static_cast<uint32_t>(code), order[i].first};
	}
	return codes;
}

} // namespace

Huffman16Lengths huffman16Lengths(const std::vector<uint16_t>& values)
{
	std::map<uint16_t, uint64_t> counts;
	for (uint16_t v : values)
		++counts[v];

	Huffman16Lengths lengths;
	if (counts.size() == 1)
	{
		lengths[counts.begin()->first] = 0;
		return lengths;
	}

	std::vector<Node> nodes;
	typedef std::pair<uint64_t, int> Entry;
	// The lightest entry is on top, and equal weights go by the lower node index, so the same
	// values give the same lengths on every run.
	std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
	for (const auto& c : counts)
	{
		queue.push(Entry(c.second, static_cast<int>(nodes.size())));
		nodes.push_back(Node{c.second, -1, -1, c.first});
	}
	while (queue.size() > 1)
	{
		const Entry a = queue.top();
		queue.pop();
		const Entry b = queue.top();
		queue.pop();
		queue.push(Entry(a.first + b.first, static_cast<int>(nodes.size())));
		// Counts 1, 1, 2 for symbols 5, 6, 7: 5 and 6 merge into weight 2, which then merges with
		// 7. So 7 gets length 1, and 5 and 6 get length 2.
		nodes.push_back(Node{a.first + b.first, a.second, b.second, -1});
	}
	if (!queue.empty())
		assignDepths(nodes, queue.top().second, 0, lengths);
	for (const auto& entry : lengths)
		if (entry.second > 32)
			throw std::runtime_error("Huffman16 code length over 32");
	return lengths;
}

std::vector<uint8_t> huffman16Table(const Huffman16Lengths& lengths)
{
	// The maps iterate in ascending order, which sorts the groups by length and the symbols within
	// each without a separate sort.
	std::map<int, std::vector<uint16_t>> byLength;
	for (const auto& entry : lengths)
		byLength[entry.second].push_back(entry.first);

	std::vector<uint8_t> out;
	out.push_back(static_cast<uint8_t>(byLength.size()));
	for (const auto& group : byLength)
	{
		const size_t count = group.second.size();
		if (count > 0xFFFF)
			throw std::length_error("Huffman16 length table holds at most 65535 symbols of one length");
		out.push_back(static_cast<uint8_t>(group.first));
		// The count takes two bytes, low byte first: 300 is written as 2C 01.
		out.push_back(static_cast<uint8_t>(count & 0xff));
		out.push_back(static_cast<uint8_t>(count >> 8));
	}
	for (const auto& group : byLength)
		for (uint16_t symbol : group.second)
		{
			out.push_back(static_cast<uint8_t>(symbol & 0xff));
			out.push_back(static_cast<uint8_t>(symbol >> 8));
		}
	return out;
}

std::vector<uint8_t> huffman16Encode(const Huffman16Lengths& lengths, const std::vector<uint16_t>& values)
{
	const std::map<uint16_t, CanonicalCode> codes = canonicalCodes(lengths);
	std::vector<uint8_t> bits;
	uint32_t bitCount = 0;
	auto putBit = [&](uint32_t bit) {
		if (bitCount % 8 == 0)
			bits.push_back(0);
		bits.back() |= static_cast<uint8_t>(bit << (bitCount % 8));
		++bitCount;
	};
	for (uint16_t v : values)
	{
		const auto found = codes.find(v);
		if (found == codes.end())
			throw std::invalid_argument("Huffman16 value without a code length");
		const CanonicalCode& c = found->second;
		// A lone symbol has an empty code, so each value costs one zero bit and the bit count
		// still tells how many values there are.
		if (c.length == 0)
			putBit(0);
		// Code 10 puts its 1 in bit 0 of a fresh byte and its 0 in bit 1, which leaves the byte at
		// 0x01.
		for (int b = c.length - 1; b >= 0; --b)
			putBit((c.code >> b) & 1u);
	}

	std::vector<uint8_t> out = huffman16Table(lengths);
	// The count covers code bits only, without the padding of the last byte.
	for (int i = 0; i < 4; ++i)
		out.push_back(static_cast<uint8_t>(bitCount >> (8 * i)));
	out.insert(out.end(), bits.begin(), bits.end());
	return out;
}

std::vector<uint8_t> huffman16Encode(const std::vector<uint16_t>& values)
{
	return huffman16Encode(huffman16Lengths(values), values);
}

} // testsupport
