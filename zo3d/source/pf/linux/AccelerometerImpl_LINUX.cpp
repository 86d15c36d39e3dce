/*
 * Turns raw accelerometer samples into screen-relative, smoothed ones. The sample and its smoothed
 * value are static, so all Accelerometer objects read the same data, while the enabled flag
 * belongs to each implementation object.
 */
#include <pf/Accelerometer.h>
#include <pf/AccelerometerImpl.h>

namespace pf
{

math::float3 AccelerometerImpl::sm_data(0.f, 0.f, 0.f);
math::float3 AccelerometerImpl::sm_dataSmoothed(0.f, 0.f, 0.f);

AccelerometerImpl::AccelerometerImpl() : m_enabled(false)
{
}

// Each call moves the smoothed value a fifth of the way to the sample: a steady 1 gives 0.2, 0.36,
// 0.488 from 0.
void AccelerometerImpl::setData(const math::float3& raw, gr::Context::OrientationType orientation)
{
	switch (orientation)
	{
	case gr::Context::ORIENTATION_0: sm_data = math::float3(raw.x, raw.y, -raw.z); break;
	case gr::Context::ORIENTATION_90: sm_data = math::float3(-raw.y, raw.x, -raw.z); break;
	case gr::Context::ORIENTATION_180: sm_data = math::float3(raw.x, -raw.y, -raw.z); break;
	case gr::Context::ORIENTATION_270: sm_data = math::float3(raw.y, raw.x, -raw.z); break;
	default: break; // the previous sample is filtered again
	}
	// New sample weighted 0.2, history 0.8: smooth enough to ignore a shaking hand.
	sm_dataSmoothed.x = 0.2f * sm_data.x + 0.8f * sm_dataSmoothed.x;
	sm_dataSmoothed.y = 0.2f * sm_data.y + 0.8f * sm_dataSmoothed.y;
	sm_dataSmoothed.z = 0.2f * sm_data.z + 0.8f * sm_dataSmoothed.z;
}

Accelerometer::Accelerometer() : m_impl(new AccelerometerImpl)
{
}

Accelerometer::~Accelerometer()
{
}

void Accelerometer::start()
{
	m_impl->m_enabled = true;
}

void Accelerometer::stop()
{
	// Only reading is gated: setData keeps filtering whatever this flag says.
	m_impl->m_enabled = false;
}

math::float3 Accelerometer::getDataFiltered() const
{
	if (m_impl->m_enabled)
		return AccelerometerImpl::sm_dataSmoothed;
	return math::float3(0.f, 0.f, 0.f);
}

} // pf
