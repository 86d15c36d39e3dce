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
 * The part of a level load that does not run on the main thread
 * (GameLua::loadLevelFileOnline): the check of the player's saved copy, when
 * there is one, and otherwise the level query, the level file and its copy in
 * the documents folder. Its network waits and its level checks end soon after
 * cancel(); the script host cancels and joins every load before it goes. Only
 * the load numbered by the host's newest generation may publish what it found.
 */
class LevelDownload : public lang::Object
{
public:
	/**
	 * url is the level query, empty when none could be made (the load then fails
	 * unless the saved copy serves); fileName names the saved copy.
	 */
	LevelDownload(const lang::String& url, const lang::String& fileName, int generation, bool hasSavedCopy);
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
	/** The saved copy was there when the load began: it is checked before anything is downloaded. */
	bool hasSavedCopy() const { return m_hasSavedCopy; }
	const std::atomic<bool>* getCancelFlag() const { return &m_cancelled; }
	bool isCancelled() const { return m_cancelled.load(); }

	/** The thread's body. */
	void run(GameLua* host);

private:
	const lang::String m_url;
	const lang::String m_fileName;
	const int m_generation;
	const bool m_hasSavedCopy;
	std::atomic<bool> m_cancelled;
	std::atomic<bool> m_finished;
	lang::Ptr<lang::Thread> m_thread;

	LevelDownload(const LevelDownload&) = delete;
	LevelDownload& operator=(const LevelDownload&) = delete;
};

#endif
