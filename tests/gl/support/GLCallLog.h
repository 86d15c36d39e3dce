#ifndef ZO_TESTS_GL_GLCALLLOG_H
#define ZO_TESTS_GL_GLCALLLOG_H

#include <string>
#include <vector>

namespace gltest
{

// One GL call as it went to the driver: the function name and its first numeric arguments.
struct GLCall
{
	std::string name;
	std::vector<double> args;
};

// Every GL state call that the back end makes passes through a link-time wrapper
// (-Wl,--wrap) that appends it here and then calls the real Mesa function, so the tests
// count what reaches the driver without replacing it.
class GLCallLog
{
public:
	static void clear();
	static void record(const char* name, std::vector<double> args);
	static const std::vector<GLCall>& calls();
	static int count(const std::string& name);
	// The calls made since the last clear(), as "glName(a,b,...)" lines, for failure messages.
	static std::string dump();
};

} // gltest

#endif
