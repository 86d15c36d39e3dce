// zo-demo-assets: draws the demo game's pictures and synthesises its sounds.
#include <DemoArt.h>
#include <DemoSounds.h>
#include <lang/Throwable.h>
#include <cstdio>

int main(int argc, char** argv)
{
	if (argc != 3)
	{
		fputs("usage: zo-demo-assets IMAGEDIR SOUNDDIR\n", stderr);
		return 2;
	}
	try
	{
		datatool::DemoArt::drawAll(argv[1]);
		datatool::DemoSounds::writeAll(argv[2]);
	}
	catch (const lang::Throwable& e)
	{
		fprintf(stderr, "zo-demo-assets: %s\n", e.getMessage().format().c_str());
		return 1;
	}
	return 0;
}
