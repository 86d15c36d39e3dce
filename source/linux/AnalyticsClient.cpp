#include <linux/AnalyticsClient.h>
#include <linux/JsonDocument.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <cstring>
#include <ctime>
#include <map>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const AnalyticsClient::LOG_NAME = "analytics.log";

static bool s_started = false;
static bool s_reportOnClose = true;
static bool s_reportOnPause = true;

/** The user's home folder without a trailing '/'; empty when unknown. */
static std::string homeFolder()
{
	const char* home = getenv("HOME");
	std::string folder = home && *home == '/' ? home : "";
	if (folder.empty())
	{
		struct passwd entry;
		struct passwd* found = nullptr;
		char buffer[4096];
		if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found && found->pw_dir)
			folder = found->pw_dir;
	}
	while (folder.size() > 1 && folder.back() == '/')
		folder.pop_back();
	return folder == "/" ? "" : folder;
}

/**
 * The text as it may be logged: up to its first NUL byte, the home folder
 * (which names the user) as "~".
 */
static std::string loggable(const char* text, int length)
{
	std::string s(text, static_cast<size_t>(length));
	const size_t nul = s.find('\0');
	if (nul != std::string::npos)
		s.resize(nul);
	const std::string home = homeFolder();
	if (!home.empty())
	{
		for (size_t at = s.find(home); at != std::string::npos; at = s.find(home, at + 1))
		{
			const char next = at + home.size() < s.size() ? s[at + home.size()] : '/';
			if (next == '/' || next == ' ' || next == '"' || next == '\'')
				s.replace(at, home.size(), "~");
		}
	}
	return s;
}

static std::string timestamp()
{
	const time_t now = time(nullptr);
	struct tm utc;
	gmtime_r(&now, &utc);
	char text[32];
	strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &utc);
	return text;
}

/** Appends one line to the log; a failure is reported to the debug output and otherwise ignored. */
static void append(const nlohmann::ordered_json& line)
{
	try
	{
		const lang::String path = JsonDocument::path(AnalyticsClient::LOG_NAME);
		struct stat info;
		if (stat(path.c_str(), &info) == 0 && info.st_size > AnalyticsClient::MAX_LOG_BYTES)
			rename(path.c_str(), (path + ".1").c_str());
		const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
		const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
		if (fd < 0)
		{
			lang::Debug::printf("Analytics: cannot open %s\n", AnalyticsClient::LOG_NAME);
			return;
		}
		// One write for the whole line, so lines never interleave.
		const ssize_t written = write(fd, text.data(), text.size());
		if (written != static_cast<ssize_t>(text.size()))
			lang::Debug::printf("Analytics: cannot write %s\n", AnalyticsClient::LOG_NAME);
		close(fd);
	}
	catch (const lang::Exception&)
	{
		lang::Debug::printf("Analytics: no documents folder for %s\n", AnalyticsClient::LOG_NAME);
	}
}

static void begin(nlohmann::ordered_json* line, const char* name);

static void logSession(const char* what)
{
	nlohmann::ordered_json line;
	const JsonDocument::Emptied emptied(line);
	begin(&line, nullptr);
	line["session"] = what;
	append(line);
}

void AnalyticsClient::startSession(const char* key)
{
	// The key would name the game's account with the analytics service; this client
	// keeps everything on the machine and needs none, and writes none.
	(void)key;
	s_started = true;
	logSession("start");
}

void AnalyticsClient::setSessionReportsOnCloseEnabled(bool enabled)
{
	s_reportOnClose = enabled;
}

void AnalyticsClient::setSessionReportsOnPauseEnabled(bool enabled)
{
	s_reportOnPause = enabled;
}

void AnalyticsClient::pauseSession()
{
	if (s_started && s_reportOnPause)
		logSession("pause");
}

void AnalyticsClient::resumeSession()
{
	if (s_started && s_reportOnPause)
		logSession("resume");
}

void AnalyticsClient::closeSession()
{
	if (s_started && s_reportOnClose)
		logSession("end");
	s_started = false;
}

bool AnalyticsClient::isSessionStarted()
{
	return s_started;
}

/**
 * Writes a new line's leading fields into *line, which holds nothing: the time and,
 * when given, the event's name.
 */
static void begin(nlohmann::ordered_json* line, const char* name)
{
	nlohmann::ordered_json& fields = *line;
	fields = nlohmann::ordered_json::object();
	fields["time"] = timestamp();
	if (name)
		fields["event"] = loggable(name, static_cast<int>(strlen(name)));
}

void AnalyticsClient::logEvent(const char* name)
{
	nlohmann::ordered_json line;
	const JsonDocument::Emptied emptied(line);
	begin(&line, name ? name : "");
	append(line);
}

void AnalyticsClient::logEvent(const char* name, const lang::Array<AnalyticsParameter>& parameters)
{
	nlohmann::ordered_json line;
	const JsonDocument::Emptied emptiedLine(line);
	begin(&line, name ? name : "");
	nlohmann::ordered_json list = nlohmann::ordered_json::object();
	const JsonDocument::Emptied emptiedList(list);
	// The ordered object finds a key by walking its members, so each parameter is put
	// in its place through an index of its own: a script's table of many parameters
	// logs in time that grows as their number, not its square. Two keys that become one
	// on the way to the log keep the place of the first and the value of the last.
	nlohmann::ordered_json::object_t& members = list.get_ref<nlohmann::ordered_json::object_t&>();
	members.reserve(static_cast<size_t>(parameters.size()));
	std::map<std::string, size_t> places;
	for (const AnalyticsParameter& p : parameters)
	{
		std::string key = loggable(p.key.c_str(), p.key.length());
		std::string value = loggable(p.value.c_str(), p.value.length());
		const auto [place, added] = places.emplace(key, members.size());
		if (added)
			members.emplace_back(std::move(key), std::move(value));
		else
			(members.begin() + static_cast<std::ptrdiff_t>(place->second))->second = std::move(value);
	}
	// Added last: the ordered object copies its members when it grows and drops the old
	// ones, which for a filled object takes memory (see JsonDocument::empty). Swapped in
	// rather than assigned: an assignment first moves it into a temporary, dropped filled
	// where the member cannot be made.
	line["parameters"].swap(list);
	append(line);
}
