// Runs a fuzz target's entry function over every file in the folders given
// (the seeds, the kept reproducers) outside libFuzzer, so the normal test
// build re-checks them. Fails when no input was found at all, which means
// the seeds were not written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
	std::vector<std::filesystem::path> inputs;
	for (int i = 1; i < argc; ++i)
	{
		std::error_code error;
		for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i], error))
		{
			if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
				inputs.push_back(entry.path());
		}
	}
	std::sort(inputs.begin(), inputs.end());
	for (const auto& path : inputs)
	{
		std::ifstream file(path, std::ios::binary);
		const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		std::printf("%s\n", path.c_str());
		std::fflush(stdout);
		LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
	}
	std::printf("replayed %zu inputs\n", inputs.size());
	return inputs.empty() ? 1 : 0;
}
