#ifndef SCRIPTREFUSAL_H
#define SCRIPTREFUSAL_H

#include <lang/String.h>
#include <lua/LuaOutcome.h>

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

/**
 * Leaves undone a script's call that a bound of the world refuses, where the script goes
 * on without it (a static object past how deep statics may stand): the script gets false
 * and the message, which the debug output shows on a line of its own for the level's
 * author.
 */
lua::LuaOutcome leaveScriptCallUndone(const lang::Format& message);

/**
 * A name as a refusal shows it: as it is, or, when it is empty or holds a control
 * character, as Lua writes it as a table's key (["x\ny"], [""]): a line break would cut
 * the line in two, and the screen shows only its first line.
 */
lang::String nameInLine(const lang::String& name);

/**
 * Outside words in a line of the debug output (a level server's answer, or its
 * refusal): as they are, or, when they hold a control character, as Lua writes them as
 * a string ("No level today\n"), so that the line stays one line.
 */
lang::String textInLine(const lang::String& text);

/**
 * A message that quotes outside words in a line (the interpreter's on a level's text,
 * which quotes a token near a syntax error or a field's name): each control character
 * written as Lua escapes it, the rest as it is.
 */
lang::String escapedInLine(const lang::String& text);

#endif
