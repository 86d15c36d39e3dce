#ifndef TESTSUPPORT_FILESOFANOTHERUSER_H
#define TESTSUPPORT_FILESOFANOTHERUSER_H

#include <sys/fsuid.h>
#include <sys/types.h>

namespace testsupport
{

/** The user id of nobody, who owns nothing of the tests. */
const uid_t NOBODY = 65534;

/**
 * While it lives, this thread opens and makes files as the given user would:
 * root's right to open any file goes with its file-system user id, and comes
 * back with it (setfsuid, which changes this thread alone).
 */
class FilesOfAnotherUser
{
public:
	explicit FilesOfAnotherUser(uid_t uid) :
		m_old(static_cast<uid_t>(setfsuid(uid))),
		// setfsuid reports the id before the call, never a failure: asking again tells.
		m_taken(static_cast<uid_t>(setfsuid(uid)) == uid)
	{
	}
	~FilesOfAnotherUser() { setfsuid(m_old); }

	bool isTaken() const { return m_taken; }

private:
	const uid_t m_old;
	const bool m_taken;

	FilesOfAnotherUser(const FilesOfAnotherUser&) = delete;
	FilesOfAnotherUser& operator=(const FilesOfAnotherUser&) = delete;
};

} // testsupport

#endif
