#include <audio/AudioBufferPump.h>
#include <audio/AudioBuffer.h>
#include <lang/Functor.h>
#include <lang/Thread.h>

namespace audio
{

AudioBufferPump::AudioBufferPump() : m_running(false)
{
}

AudioBufferPump::~AudioBufferPump()
{
	// The thread is bound to this object and must be gone before it is.
	stop();
}

void AudioBufferPump::start()
{
	m_runLock.lock();
	if (!m_thread)
	{
		m_running = true;
		try
		{
			m_thread = new lang::Thread(lang::Functor(this, &AudioBufferPump::pumpThreadFunc), true);
		}
		catch (...)
		{
			m_running = false;
			m_runLock.unlock();
			throw;
		}
	}
	m_runLock.unlock();
}

void AudioBufferPump::stop()
{
	// The run lock is taken and released by this call's own thread, so whichever thread
	// drops the last reference may stop the pump. Dropping the thread object joins the
	// pump thread, which never takes the run lock and so cannot hold that join up.
	m_runLock.lock();
	m_running = false;
	m_thread = nullptr;
	m_runLock.unlock();
}

void AudioBufferPump::addBuffer(AudioBuffer* buffer)
{
	m_listLock.lock();
	try
	{
		m_buffers.add(buffer);
	}
	catch (...)
	{
		m_listLock.unlock();
		throw;
	}
	m_listLock.unlock();
}

void AudioBufferPump::removeBuffer(AudioBuffer* buffer)
{
	m_listLock.lock();
	for (int i = m_buffers.size() - 1; i >= 0; --i)
		if (m_buffers[i].ptr() == buffer)
			m_buffers.remove(i);
	m_listLock.unlock();
}

void AudioBufferPump::pumpThreadFunc()
{
	for (;;)
	{
		if (!m_running)
			return;
		lang::Thread::sleep(10);
		m_listLock.lock();
		try
		{
			for (int i = 0; i < m_buffers.size(); ++i)
				m_buffers[i]->fillBuffer();
		}
		catch (...)
		{
			m_listLock.unlock();
			throw;
		}
		m_listLock.unlock();
	}
}

} // audio
