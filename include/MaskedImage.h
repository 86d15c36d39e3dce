#ifndef MASKEDIMAGE_H
#define MASKEDIMAGE_H

#include <lang/Array.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <math/float4.h>

namespace game
{
class Sprite;
}

namespace gr
{
class Context;
class Image;
class Shader;
}

/**
 * A batch of alpha-masked sprites: each sprite gives the shape (its alpha), the
 * mask gives the picture, and the mask's texture coordinates are anchored to the
 * world, so a sprite moving over it shows the part of the mask it covers. The
 * quads are transformed on the CPU into the screen's normalised coordinates and
 * culled there; the whole batch goes to the GPU as one primitive.
 *
 * Each queued quad keeps the mask and sheet it was added with: quads are grouped
 * in runs of one mask and one sheet, and render draws the runs in the order they
 * were added.
 */
class MaskedImage : public lang::Object
{
public:
	/** Chooses the shader by the context's platform; a platform without one draws nothing. */
	explicit MaskedImage(gr::Context* context);
	~MaskedImage() override;

	/**
	 * Queues the sprite with its pivot at (x, y) through the context's current 2-D
	 * render state, textured from its sheet and masked by mask. A quad wholly off
	 * the screen, a missing mask, sprite or sheet image queues nothing.
	 */
	void add(float x, float y, gr::Image* mask, game::Sprite* sprite);

	/** Draws and empties the batch; nothing when it is empty. */
	void render();

	/** The number of quads queued since the last render. */
	int size() const { return m_positions.size() / VERTICES_PER_QUAD; }

private:
	enum { VERTICES_PER_QUAD = 6 };

	/**
	 * Quads sharing one mask and one sheet image, from vertex first on. The images
	 * are held: the sheet or mask may be released before the batch is drawn.
	 */
	struct Run
	{
		lang::Ptr<gr::Image> mask;
		lang::Ptr<gr::Image> sheetImage;
		int first;
	};

	gr::Context* m_context;
	lang::Ptr<gr::Shader> m_shader;
	lang::Array<math::float4> m_positions;
	lang::Array<math::float4> m_maskCoords;
	lang::Array<math::float4> m_sheetCoords;
	lang::Array<Run> m_runs;

	void clear();

	MaskedImage(const MaskedImage&) = delete;
	MaskedImage& operator=(const MaskedImage&) = delete;
};

#endif
