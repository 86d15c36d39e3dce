#ifndef PF_LINUX_PAGETITLE_H
#define PF_LINUX_PAGETITLE_H

#include <lang/String.h>

namespace pf
{

/**
 * The text of an HTML page's first title element as a browser gives it:
 * character references decoded, white space runs joined to one space and
 * trimmed. Empty when the page has no title.
 */
lang::String pageTitle(const char* html, int length);

} // pf

#endif
