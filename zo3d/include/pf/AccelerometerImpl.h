#ifndef PF_ACCELEROMETERIMPL_H
#define PF_ACCELEROMETERIMPL_H

#include <gr/Context.h>
#include <lang/Object.h>
#include <math/float3.h>

namespace pf
{

/** The platform side of pf::Accelerometer: the shared sample and its low-pass filter. */
class AccelerometerImpl : public lang::Object
{
public:
	/** The latest sample in the screen's frame. */
	static math::float3 sm_data;
	/** The filtered samples. */
	static math::float3 sm_dataSmoothed;

	bool m_enabled;

	AccelerometerImpl();

	/**
	 * Takes one raw sample (device frame, g) with the screen orientation it was taken in.
	 * Runs whether or not any accelerometer is started, so the filter is always warm.
	 */
	static void setData(const math::float3& raw, gr::Context::OrientationType orientation);
};

} // pf

#endif
