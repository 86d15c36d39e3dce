#ifndef PARTICLES_H
#define PARTICLES_H

namespace gr
{
class Context;
}

/**
 * The sprite particle effects and their global script table "particles".
 * The script host owns it and deletes it in its destructor; until the effects
 * are built the host holds none, and everything that uses it checks for null.
 */
class Particles
{
public:
	Particles() {}
	~Particles() {}

	/** Until the effects exist there is nothing to draw, clear or move. */
	void draw(gr::Context*, bool) {}
	void clearAll() {}
	void update(float, bool) {}

private:
	Particles(const Particles&) = delete;
	Particles& operator=(const Particles&) = delete;
};

#endif
