#ifndef ZO_TESTS_HGR_SCENECONTEXT_H
#define ZO_TESTS_HGR_SCENECONTEXT_H

#include "RecordingContext.h"
#include "../../gr/support/RecordingPrimitive.h"
#include "../../gr/support/RecordingShader.h"

#include <gr/Context.h>
#include <gr/Primitive.h>
#include <gr/VertexFormat.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <string>
#include <vector>

namespace hgrtest
{

/**
 * The scene library's rendering context: the framework tests' recording context (named
 * textures, recorded loads) reporting the platform it is given, handing out recording
 * shaders of a set priority and recording primitives, and logging the calls made on them.
 */
class SceneContext : public frameworktest::RecordingContext
{
public:
	SceneContext(int width, int height, PlatformType platform) :
		frameworktest::RecordingContext(width, height, ORIENTATION_0)
	{
		reportedPlatform = platform;
	}

	/** Primitive creation and the shaders' and primitives' calls, in order. */
	std::vector<std::string> log;
	std::vector<std::string> shaderNames;
	int shaderPriority = 0;
	std::vector<lang::Ptr<grtest::RecordingPrimitive>> primitives;

	gr::Shader* createShader(const lang::String& name, int) override
	{
		shaderNames.push_back(name.c_str());
		return new grtest::RecordingShader(&log, shaderPriority);
	}
	gr::Primitive* createPrimitive(gr::Primitive::PrimType type, const gr::VertexFormat& format, int vertices,
		int indices, UsageFlags usage) override
	{
		log.push_back("createPrimitive");
		return make(type, format, vertices, indices, usage);
	}
	gr::Primitive* getDynamicPrimitive(gr::Primitive::PrimType type, const gr::VertexFormat& format, int vertices,
		int indices) override
	{
		log.push_back("getDynamicPrimitive");
		return make(type, format, vertices, indices, USAGE_DYNAMIC);
	}

private:
	gr::Primitive* make(gr::Primitive::PrimType type, const gr::VertexFormat& format, int vertices, int indices,
		UsageFlags usage)
	{
		primitives.push_back(new grtest::RecordingPrimitive(&log, type, format, vertices, indices, usage));
		return primitives.back();
	}
};

} // hgrtest

#endif
