#include <audio/AudioBufferPump.h>
#include <audio/AudioBuffer.h>
#include <lang/Functor.h>
#include <lang/Thread.h>

namespace audio
{

AudioBufferPump::AudioBufferPump()
{
}

AudioBufferPump::~AudioBufferPump()
{
	// The thread is bound to this object and must be gone before it is.
	stop();
}

void AudioBufferPump::start()
{
	if (m_thread)
		return;
	m_runLock.lock();
	try
	{
		m_thread = new lang::Thread(lang::Functor(this, &AudioBufferPump::pumpThreadFunc), true);
	}
	catch (...)
	{
		m_runLock.unlock();
		throw;
	}
}

void AudioBufferPump::stop()
{
	if (!m_thread)
		return;
	m_runLock.unlock();
	m_thread = nullptr;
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
		if (m_runLock.tryLock())
		{
			m_runLock.unlock();
			return;
		}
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
