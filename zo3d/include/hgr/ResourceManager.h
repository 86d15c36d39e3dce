#ifndef HGR_RESOURCEMANAGER_H
#define HGR_RESOURCEMANAGER_H

#include <lang/Object.h>
#include <lang/String.h>

namespace gr
{
class CubeTexture;
class Shader;
class Texture;
}

namespace hgr
{

class ParticleSystem;

/**
 * Named access to shaders, textures, cube textures and particle systems. Results are
 * plain pointers: a cached object stays the cache's, a newly made one starts with a
 * reference count of 0 and belongs to the caller.
 */
class ResourceManager : public lang::Object
{
public:
	~ResourceManager() override;

	virtual gr::Shader* getShader(const lang::String& name, int flags) = 0;
	virtual gr::Texture* getTexture(const lang::String& name) = 0;
	virtual gr::CubeTexture* getCubeTexture(const lang::String& name) = 0;
	virtual ParticleSystem* getParticleSystem(const lang::String& name, const lang::String& texturePath,
		const lang::String& shaderPath) = 0;
};

} // hgr

#endif
