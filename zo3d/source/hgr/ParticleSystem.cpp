#include <hgr/ParticleSystem.h>
#include <hgr/DefaultResourceManager.h>
#include <hgr/ParticleSystemDescription.h>
#include <hgr/ResourceManager.h>
#include <gr/Context.h>
#include <gr/GraphicsException.h>
#include <gr/Primitive.h>
#include <gr/Shader.h>
#include <gr/Texture.h>
#include <io/FileInputStream.h>
#include <io/PathName.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <cfloat>
#include <cmath>

namespace hgr
{

/** The folder to look a resource up in: the one given, or the description file's own. */
static lang::String resourceFolder(const lang::String& path, const lang::String& fileName)
{
	// The folder is joined whole: one too long to join fails there instead of being cut
	// to a folder that names something else.
	return path.length() > 0 ? path : io::PathName(fileName).parent().toString();
}

ParticleSystem::ParticleSystem(gr::Context* context, const lang::String& name, ResourceManager* manager,
	const lang::String& texturePath, const lang::String& shaderPath) :
	m_description(new Description)
{
	setClassId(PARTICLESYSTEM_CLASS);
	load(context, name, manager, texturePath, shaderPath);
}

ParticleSystem::ParticleSystem(const ParticleSystem& other) :
	Visual(other),
	m_description(other.m_description),
	m_emissions(other.m_emissions)
{
	refreshCachedValues();
	restart();
	m_userNormalBasis = other.m_userNormalBasis;
}

ParticleSystem::~ParticleSystem()
{
}

Node* ParticleSystem::clone() const
{
	return new ParticleSystem(*this);
}

void ParticleSystem::load(gr::Context* context, const lang::String& name, ResourceManager* manager,
	const lang::String& texturePath, const lang::String& shaderPath)
{
	setName(name);
	const lang::String shaderFolder = resourceFolder(shaderPath, name);
	const lang::String textureFolder = resourceFolder(texturePath, name);

	// Filled aside and installed only when complete, so a failed load leaves the
	// description that copies of this system share as it was.
	lang::Ptr<Description> description = new Description;
	{
		io::FileInputStream in(name);
		description->read(&in);
		description->check(name);
	}

	if (!manager)
		manager = DefaultResourceManager::get(context);
	description->texture = manager->getTexture(io::PathName(textureFolder, description->textureName).toString());
	description->shader = manager->getShader(io::PathName(shaderFolder, description->shaderName).toString(), 0);
	if (!description->shader)
		lang::throwError<gr::GraphicsException>(
			lang::Format("Shader {0} of particle system {1} could not be made", description->shaderName, name));
	description->shader->setTexture("BASEMAP", description->texture);

	m_description = description;
	// A primitive made for other maximum counts may be too small for these.
	m_primitive = nullptr;
	refreshCachedValues();
	restart();
}

void ParticleSystem::refreshCachedValues()
{
	// Reserves the storage for the maximum counts, so emitting and drawing allocate
	// nothing later: shrinking an array keeps its block, and a slot shrunk to empty
	// keeps its particle list's. The description's check bounds the product of the two
	// counts, which bounds what this takes.
	Description& description = *m_description;
	m_emissions.resize(description.systemMaxEmissions);
	for (Emission& emission : m_emissions)
		emission.particles.resize(description.emissionMaxParticles);
	m_emissions.resize(0);

	const int frames = description.textureFrames > 0 ? description.textureFrames : 0;
	const int side = frames <= 1 ? 1 : static_cast<int>(std::sqrt(static_cast<float>(frames)) + 0.5f);
	description.frameSize = side == 1 ? 1.f : 1.f / side;
	description.frameOffsets.resize(2 * frames, 0.f);
	for (int i = 0; i < frames; ++i)
	{
		description.frameOffsets[2 * i] = (i % side) * description.frameSize;
		description.frameOffsets[2 * i + 1] = (i / side) * description.frameSize;
	}
}

void ParticleSystem::restart()
{
	m_counter = 0;
	m_renderMark = -FLT_MAX;
	m_clock = 0;
	m_stopTime = m_description->systemStopTime.getRandomFloat();
	m_lifeTime = m_description->systemLifeTime.getRandomFloat();
	m_userNormalBasis.generateOrthonormalBasisFromZ(m_description->particleUserNormal);
	m_emissions.resize(0);
}

void ParticleSystem::addEmission(const Emission& emission)
{
	// The renderers' primitives are made for the maximum counts: nothing beyond them may
	// enter, nor a frame outside the frame table.
	const Description& description = *m_description;
	if (m_emissions.size() >= description.systemMaxEmissions)
		lang::throwError<lang::Exception>(lang::Format("Particle system {0} already holds its {1} emissions", name(),
			description.systemMaxEmissions));
	if (emission.particles.size() > description.emissionMaxParticles)
		lang::throwError<lang::Exception>(lang::Format(
			"Emission of {0} particles exceeds the {1} particles of particle system {2}", emission.particles.size(),
			description.emissionMaxParticles, name()));
	for (const Particle& particle : emission.particles)
		if (particle.frame < 0 || particle.frame >= description.textureFrames)
			lang::throwError<lang::Exception>(lang::Format("Particle frame {0} is not among the {1} frames of {2}",
				particle.frame, description.textureFrames, name()));
	// Copied into the next reserved slot, whose particle storage is reused; adding a
	// copy would replace that storage with a new block.
	m_emissions.resize(m_emissions.size() + 1);
	m_emissions.last().particles = emission.particles;
}

void ParticleSystem::render(gr::Context* context, Camera* camera, int priority)
{
	gr::Shader* shader = m_description->shader;
	if (!shader || shader->priority() != priority)
		return;
	if (m_emissions.empty())
		return;

	m_renderMark = 0.f;
	switch (context->platform())
	{
	case gr::Context::PLATFORM_DX:
		renderDX(context, camera);
		break;
	case gr::Context::PLATFORM_N3D:
		renderN3D(context, camera);
		break;
	case gr::Context::PLATFORM_GLES2:
		renderGLES2(context, camera);
		break;
	default:
		lang::Debug::printf("Particle systems used but ParticleSystem::render() not implemented on this platform!\n");
		break;
	}
}

void ParticleSystem::getShaders(lang::Array<gr::Shader*>& shaders)
{
	shaders.add(m_description->shader);
}

void ParticleSystem::computeBound()
{
}

} // hgr
