#include <hgr/DefaultResourceManager.h>
#include <hgr/Globals.h>
#include <gr/Shader.h>
#include <io/PathName.h>

namespace hgr
{

DefaultResourceManager::DefaultResourceManager(gr::Context* context) : m_context(context)
{
}

DefaultResourceManager::~DefaultResourceManager()
{
	// Everything goes while the context it came from is still held.
	m_textures.clear();
	m_particleSystems.clear();
	m_cubeTextures.clear();
	m_context = nullptr;
}

void DefaultResourceManager::set(ResourceManager* manager)
{
	if (!Globals::get())
		Globals::init();
	// The Ptr takes the new reference before it drops the old one, so installing the
	// current manager again keeps it alive.
	Globals::get()->resourceManager = manager;
}

ResourceManager* DefaultResourceManager::get(gr::Context* context)
{
	if (!Globals::get())
		Globals::init();
	Globals* globals = Globals::get();
	if (!globals->resourceManager)
		globals->resourceManager = new DefaultResourceManager(context);
	return globals->resourceManager;
}

gr::Shader* DefaultResourceManager::getShader(const lang::String& name, int flags)
{
	return m_context->createShader(name, flags);
}

lang::String DefaultResourceManager::getTextureSystemFilename(const lang::String& name) const
{
	if (m_textureExtension.length() == 0 || name.length() <= 4)
		return name;
	return name.substring(0, name.length() - 4) + m_textureExtension;
}

gr::Texture* DefaultResourceManager::getTexture(const lang::String& name)
{
	{
		TextureResource& entry = m_textures[name];
		if (entry.texture)
			return entry.texture;
	}
	try
	{
		gr::Texture* texture = m_context->createTexture(getTextureSystemFilename(name));
		// Looked up again: the load may not touch the table, but a reference into a
		// hash table must not be held across anything that could insert.
		m_textures[name].texture = texture;
		return texture;
	}
	catch (...)
	{
	}

	// The same texture is often asked for under another folder; the first file name that
	// was tried for a base name is the one loaded for every name sharing it.
	const lang::String baseName(io::PathName(name).m_basename);
	{
		TextureResource& entry = m_textures[baseName];
		if (entry.texture)
			return entry.texture;
		if (entry.filename.length() == 0)
			entry.filename = name;
	}
	const lang::String filename = m_textures[baseName].filename;
	gr::Texture* texture = m_context->createTexture(getTextureSystemFilename(filename));
	m_textures[baseName].texture = texture;
	return texture;
}

gr::CubeTexture* DefaultResourceManager::getCubeTexture(const lang::String& name)
{
	if (gr::CubeTexture* cached = m_cubeTextures[name].ptr())
		return cached;
	// A failure leaves the entry empty, so the next request asks the context again.
	lang::Ptr<gr::CubeTexture> texture(m_context->createCubeTexture(name));
	m_cubeTextures[name] = texture;
	return texture.ptr();
}

ParticleSystem* DefaultResourceManager::getParticleSystem(const lang::String& name, const lang::String& texturePath,
	const lang::String& shaderPath)
{
	// fx/fire.txt and other/fire.prop are the same system: the second is a copy of the first.
	const lang::String key(io::PathName(name).m_basename);
	if (ParticleSystem* cached = m_particleSystems[key].ptr())
		return new ParticleSystem(*cached);

	// A failed load leaves the entry empty, so the next request loads again.
	lang::Ptr<ParticleSystem> system = new ParticleSystem(m_context, name, this, texturePath, shaderPath);
	m_particleSystems[key] = system;
	return system;
}

} // hgr
