#ifndef HGR_GLOBALS_H
#define HGR_GLOBALS_H

#include <lang/Ptr.h>

namespace hgr
{

class ResourceManager;

/** The scene library's process-wide record, kept in slot 0 of lang::GlobalStorage. */
class Globals
{
public:
	/** The current resource manager; may be null. */
	lang::Ptr<ResourceManager> resourceManager;

	Globals();
	~Globals();

	/** The record in slot 0, or null. */
	static Globals* get();

	/** Frees a previous record (releasing its manager) and installs an empty one. */
	static void init();

	/** Releases the current manager, frees the record and empties slot 0; again does nothing. */
	static void cleanup();

private:
	Globals(const Globals&) = delete;
	Globals& operator=(const Globals&) = delete;
};

} // hgr

#endif
