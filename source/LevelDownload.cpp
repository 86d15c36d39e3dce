// The thread of one level load away from the main thread, and its cancelling and joining.
#include <LevelDownload.h>

#include <GameLua.h>

#include <lang/FuncBase.h>
#include <lang/Functor.h>
#include <lang/Thread.h>

namespace
{

// The thread's call: it holds the download, so the record lives as long as the thread needs it.
class DownloadCall : public lang::FuncBase
{
public:
	DownloadCall(GameLua* host, LevelDownload* download) : m_host(host), m_download(download) {}

	void operator()() override { m_download->run(m_host); }

	lang::FuncBase* clone() const override { return new DownloadCall(m_host, m_download); }

private:
	GameLua* m_host;
	lang::Ptr<LevelDownload> m_download;
};

} // namespace

LevelDownload::LevelDownload(const lang::String& url, const lang::String& fileName, int generation,
	bool hasSavedCopy) :
	m_url(url),
	m_fileName(fileName),
	m_generation(generation),
	m_hasSavedCopy(hasSavedCopy),
	m_cancelled(false),
	m_finished(false)
{
}

LevelDownload::~LevelDownload()
{
	cancel();
	join();
}

void LevelDownload::start(GameLua* host)
{
	m_thread = new lang::Thread(lang::Functor(new DownloadCall(host, this)), true);
}

void LevelDownload::cancel()
{
	m_cancelled = true;
}

void LevelDownload::join()
{
	// The thread object joins when it goes.
	m_thread = nullptr;
}

void LevelDownload::run(GameLua* host)
{
	try
	{
		host->loadLevelFileOnline(this);
	}
	catch (...)
	{
		// The body ends the load on any failure itself; this only keeps anything
		// from leaving the thread.
	}
	m_finished = true;
}
