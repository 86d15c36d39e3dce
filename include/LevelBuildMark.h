#ifndef LEVELBUILDMARK_H
#define LEVELBUILDMARK_H

#include <lang/String.h>

class PlayerFiles;

/**
 * A file in the documents folder that says a level from outside (the player's
 * saved copy, or a level the server sent, which is saved as that copy) is being
 * built and has not yet made its first steps, and names the copy. A level that
 * ends the program there would end it again at every start of the same date, as
 * each reads the copy first: a start that finds the mark keeps that copy aside
 * instead (recover), and the level's next load asks the server again. The mark is
 * written as the player's files are, whole or not at all. Main thread only.
 */
class LevelBuildMark
{
public:
	/**
	 * The mark's name. No saved copy has it (their names end in ".level.lua"),
	 * nor any of the player's files (".lua", ".json", ".log", ".key").
	 */
	static const char* const FILE_NAME;

	/**
	 * The fixed steps the world makes with the level before its mark goes. The
	 * faults a level's data can lead the physics library into come with its first
	 * steps: the first finds every pair of its fixtures that overlap and makes
	 * their contacts (a level of bodies all on top of one another ran the world out
	 * of memory there), rebuilds the broad phase's tree for a large level and
	 * solves the islands those contacts make; the next few push overlapping
	 * bodies apart, and make the contacts that follow. Ten steps, a third of a
	 * second of play, cover these with room, and are few enough that a failure of
	 * the program later in play is not laid on the level.
	 */
	static const int GUARDED_STEPS = 10;

	LevelBuildMark();

	/**
	 * At the start, before any level is loaded: when the last run ended with a
	 * mark left behind, the saved copy it names is kept aside (see
	 * PlayerFiles::keepAside) with the reason printed as a debug line, and the
	 * mark goes. A mark that cannot be read, or names no saved copy, goes as
	 * well. Never throws: nothing of this stops the start.
	 */
	static void recover(PlayerFiles& files) noexcept;

	/**
	 * The level of the saved copy copyName is about to be built: it is marked, in
	 * place of a level marked before it. A mark that cannot be written is a
	 * debug line; the level is built all the same. Memory that runs out is the
	 * game's own failure, which passes on, with no mark left.
	 */
	void begin(const lang::String& copyName);
	/**
	 * One fixed step of the world; the GUARDED_STEPS'th since begin removes the mark.
	 * Memory that runs out passes on, and leaves the mark for end.
	 */
	void stepped();
	/** The marked level ends without ending the program (replaced, failed, the game ends in order): the mark goes. */
	void end() noexcept;

private:
	/** The steps still to come before the mark goes; 0 while this run has no mark. */
	int m_stepsLeft;

	LevelBuildMark(const LevelBuildMark&) = delete;
	LevelBuildMark& operator=(const LevelBuildMark&) = delete;
};

#endif
