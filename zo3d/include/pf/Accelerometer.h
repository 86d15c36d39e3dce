#ifndef PF_ACCELEROMETER_H
#define PF_ACCELEROMETER_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <math/float3.h>

namespace pf
{

class AccelerometerImpl;

/**
 * The smoothed gravity vector in the frame of the current screen orientation, in g.
 * Created disabled; start and stop switch only what getDataFiltered returns.
 */
class Accelerometer : public lang::Object
{
public:
	Accelerometer();
	~Accelerometer() override;

	void start();
	void stop();

	/** The filtered value while started, (0, 0, 0) while stopped. */
	math::float3 getDataFiltered() const;

private:
	lang::Ptr<AccelerometerImpl> m_impl;
};

} // pf

#endif
