#ifndef OUTOFMEMORY_H
#define OUTOFMEMORY_H

/**
 * Inside a handler: whether the failure it handles is the game's own memory running out,
 * std::bad_alloc, lang::OutOfMemoryException or the "not enough memory" of the game's
 * interpreter. Handlers that turn a level's or a file's failures into a message of their
 * own pass it on instead, so that it ends the frame as the game's failure. A text checked
 * under a budget of its own (OutsideTableText) fails with the same error when it spends
 * the budget: that is the text's refusal, and the code that checks texts reports it as
 * one (a level refused on the load's thread, a file not saved) before any handler that
 * asks this could see it.
 */
bool isOutOfMemory();

#endif
