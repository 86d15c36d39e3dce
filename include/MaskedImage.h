#ifndef MASKEDIMAGE_H
#define MASKEDIMAGE_H

#include <lang/Object.h>

/**
 * A batch of alpha-masked sprites drawn together. The script host holds it by
 * reference; until the batch is built the host holds none, and everything that
 * uses it checks for null.
 */
class MaskedImage : public lang::Object
{
public:
	MaskedImage() {}
	~MaskedImage() override {}

private:
	MaskedImage(const MaskedImage&) = delete;
	MaskedImage& operator=(const MaskedImage&) = delete;
};

#endif
