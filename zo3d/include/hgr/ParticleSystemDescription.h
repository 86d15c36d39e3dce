#ifndef HGR_PARTICLESYSTEMDESCRIPTION_H
#define HGR_PARTICLESYSTEMDESCRIPTION_H

#include <hgr/ParticleSystem.h>
#include <gr/BaseTexture.h>
#include <gr/Shader.h>
#include <lang/Array.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <math/Domain.h>
#include <math/float3.h>

namespace io
{
class InputStream;
class PropertyParser;
}

namespace hgr
{

/**
 * The parameters of a particle system, read from a property file (one "key = value" a
 * line, "--" comments, keys in any case, a value ended by the line or ";"). Shared by
 * the system that loaded the file and by every copy of it; the system attaches the
 * texture, the shader and the texture-frame table.
 */
class ParticleSystem::Description : public lang::Object
{
public:
	int systemMaxEmissions = 0;
	math::Domain systemRate;
	math::Domain systemStopTime;
	math::Domain systemLifeTime;
	int emissionMaxParticles = 0;
	math::Domain emissionRate;
	math::Domain emissionStopTime;
	math::Domain emissionLifeTime;
	math::Domain emissionPosition;
	math::Domain particleLifeTime;
	math::Domain particleStartVelocity;
	math::Domain particleStartPosition;
	math::Domain particleStartSize;
	math::Domain particleEndSize;
	math::Domain particleStartAlpha;
	math::Domain particleEndAlpha;
	math::Domain particleStartColor;
	math::Domain particleEndColor;
	math::Domain particleSpriteElasticity;
	math::Domain particleSpriteRotation;
	math::Domain particleSpriteStartRotationSpeed;
	math::Domain particleSpriteEndRotationSpeed;
	float gravity = 0.f;
	math::float3 wind;
	float textureFrameRate = 0.f;
	int textureFrames = 0;
	lang::String textureName;
	lang::String shaderName;
	lang::Ptr<gr::BaseTexture> texture;
	lang::Ptr<gr::Shader> shader;
	AnimationType textureAnimation = ANIMATION_INVALID;
	ViewType particleView = VIEW_INVALID;
	KillType emissionLimitKill = KILL_NONE;
	/** Set by read only. */
	KillType systemLimitKill = KILL_INVALID;
	bool particleUpdateAlways = false;
	bool particleAlignedToUserNormal = false;
	/** Set by read only: (0, 1, 0) when the file has no "particleusernormal". */
	math::float3 particleUserNormal;
	/** Width and height of one texture frame in texture coordinates. */
	float frameSize = 0.f;
	/** The u and v of each frame's top-left corner, frame after frame. */
	lang::Array<float> frameOffsets;

	Description();
	~Description() override;

	/**
	 * Reads the whole stream as a property set named by the stream's toString() and fills
	 * the fields from it in a fixed key order. The first failure throws io::IOException and
	 * leaves the fields read so far.
	 */
	void read(io::InputStream* in);

	/**
	 * Validates the fields; the first rule broken throws io::IOException naming `name`.
	 */
	void check(const lang::String& name) const;

	/** Three numbers separated by white space under a required key. */
	static void read(io::PropertyParser& parser, math::float3& value, const char* key);

	/** As the vector read, but def when the key is absent. */
	static void readOpt(io::PropertyParser& parser, math::float3& value, const char* key, const math::float3& def);

	/** A type word (any case) and as many numbers as the type takes, under a required key. */
	static void read(io::PropertyParser& parser, math::Domain& value, const char* key);

	/** "NONE", "OLDEST" or "RANDOM", case-sensitive. */
	static void read(io::PropertyParser& parser, KillType& value, const char* key);

	/** "CAMERAUP" or "WORLDUP", case-sensitive. */
	static void read(io::PropertyParser& parser, ViewType& value, const char* key);

	/** "LOOP", "LIFE" or "RANDOM", case-sensitive. */
	static void read(io::PropertyParser& parser, AnimationType& value, const char* key);

private:
	Description(const Description&) = delete;
	Description& operator=(const Description&) = delete;
};

} // hgr

#endif
