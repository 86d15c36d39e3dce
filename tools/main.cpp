// zo-data: makes the game's data files from plain sources (see usage below).
#include <FileCipher.h>
#include <FontBuilder.h>
#include <SheetBuilder.h>
#include <TextBuilder.h>
#include <lang/Throwable.h>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// Each line's argument list must agree with the count tested for that command in main: two for
// texts, three for the others.
const char* const USAGE =
	"usage: zo-data COMMAND ARGUMENTS\n"
	"  encrypt KEYFILE IN OUT        encrypt a file as the game reads it (KEYFILE: 64 hex digits)\n"
	"  decrypt KEYFILE IN OUT        decrypt such a file\n"
	"  sheet LAYOUT IMAGEDIR OUT     sprite sheet from PNG images and a layout text\n"
	"  font DESCRIPTION FONTDIR OUT  bitmap font drawn from a TrueType font\n"
	"  texts SOURCE OUT              localised text group set from a plain text source\n"
	"Sheets and fonts write their picture beside OUT. An OUT of - is the standard output;\n"
	"a FIFO or a device is written in place, and a link's target is replaced.\n";

// Hands status back so that main can print and return in one statement: 0 on stdout for requested
// help, 2 on stderr for a wrong call.
int usage(FILE* out, int status)
{
	fputs(USAGE, out);
	return status;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0))
		return usage(stdout, 0);
	// Must come before argv[1] becomes a string: with no arguments it is null.
	if (argc < 2)
		return usage(stderr, 2);
	const std::string command = argv[1];
	// Leaves out the program name and the command: "zo-data texts a b" has argc 4, so count is 2.
	const int count = argc - 2;
	try
	{
		// Name and count must both match, so a known command with a wrong count ends in the same
		// usage error as an unknown one.
		if (command == "encrypt" && count == 3)
			datatool::FileCipher::encrypt(argv[2], argv[3], argv[4]);
		else if (command == "decrypt" && count == 3)
			datatool::FileCipher::decrypt(argv[2], argv[3], argv[4]);
		else if (command == "sheet" && count == 3)
			datatool::SheetBuilder::build(argv[2], argv[3], argv[4]);
		else if (command == "font" && count == 3)
			datatool::FontBuilder::build(argv[2], argv[3], argv[4]);
		else if (command == "texts" && count == 2)
			datatool::TextBuilder::build(argv[2], argv[3]);
		else
			return usage(stderr, 2);
	}
	catch (const lang::Throwable& e)
	{
		// Goes to stderr because stdout may be carrying the output file when OUT is -.
		fprintf(stderr, "zo-data: %s\n", e.getMessage().format().c_str());
		return 1;
	}
	return 0;
}
