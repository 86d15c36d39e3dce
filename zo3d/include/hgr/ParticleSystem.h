#ifndef HGR_PARTICLESYSTEM_H
#define HGR_PARTICLESYSTEM_H

#include <hgr/Visual.h>
#include <lang/Array.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <math/float3.h>
#include <math/float3x3.h>
#include <cstdint>

namespace gr
{
class Context;
class Primitive;
class Shader;
}

namespace hgr
{

class Camera;
class ResourceManager;

/**
 * A 3-D particle effect: a visual holding emissions of particles, each drawn as a
 * textured, coloured quad facing the camera. Its parameters come from a description file
 * (see ParticleSystemDescription.h) whose texture and shader are looked up through a
 * resource manager; every copy shares that description.
 *
 * Drawing picks its vertex layout by the context's platform (gr::Context::PLATFORM_DX,
 * PLATFORM_N3D, PLATFORM_GLES2); any other platform, the GL ES 1.1 back end among them,
 * draws nothing. Nothing here emits or moves particles: emissions are handed in with
 * addEmission.
 */
class ParticleSystem : public Visual
{
public:
	enum KillType
	{
		KILL_NONE,
		KILL_OLDEST,
		KILL_RANDOM,
		KILL_INVALID
	};

	enum ViewType
	{
		VIEW_CAMERAUP,
		VIEW_WORLDUP,
		VIEW_INVALID
	};

	enum AnimationType
	{
		ANIMATION_LOOP,
		ANIMATION_LIFE,
		ANIMATION_RANDOM,
		ANIMATION_INVALID
	};

	/**
	 * The largest number of particles a system may hold, the two maximum counts of its
	 * description multiplied: six vertices each must stay within the 16-bit vertex and
	 * index ranges of the primitives that draw them.
	 */
	static const int MAX_PARTICLES = 10922;

	/** Frames per side of the texture at the most, so the frame table stays small. */
	static const int MAX_FRAMES_PER_SIDE = 256;

	class Description;

	/** One particle as the renderers read it. */
	struct Particle
	{
		/** Sprite angle in radians. */
		float rotation = 0.f;
		/** Stretch along the velocity; 0 for none. */
		float elasticity = 0.f;
		/** Quad size; half of it reaches from the centre to each side. */
		float size = 0.f;
		float red = 1.f;
		float green = 1.f;
		float blue = 1.f;
		float alpha = 1.f;
		/** Index into the description's frame table. */
		int frame = 0;
		/** World-space velocity, for stretching. */
		math::float3 velocity;
		/** World-space centre. */
		math::float3 position;
		/** The particle's own axes in its columns, used when aligned to the user normal. */
		math::float3x3 basis = math::float3x3(1.f);
	};

	/** One emission: its particles, drawn in order. */
	struct Emission
	{
		lang::Array<Particle> particles;
	};

	/**
	 * Loads the system from the description file `name` (see load). A null manager means
	 * the current one. Failures of the load propagate.
	 */
	ParticleSystem(gr::Context* context, const lang::String& name, ResourceManager* manager,
		const lang::String& texturePath, const lang::String& shaderPath);

	/** A restarted system sharing other's description; it makes its own primitive. */
	ParticleSystem(const ParticleSystem& other);

	~ParticleSystem() override;

	/** A new system made with the copy constructor, owned by the caller. */
	Node* clone() const override;

	/**
	 * Reads and checks the description file, then looks up its texture and shader in
	 * texturePath and shaderPath (the file's folder where empty) and binds the texture
	 * to the shader's "BASEMAP". The node is named after the file before anything is
	 * read, so a load that fails leaves that name too.
	 */
	void load(gr::Context* context, const lang::String& name, ResourceManager* manager,
		const lang::String& texturePath, const lang::String& shaderPath);

	/** Empties the emissions (keeping their storage) and resets the run state. */
	void restart();

	/**
	 * Reserves storage for the description's maximum counts (the emissions stay empty)
	 * and builds its texture-frame table.
	 */
	void refreshCachedValues();

	/**
	 * Draws the particles when priority equals the shader's priority and the system holds
	 * emissions, with the renderer of the context's platform.
	 */
	void render(gr::Context* context, Camera* camera, int priority) override;

	/** Pre-transformed screen vertices in pixels, y downward. */
	void renderDX(gr::Context* context, Camera* camera);

	/** 16-bit view-space vertices with an index list. */
	void renderN3D(gr::Context* context, Camera* camera);

	/** Normalised device coordinates, y upward, for a programmable pipeline. */
	void renderGLES2(gr::Context* context, Camera* camera);

	/** Appends the description's shader. */
	void getShaders(lang::Array<gr::Shader*>& shaders) override;

	/** Nothing: the bound stays the visual's all-covering one. */
	void computeBound() override;

	/**
	 * Adds an emission to be drawn, copied into reserved storage. Throws lang::Exception when the system already holds
	 * its maximum of emissions, when the emission holds more than the maximum of particles,
	 * or when a particle names a frame the texture does not have.
	 */
	void addEmission(const Emission& emission);

	const lang::Array<Emission>& emissions() const { return m_emissions; }
	Description* description() const { return m_description; }
	gr::Primitive* primitive() const { return m_primitive; }
	float renderMark() const { return m_renderMark; }
	float stopTime() const { return m_stopTime; }
	float lifeTime() const { return m_lifeTime; }
	const math::float3x3& userNormalBasis() const { return m_userNormalBasis; }

private:
	lang::Ptr<Description> m_description;
	lang::Array<Emission> m_emissions;
	uint32_t m_counter = 0;
	float m_renderMark = 0.f;
	uint32_t m_clock = 0;
	float m_stopTime = 0.f;
	float m_lifeTime = 0.f;
	math::float3x3 m_userNormalBasis = math::float3x3(1.f);
	lang::Ptr<gr::Primitive> m_primitive;

	/**
	 * The work renderDX (pixels, y downward) and renderGLES2 (device units, y upward)
	 * share: one six-vertex quad a particle, with position, colour and frame.
	 */
	void renderScreenQuads(gr::Context* context, Camera* camera, bool pixels);

	ParticleSystem& operator=(const ParticleSystem&) = delete;
};

} // hgr

#endif
