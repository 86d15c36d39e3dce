/*
 * Turns engine exceptions and strings into std::string and back, so that tests can compare whole
 * error messages and pass literals to engine calls.
 */
#ifndef TOOLKIT_TESTS_TOOLKITTEST_H
#define TOOLKIT_TESTS_TOOLKITTEST_H

#include <lang/Throwable.h>
#include <lang/Format.h>
#include <support/TempFolder.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>

namespace toolkittest
{

inline std::string messageOf(const lang::Throwable& e)
{
	// A named copy keeps the characters that c_str() points at alive until the std::string has
	// taken them.
	const lang::String text = e.getMessage().format();
	return std::string(text.c_str(), static_cast<size_t>(text.length()));
}

/** The message of the lang::Throwable that f throws, or "(no exception)". */
inline std::string errorOf(const std::function<void()>& f)
{
	try
	{
		f();
	}
	catch (const lang::Throwable& e)
	{
		return messageOf(e);
	}
	return "(no exception)";
}

inline lang::String str(const std::string& s)
{
	return lang::String(s.c_str(), static_cast<int>(s.size()));
}

} // toolkittest

#endif
