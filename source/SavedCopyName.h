#ifndef SAVEDCOPYNAME_H
#define SAVEDCOPYNAME_H

#include <lang/String.h>

/** Whether c is an ASCII letter or digit or one of marks. */
bool isPlainCharacter(char c, const char* marks);

/**
 * The one name of the player's saved copy of the level of date, in the documents
 * folder, written and read alike: the date with every character but letters,
 * digits, '-' and '_' made '_', so it can name no folder and no "..", followed by
 * ".level.lua". The date may come from the level server's answer, and the
 * player's own files (settings, scores, levels the scripts saved) share the folder
 * and the ".lua" ending: no date names one of them, as no date holds a dot.
 */
lang::String savedCopyName(const lang::String& date);

/** Whether name is one that savedCopyName makes, and so names no other file of the folder. */
bool isSavedCopyName(const lang::String& name);

#endif
