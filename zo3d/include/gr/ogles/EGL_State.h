#ifndef GR_OGLES_EGL_STATE_H
#define GR_OGLES_EGL_STATE_H

#include <gr/Rect.h>
#include <lang/HashTable.h>
#include <math/float4x4.h>

/**
 * The OpenGL ES 1.1 state that the back end has set, as it believes it to be. Every state
 * change of the back end goes through the operations below, which call GL only when the
 * wanted value differs from the record. Nothing ever reads GL state back, so the record
 * holds only while no other code changes what it mirrors (framebuffer and renderbuffer
 * bindings are not mirrored: the view and render targets bind those directly).
 *
 * Main thread only, like every GL call.
 */
class EGL_State
{
public:
	enum
	{
		TEXTURE_UNITS = 8,
		MATRIX_SLOTS = 2 + TEXTURE_UNITS,
	};

	static const math::float4x4 IDENTITY;

	/** The live record that every GL class of the back end consults. */
	static EGL_State sm_current;

	/** glEnable/glDisable state keyed by capability; unit i's 2-D texturing is keyed GL_TEXTURE_2D + i. */
	lang::Hashtable<unsigned int, bool, lang::Hash<unsigned int>> m_capabilities;
	/** Slot 0 model-view, 1 projection, 2 + i the texture matrix of unit i. */
	math::float4x4 m_matrices[MATRIX_SLOTS];
	/** Stored as (x, y, x + width, y + height). */
	gr::Rect m_viewport;
	gr::Rect m_scissor;
	unsigned int m_clientActiveTexture;
	unsigned int m_activeTexture;
	unsigned int m_boundTexture[TEXTURE_UNITS];
	unsigned int m_blendSource;
	unsigned int m_blendDestination;
	/** 0 until a depth function was first set, so the first request always reaches GL. */
	unsigned int m_depthFunc;
	unsigned int m_frontFace;
	unsigned int m_matrixModeSet;
	unsigned int m_matrixModeWanted;
	bool m_vertexArray;
	bool m_normalArray;
	bool m_colorArray;
	bool m_pointSizeArray;
	bool m_texCoordArray[TEXTURE_UNITS];
	unsigned int m_arrayBuffer;
	unsigned int m_elementArrayBuffer;
	float m_clearColor[4];
	float m_lineWidth;
	bool m_depthMask;

	EGL_State();
	~EGL_State();

	/** A missing capability counts as off and is inserted. */
	void enable(unsigned int capability);
	void disable(unsigned int capability);
	bool isEnabled(unsigned int capability);

	/** 2-D texturing of a unit: makes the unit active first. */
	void enableTexture2D(int unit);
	void disableTexture2D(int unit);

	void setActiveTexture(unsigned int unit);
	void setClientActiveTexture(unsigned int unit);
	/** Binds on the active unit. */
	void bindTexture(unsigned int name);
	/** When the active unit has a texture bound, binds 0. */
	void unbindTexture();
	/** glEnableClientState/glDisableClientState; texture coordinates of the client active unit. */
	void setClientState(unsigned int array, bool enabled);
	bool clientState(unsigned int array) const;
	/** GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER. */
	void bindBuffer(unsigned int target, unsigned int name);
	void setBlendFunc(unsigned int source, unsigned int destination);
	void setDepthFunc(unsigned int function);
	void setFrontFace(unsigned int mode);
	void setLineWidth(float width);
	void setDepthMask(bool enabled);
	void setClearColor(float red, float green, float blue, float alpha);
	/** Returns false when the box was already set. */
	bool setViewport(int x, int y, int width, int height);
	bool setScissor(int x, int y, int width, int height);

	/**
	 * Loads m for mode (GL_MODELVIEW, GL_PROJECTION or GL_TEXTURE of the active unit) unless
	 * the slot holds the same 64 bytes; the matrix goes to GL transposed, as GL takes columns.
	 */
	void loadMatrix(unsigned int mode, const math::float4x4& m);
	const math::float4x4& matrix(unsigned int mode) const;

	/**
	 * A deleted GL name may be handed out again by the driver: its cached bindings must go,
	 * or binding the new object of that name would be skipped.
	 */
	void forgetTexture(unsigned int name);
	void forgetBuffer(unsigned int name);

private:
	int matrixSlot(unsigned int mode) const;
	void applyMatrixMode();
};

#endif
