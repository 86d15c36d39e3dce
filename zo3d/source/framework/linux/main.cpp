#include <framework/linux/AppController.h>
#include <framework/linux/CommandLine.h>
#include <lang/Exception.h>
#include <stdio.h>
#include <stdlib.h>
#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#include <pmmintrin.h>
#endif

// Denormal results flush to zero, as on the phone's processor, so that physics and
// audio never fall into the slow denormal path; traps stay off.
static void setFloatingPointMode()
{
#if defined(__SSE__) || defined(__x86_64__)
	_MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
	_MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#elif defined(__aarch64__)
	unsigned long fpcr;
	__asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
	fpcr |= (1ul << 24) | (1ul << 25); // FZ, DN
	fpcr &= ~0x9f00ul; // trap enables
	__asm__ volatile("msr fpcr, %0" : : "r"(fpcr));
#endif
}

int main(int argc, char** argv)
{
	setFloatingPointMode();
	framework::LaunchOptions options;
	try
	{
		options = framework::CommandLine::parse(argc, argv);
	}
	catch (lang::Exception& e)
	{
		fprintf(stderr, "%s\n", e.getMessage().format().c_str());
		return 2;
	}
	if (options.help)
	{
		fputs(framework::CommandLine::usage(options.program.c_str()).c_str(), stdout);
		return 0;
	}
	// A folder that cannot serve stops the start as a wrong option does, before any window opens.
	try
	{
		framework::CommandLine::prepareFolders(&options, framework::CommandLine::programFolder());
	}
	catch (lang::Exception& e)
	{
		fprintf(stderr, "%s\n", e.getMessage().format().c_str());
		return 2;
	}
	try
	{
		framework::AppController controller(options);
		return controller.run();
	}
	catch (lang::Exception& e)
	{
		fprintf(stderr, "%s: %s\n", options.program.c_str(), e.getMessage().format().c_str());
		return 1;
	}
}
