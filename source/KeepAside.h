#ifndef KEEPASIDE_H
#define KEEPASIDE_H

#include <lang/String.h>

/**
 * Moves a documents-folder file that cannot be read out of the way, so that
 * the next save does not destroy what may still be recovered: "name.damaged",
 * or "name.damaged-2" and up when that exists. Never replaces a file. Returns
 * false when the file is still where it was.
 */
bool keepAside(const lang::String& fileName);

#endif
