#ifndef HGR_DEFAULTRESOURCEMANAGER_H
#define HGR_DEFAULTRESOURCEMANAGER_H

#include <hgr/ParticleSystem.h>
#include <hgr/ResourceManager.h>
#include <gr/Context.h>
#include <gr/CubeTexture.h>
#include <gr/Texture.h>
#include <lang/HashTable.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace hgr
{

/**
 * Loads resources through one rendering context and keeps textures, cube textures and
 * particle systems in name-keyed caches for the manager's whole life. A lookup enters its
 * key even when the load fails, so the next request for that key tries again.
 */
class DefaultResourceManager : public ResourceManager
{
public:
	/** A texture cache entry; filename is the name recorded by the base-name fallback. */
	struct TextureResource
	{
		lang::Ptr<gr::Texture> texture;
		lang::String filename;
	};

	explicit DefaultResourceManager(gr::Context* context);
	~DefaultResourceManager() override;

	/** Makes manager the current one (null only releases the current one). */
	static void set(ResourceManager* manager);

	/** The current manager, made over context when there is none. */
	static ResourceManager* get(gr::Context* context);

	/** Not cached: a new shader each call, owned by the caller. */
	gr::Shader* getShader(const lang::String& name, int flags) override;

	/** Cached; on a failed load falls back once to the entry of the name's base name. */
	gr::Texture* getTexture(const lang::String& name) override;

	/** Cached; no suffix override and no fallback. */
	gr::CubeTexture* getCubeTexture(const lang::String& name) override;

	/**
	 * Cached by the base name of the description file: the first request for a base name
	 * loads the system and hands out the instance the cache keeps; every later request
	 * hands out a new copy of it, owned by the caller, without reading any file.
	 */
	ParticleSystem* getParticleSystem(const lang::String& name, const lang::String& texturePath,
		const lang::String& shaderPath) override;

	/** The file a texture name is loaded from: the name, or its suffix replaced by the override. */
	lang::String getTextureSystemFilename(const lang::String& name) const;

	/** The texture suffix override (".pvr" and the like); empty by default. */
	void setTextureExtension(const lang::String& extension) { m_textureExtension = extension; }

	bool hasTextureEntry(const lang::String& key) const { return m_textures.containsKey(key); }
	bool hasCubeTextureEntry(const lang::String& key) const { return m_cubeTextures.containsKey(key); }
	bool hasParticleSystemEntry(const lang::String& key) const { return m_particleSystems.containsKey(key); }

private:
	lang::String m_textureExtension;
	lang::Ptr<gr::Context> m_context;
	lang::Hashtable<lang::String, TextureResource> m_textures;
	lang::Hashtable<lang::String, lang::Ptr<gr::CubeTexture>> m_cubeTextures;
	lang::Hashtable<lang::String, lang::Ptr<ParticleSystem>> m_particleSystems;
};

} // hgr

#endif
