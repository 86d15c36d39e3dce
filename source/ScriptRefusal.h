#ifndef SCRIPTREFUSAL_H
#define SCRIPTREFUSAL_H

namespace lang
{
class Format;
}

/**
 * Ends a script's call that cannot be carried out (an unknown joint type, a world
 * that is stepping, a polygon without area): raises lua::LuaException with the
 * message, which the script receives as its error.
 */
[[noreturn]] void refuseScriptCall(const lang::Format& message);

#endif
