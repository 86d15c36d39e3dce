#ifndef ZO_TESTS_HGR_DESCRIPTIONFILE_H
#define ZO_TESTS_HGR_DESCRIPTIONFILE_H

#include <map>
#include <string>

namespace hgrtest
{

/** Key and value pairs that replace (or, with an empty value, leave out) a valid file's lines. */
typedef std::map<std::string, std::string> Changes;

/**
 * The text of a valid particle system description: one emission of one particle, a 4-frame
 * texture "fire.png" and the shader "glow", with the given lines replaced or left out.
 */
std::string descriptionText(const Changes& changes = Changes());

} // hgrtest

#endif
