// The lite edition's settings come from the environment: a value of the right form is
// read as it is, and one that is missing or of another form reads as empty.
#include <linux/ServiceSettings.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

namespace
{

/** Sets or unsets an environment variable for the test's scope, and puts it back. */
class Variable
{
public:
	Variable(const char* name, const char* value) : m_name(name)
	{
		const char* old = getenv(name);
		m_hadValue = old != nullptr;
		if (old)
			m_old = old;
		if (value)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}

	~Variable()
	{
		if (m_hadValue)
			setenv(m_name, m_old.c_str(), 1);
		else
			unsetenv(m_name);
	}

private:
	const char* m_name;
	bool m_hadValue;
	std::string m_old;
};

} // namespace

TEST(ServiceSettingsTest, AValueMissingOrOfAnotherFormReadsAsEmpty)
{
	const struct
	{
		const char* variable;
		/** nullptr: not set. */
		const char* value;
		const char* read;
	} cases[] = {
		{"ZO_ANALYTICS_KEY", "ABCDEFGHIJ0123456789", "ABCDEFGHIJ0123456789"},
		{"ZO_ANALYTICS_KEY", nullptr, ""},
		{"ZO_ANALYTICS_KEY", "", ""},
		{"ZO_ANALYTICS_KEY", "ABCDEFGHIJ012345678", ""},
		{"ZO_ANALYTICS_KEY", "ABCDEFGHIJ0123456789A", ""},
		{"ZO_ANALYTICS_KEY", "abcdefghij0123456789", ""},
		{"ZO_ANALYTICS_KEY", "ABCDEFGHIJ012345678 ", ""},
		{"ZO_AD_PUBLISHER_ID", "0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdef"},
		{"ZO_AD_PUBLISHER_ID", nullptr, ""},
		{"ZO_AD_PUBLISHER_ID", "0123456789abcdef0123456789abcde", ""},
		{"ZO_AD_PUBLISHER_ID", "0123456789ABCDEF0123456789abcdef", ""},
		{"ZO_AD_PUBLISHER_ID", "0123456789abcdef0123456789abcdeg", ""},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(std::string(c.variable) + "=" + (c.value ? c.value : "(not set)"));
		const Variable set(c.variable, c.value);
		const std::string read = std::string(c.variable) == "ZO_ANALYTICS_KEY" ?
			ServiceSettings::analyticsKey().c_str() : ServiceSettings::adPublisherID().c_str();
		EXPECT_EQ(c.read, read);
	}
}
