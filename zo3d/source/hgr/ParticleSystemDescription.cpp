#include <hgr/ParticleSystemDescription.h>
#include <io/IOException.h>
#include <io/InputStream.h>
#include <io/PropertyParser.h>
#include <lang/Float.h>
#include <lang/Format.h>
#include <lang/String.h>
#include <lang/TempBuffer.h>
#include <climits>
#include <cmath>
#include <cstring>

namespace hgr
{

// The words of the enumerations in value order; the value after the last word is the
// invalid one that a failed read leaves behind.
static const char* const s_killWords[] = {"NONE", "OLDEST", "RANDOM"};
static const char* const s_viewWords[] = {"CAMERAUP", "WORLDUP"};
static const char* const s_animationWords[] = {"LOOP", "LIFE", "RANDOM"};

/**
 * The value of a key that must be there. The parser reports an absent key only by giving
 * no text, so the missing key is named here; the text stays valid until the next lookup.
 */
static const char* requiredValue(io::PropertyParser& parser, const char* key, const char* what)
{
	const char* value = parser.getString(key);
	if (!value)
		lang::throwError<io::IOException>(
			lang::Format(lang::String("Failed to parse ") + what + ", no key {0} in \"{1}\"", key, parser.name()));
	return value;
}

/**
 * Scans one number at p and moves p past it; false when the scanner rejects the text.
 * The end of the text gives 0 without error, so missing trailing numbers read as 0.
 */
static bool scanNumber(const char*& p, float* value)
{
	int err = 0;
	const char* end = p;
	*value = lang::Float::parse(p, &end, &err);
	if (err != 0)
		return false;
	// The scanner leaves its position on the last character when the text ends there;
	// step past it so the next number starts at the end of the text.
	if (*end && !end[1])
		++end;
	p = end;
	return true;
}

template <class T, int N>
static void readWord(io::PropertyParser& parser, T& value, const char* key, const char* const (&words)[N],
	const char* what)
{
	const char* text = requiredValue(parser, key, what);
	for (int i = 0; i < N; ++i)
	{
		if (std::strcmp(text, words[i]) == 0)
		{
			value = static_cast<T>(i);
			return;
		}
	}
	value = static_cast<T>(N);
	lang::throwError<io::IOException>(
		lang::Format(lang::String("Failed to read ") + what + " {0} from {1}", key, parser.name()));
}

ParticleSystem::Description::Description()
{
}

ParticleSystem::Description::~Description()
{
}

void ParticleSystem::Description::read(io::InputStream* in)
{
	const lang::String name = in->toString();
	const int size = in->available();
	if (size < 0 || size == INT_MAX)
		lang::throwError<io::IOException>(lang::Format("Failed to read particle system {0}", name));

	// Taken from the scratch arena when it fits there and from the heap when not, so a
	// file of any size is read whole.
	lang::ByteTempBuffer buffer(size + 1);
	char* text = static_cast<char*>(buffer.get());
	int got = 0;
	while (got < size)
	{
		const int n = in->read(text + got, size - got);
		if (n <= 0)
			break;
		got += n;
	}
	if (got < size)
		lang::throwError<io::IOException>(lang::Format("Failed to read particle system {0}", name));
	text[size] = 0;

	io::PropertyParser parser(lang::String(text), name);
	systemMaxEmissions = parser.getInt("systemmaxemissions");
	read(parser, systemRate, "systemrate");
	read(parser, systemStopTime, "systemstoptime");
	read(parser, systemLifeTime, "systemlifetime");
	emissionMaxParticles = parser.getInt("emissionmaxparticles");
	read(parser, emissionRate, "emissionrate");
	read(parser, emissionStopTime, "emissionstoptime");
	read(parser, emissionLifeTime, "emissionlifetime");
	read(parser, emissionPosition, "emissionposition");
	particleAlignedToUserNormal =
		parser.hasKey("particlealignedtousernormal") && parser.getBoolean("particlealignedtousernormal");
	readOpt(parser, particleUserNormal, "particleusernormal", math::float3(0.f, 1.f, 0.f));
	read(parser, particleLifeTime, "particlelifetime");
	read(parser, particleStartVelocity, "particlestartvelocity");
	read(parser, particleStartPosition, "particlestartposition");
	read(parser, particleStartSize, "particlestartsize");
	read(parser, particleEndSize, "particleendsize");
	read(parser, particleStartAlpha, "particlestartalpha");
	read(parser, particleEndAlpha, "particleendalpha");
	read(parser, particleStartColor, "particlestartcolor");
	read(parser, particleEndColor, "particleendcolor");
	read(parser, particleSpriteElasticity, "particlespriteelasticity");
	read(parser, particleSpriteRotation, "particlespriterotation");
	read(parser, particleSpriteStartRotationSpeed, "particlespritestartrotationspeed");
	read(parser, particleSpriteEndRotationSpeed, "particlespriteendrotationspeed");
	gravity = parser.getFloat("gravity");
	read(parser, wind, "wind");
	textureFrameRate = parser.getFloat("textureframerate");
	textureFrames = parser.getInt("textureframes");
	read(parser, textureAnimation, "textureanimation");
	read(parser, particleView, "textureview");
	read(parser, emissionLimitKill, "emissionlimitkill");
	read(parser, systemLimitKill, "systemlimitkill");
	particleUpdateAlways = parser.getBoolean("particleupdatealways");
	textureName = requiredValue(parser, "texturename", "text");
	shaderName = requiredValue(parser, "shadername", "text");
}

void ParticleSystem::Description::read(io::PropertyParser& parser, math::float3& value, const char* key)
{
	const char* p = requiredValue(parser, key, "3-vector");
	for (int i = 0; i < 3; ++i)
		if (!scanNumber(p, &value[i]))
			lang::throwError<io::IOException>(lang::Format("Failed to parse 3-vector {0} in file {1}", key, parser.name()));
}

void ParticleSystem::Description::readOpt(io::PropertyParser& parser, math::float3& value, const char* key,
	const math::float3& def)
{
	if (parser.hasKey(key))
		read(parser, value, key);
	else
		value = def;
}

void ParticleSystem::Description::read(io::PropertyParser& parser, math::Domain& value, const char* key)
{
	const char* p = requiredValue(parser, key, "value domain");
	char word[256];
	if (lang::String::scanString(p, word, sizeof(word), &p) == 0)
		lang::throwError<io::IOException>(
			lang::Format("Failed to value domain type string from variable {0} in file {1}", key, parser.name()));

	const math::Domain::DomainType type = math::Domain::toDomainType(lang::String(word).toUpperCase().c_str());
	if (type == math::Domain::DOMAIN_UNKNOWN)
		lang::throwError<io::IOException>(
			lang::Format("Invalid value domain type string in variable {0} in file {1}", key, parser.name()));

	value.setType(type);
	const int count = math::Domain::getParameterCount(type);
	for (int i = 0; i < count; ++i)
	{
		float parameter = 0.f;
		if (!scanNumber(p, &parameter))
			lang::throwError<io::IOException>(
				lang::Format("Failed to parse value domain {0} in file {1}", key, parser.name()));
		value.setParameter(i, parameter);
	}
}

void ParticleSystem::Description::read(io::PropertyParser& parser, KillType& value, const char* key)
{
	readWord(parser, value, key, s_killWords, "KillType");
}

void ParticleSystem::Description::read(io::PropertyParser& parser, ViewType& value, const char* key)
{
	readWord(parser, value, key, s_viewWords, "ViewType");
}

void ParticleSystem::Description::read(io::PropertyParser& parser, AnimationType& value, const char* key)
{
	readWord(parser, value, key, s_animationWords, "AnimationType");
}

/** True for a CONSTANT domain whose value is 0: the "not used" setting of a sprite effect. */
static bool isConstantZero(const math::Domain& domain)
{
	return domain.type() == math::Domain::DOMAIN_CONSTANT && domain.getParameter(0) == 0.f;
}

/** True when n (above 0) is the square of the integer nearest to its square root. */
static bool isSquare(int n)
{
	const long long side = static_cast<long long>(std::sqrt(static_cast<float>(n)) + 0.5f);
	return side * side == n;
}

void ParticleSystem::Description::check(const lang::String& name) const
{
	// Six vertices of one particle must stay within 16-bit vertex numbers.
	const int maxCount = MAX_PARTICLES;
	if (systemMaxEmissions < 1 || systemMaxEmissions > maxCount)
		lang::throwError<io::IOException>(lang::Format(
			"Invalid value in \"{0}\": SystemMaxEmissions={1} (out-of-range, max is {2})", name, systemMaxEmissions,
			maxCount));
	if (systemLimitKill == KILL_INVALID)
		lang::throwError<io::IOException>(lang::Format("Invalid value  in \"{0}\": systemLimitKill invalid", name));
	if (emissionMaxParticles < 1 || emissionMaxParticles > maxCount)
		lang::throwError<io::IOException>(lang::Format(
			"Invalid value in \"{0}\": MaxParticles={1} (out-of-range, max is {2})", name, emissionMaxParticles,
			maxCount));

	// Every particle the system can hold is drawn from one primitive, so the counts
	// together face the same bound as each alone (each is at most that here, so the
	// product fits an int).
	const int total = systemMaxEmissions * emissionMaxParticles;
	if (total > maxCount)
		lang::throwError<io::IOException>(lang::Format(
			"Invalid value in \"{0}\": SystemMaxEmissions*MaxParticles={1,d} (out-of-range, max is {2})", name, total,
			maxCount));
	if (emissionLimitKill == KILL_INVALID)
		lang::throwError<io::IOException>(lang::Format("Invalid value  in \"{0}\": emissionLimitKill invalid", name));

	const bool elasticityUsed = !isConstantZero(particleSpriteElasticity);
	const bool rotationUsed =
		!(isConstantZero(particleSpriteRotation) && isConstantZero(particleSpriteStartRotationSpeed));
	if (elasticityUsed && rotationUsed)
		lang::throwError<io::IOException>(lang::Format(
			"Invalid combination in \"{0}\": Sprite rotation and elasticity are mutually exclusive", name));
	if (elasticityUsed && particleAlignedToUserNormal)
		lang::throwError<io::IOException>(lang::Format(
			"Invalid combination in \"{0}\": particleAlignedToUserNormal and elasticity are mutually exclusive", name));

	if (!(textureFrameRate >= 0.f && textureFrameRate <= 100.f))
		lang::throwError<io::IOException>(
			lang::Format("Invalid value in \"{0}\": textureFrameRate={1} (out-of-range 0-100)", name, textureFrameRate));

	if (textureFrames <= 0 || !isSquare(textureFrames))
		lang::throwError<io::IOException>(
			lang::Format("Invalid value in \"{0}\": TextureFrames={1} (not square of integer)", name, textureFrames));
	// The frame table holds two floats a frame.
	const int maxFrames = MAX_FRAMES_PER_SIDE * MAX_FRAMES_PER_SIDE;
	if (textureFrames > maxFrames)
		lang::throwError<io::IOException>(lang::Format(
			"Invalid value in \"{0}\": TextureFrames={1} (out-of-range, max is {2})", name, textureFrames, maxFrames));

	if (textureAnimation == ANIMATION_INVALID)
		lang::throwError<io::IOException>(lang::Format("Invalid value  in \"{0}\": textureAnimation invalid", name));
	if (particleView == VIEW_INVALID)
		lang::throwError<io::IOException>(lang::Format("Invalid value  in \"{0}\": particleView invalid", name));
}

} // hgr
