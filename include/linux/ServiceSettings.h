#ifndef LINUX_SERVICESETTINGS_H
#define LINUX_SERVICESETTINGS_H

#include <lang/String.h>

/**
 * The lite edition's service settings, read from the environment when asked
 * for, never built into the program and never written anywhere:
 *   ZO_ANALYTICS_KEY    the analytics application key, 20 upper-case letters and digits
 *   ZO_AD_PUBLISHER_ID  the ad-mediation publisher identifier, 32 lower-case hexadecimal digits
 * A value that is missing or of the wrong form reads as empty.
 */
class ServiceSettings
{
public:
	static lang::String analyticsKey();
	static lang::String adPublisherID();
};

#endif
