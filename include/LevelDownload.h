#ifndef LEVELDOWNLOAD_H
#define LEVELDOWNLOAD_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

#include <atomic>

class GameLua;

namespace lang
{
class Thread;
}

/**
 * One online level load on a thread of its own: the level query, the level
 * file and its copy in the documents folder (GameLua::loadLevelFileOnline).
 * Its network waits and the check of the level it fetched end soon after
 * cancel(); the script host cancels and joins every download before it goes.
 * Only the load numbered by the host's newest generation may publish what it
 * fetched.
 */
class LevelDownload : public lang::Object
{
public:
	LevelDownload(const lang::String& url, const lang::String& fileName, int generation);
	/** Cancels and joins a thread still running. */
	~LevelDownload() override;

	/** Runs host->loadLevelFileOnline(this) on a new thread; throws lang::Exception "Creating thread failed". */
	void start(GameLua* host);
	/** Asks the download to stop; it fails (status -1) unless it is no longer the newest. */
	void cancel();
	/** Waits until the thread has ended. */
	void join();
	/** The thread's work is done; join() then returns at once. */
	bool isFinished() const { return m_finished.load(); }

	const lang::String& getUrl() const { return m_url; }
	const lang::String& getFileName() const { return m_fileName; }
	int getGeneration() const { return m_generation; }
	const std::atomic<bool>* getCancelFlag() const { return &m_cancelled; }

	/** The thread's body. */
	void run(GameLua* host);

private:
	const lang::String m_url;
	const lang::String m_fileName;
	const int m_generation;
	std::atomic<bool> m_cancelled;
	std::atomic<bool> m_finished;
	lang::Ptr<lang::Thread> m_thread;

	LevelDownload(const LevelDownload&) = delete;
	LevelDownload& operator=(const LevelDownload&) = delete;
};

#endif
