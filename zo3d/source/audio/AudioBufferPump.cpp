#include <audio/AudioBufferPump.h>
#include <audio/AudioBuffer.h>
#include <lang/Functor.h>
#include <lang/Thread.h>
#include <mutex>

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
	std::lock_guard<lang::Mutex> lock(m_runLock);
	if (m_thread)
		return;
	m_running = true;
	try
	{
		m_thread = new lang::Thread(lang::Functor(this, &AudioBufferPump::pumpThreadFunc), true);
	}
	catch (...)
	{
		m_running = false;
		throw;
	}
}

void AudioBufferPump::stop()
{
	// The run lock is taken and released by this call's own thread, so whichever thread
	// drops the last reference may stop the pump. Dropping the thread object joins the
	// pump thread, which never takes the run lock and so cannot hold that join up.
	std::lock_guard<lang::Mutex> lock(m_runLock);
	m_running = false;
	m_thread = nullptr;
}

void AudioBufferPump::addBuffer(AudioBuffer* buffer)
{
	std::lock_guard<lang::Mutex> lock(m_listLock);
	m_buffers.add(buffer);
}

void AudioBufferPump::removeBuffer(AudioBuffer* buffer)
{
	std::lock_guard<lang::Mutex> lock(m_listLock);
	for (int i = m_buffers.size() - 1; i >= 0; --i)
		if (m_buffers[i].ptr() == buffer)
			m_buffers.remove(i);
}

void AudioBufferPump::pumpThreadFunc()
{
	for (;;)
	{
		if (!m_running)
			return;
		lang::Thread::sleep(10);
		std::lock_guard<lang::Mutex> lock(m_listLock);
		for (int i = 0; i < m_buffers.size(); ++i)
			m_buffers[i]->fillBuffer();
	}
}

} // audio
