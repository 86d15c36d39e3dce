#ifndef GAMELUA_H
#define GAMELUA_H

#include <HeldSprite.h>
#include <JointList.h>
#include <ThemeSpriteList.h>

#include <box2d/b2_world_callbacks.h>
#include <gr/Image.h>
#include <KeepAside.h>
#include <LevelBuildMark.h>
#include <OutsideTableText.h>
#include <PlayerFiles.h>
#include <io/ByteArrayInputStream.h>
#include <lang/Array.h>
#include <lang/HashTable.h>
#include <lang/Mutex.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <lua/LuaObject.h>
#include <lua/LuaTable.h>
#include <math/float2.h>
#include <net/SocketClock.h>
#include <pf/VideoPlayerObserver.h>
#include <pf/WebViewObserver.h>

#include <cstdint>
#include <exception>
#include <vector>

class b2Body;
class b2Contact;
class b2Fixture;
class b2World;
struct b2Manifold;
struct b2Vec2;

class Admob;
class GameCenter;
class GameKeys;
class LevelDownload;
class LevelServerAnswer;
struct LevelLoadFailure;
class MaskedImage;
class Particles;

namespace framework
{
class App;
}

namespace game
{
class Resources;
}

namespace gr
{
class Context;
}

namespace lua
{
class LuaState;
}

namespace pf
{
class VideoPlayer;
class WebView;
}

/**
 * The game's script host and object world. Its script table is the environment
 * in which the game scripts run: it holds the 90 script functions registered
 * below, the values the native code publishes and every global the scripts make.
 *
 * The member functions are spread over one source file per concern, each named
 * after it (GameLuaFiles.cpp, GameLuaObjects.cpp, GameLuaDrawing.cpp, ...).
 * Main thread only, except the level fields guarded by m_levelMutex.
 */
class GameLua :
	public lua::LuaObject,
	public b2ContactListener,
	public b2ContactFilter,
	public pf::VideoPlayerObserver,
	public pf::WebViewObserver
{
public:
	/** One named game object: its body, its drawing and its mirror table objects.world[name]. */
	struct RenderObjectData
	{
		/** A recorded pose: world units and radians. */
		struct Pose
		{
			float x;
			float y;
			float angle;
		};

		/** The poses after the last two steps in which the body was awake; m_historySlot names the newer. */
		Pose history[2];
		int materialCode;
		lua::LuaTable table;
		float pendingVelX;
		float pendingVelY;
		lang::String name;
		lang::String spriteName;
		b2Body* body;
		HeldSprite sprite;
		/** A sheet's image, held like the sprite. */
		lang::Ptr<gr::Image> texture;
		/** Circle radius; -1 for boxes and polygons. */
		float radius;
		float drawX;
		float drawY;
		float drawAngle;
		float zOrder;
		bool pendingVelocity;
		bool wasAwake;
		bool collisionFlag;
		bool isBird;
		bool rolling;
		bool parameter1;
		bool filterFlag;
		/** The scripts removed the object while the world stepped: it goes once the step has returned. */
		bool removalQueued;
	};

	/** Material numbers of RenderObjectData::materialCode. */
	enum MaterialCode
	{
		MATERIAL_NONE = 0,
		MATERIAL_WOOD = 1,
		MATERIAL_ROCK = 2,
		MATERIAL_LIGHT = 3,
		MATERIAL_SNOW = 7
	};

	/** The "type" numbers of a joint's creation table. */
	enum JointType
	{
		JOINT_DISTANCE = 1,
		JOINT_WELD = 2,
		JOINT_REVOLUTE = 3,
		JOINT_PRISMATIC = 4
	};

	/** One named joint; names need not be unique. */
	typedef JointRecord jointData;

	/** One sprite placed on a theme layer. */
	typedef ThemeSprite ThemeSpriteData;

	/** One background or foreground layer of the current theme. */
	struct ThemeLayerData
	{
		lang::String sheetName;
		lang::String spriteName;
		float spriteHeight;
		float spriteWidth;
		float pivotX;
		float pivotY;
		float parallax;
		float scale;
		float scrollOffset;
		bool tiled;
		float posX;
		ThemeSpriteList sprites;
	};

	/** What "getLoadStatus" reports of the last "loadLevelFile". */
	enum LoadStatus
	{
		LOAD_FAILED = -1,
		LOAD_LOADING = 0,
		LOAD_FROM_DATA = 1,
		LOAD_FROM_DOCUMENTS = 2,
		LOAD_FROM_SERVER = 3
	};

	/** One achievement as the game service reports it. */
	struct AchievementData
	{
		lang::String identifier;
		lang::String title;
		lang::String achievedDescription;
		bool completed;
		bool hidden;
		float percentComplete;
	};

	/** One leaderboard entry as the game service reports it. */
	struct ScoreData
	{
		lang::String playerID;
		lang::String alias;
		int rank;
		int score;
		lang::String formattedValue;
		lang::String category;
	};

	/**
	 * Builds the host: its tables, keys, script functions, physics world and the
	 * player's tables from the documents folder. The keys are settings, given by
	 * the caller; keepAside moves the player's damaged files out of the way.
	 * levelLimits are the budgets a level from the player's saved copy or the
	 * level server is checked under, the load's cancel added (a test hands in a
	 * hook that holds the check or sees how it ended); fileLimits those the
	 * player's files are checked under, when read and before they are saved
	 * (always with writable set: a file the game reads must be one it can save).
	 * The level server's requests wait on downloadClock (a test hands in one on
	 * which a silent server's seconds pass at once); it must outlive the host.
	 * Throws whatever a step throws; nothing is left behind.
	 */
	GameLua(framework::App* app, game::Resources* resources, lua::LuaState* lua, gr::Context* context,
		const GameKeys& keys, const KeepAside& keepAside = KeepAside(),
		const OutsideTableText::Limits& levelLimits = OutsideTableText::Limits(),
		const OutsideTableText::Limits& fileLimits = OutsideTableText::Limits::writableBack(),
		net::SocketClock& downloadClock = net::SocketClock::system());

	/** Ends the host as end does, when nobody did, and releases the world; never throws. */
	~GameLua() override;

	/**
	 * The game's end, once: the downloads end, "calculatePlaytime" runs when the game
	 * logic loaded, and "settings.lua" is saved. After a frame that ran out of memory the
	 * world is given back first, and a save that runs out of memory is tried again once
	 * the world has been given back. A save that fails is told on standard error as "The
	 * settings could not be saved: <reason>", and the result is false; so is the result
	 * when "calculatePlaytime" failed (the settings are saved all the same). A later call
	 * returns the first one's result. Never throws.
	 */
	bool end();

	// Video player and news view (the video player and web view call these)

	void videoPlayEnded() override;
	void onUrlLoadCompleted(bool ok, const lang::String& title, pf::WebView* view) override;
	int onLinkClicked(const lang::String& url, pf::WebView* view) override;
	void callLuaFunction(const lang::String& name) override;

	// Contacts (the physics world calls these inside its step)

	void BeginContact(b2Contact* contact) override;
	void EndContact(b2Contact* contact) override;
	void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
	bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
	/** Ray casts never hit anything; the physics library no longer asks, so this is the game's own. */
	virtual bool RayCollide(void* userData, b2Fixture* fixture);

	// Host operations for the application

	/** "gameResumed" or "gamePaused", once the game logic has run. */
	void activate(bool active);
	/** "createStartUpAssets", then the clip limits of the first five audio tracks. */
	void createAssets();
	void prepareAdMob(Admob* admob);
	/**
	 * One frame: touches, physics, object states and the scripts' "update". It ends as
	 * endFailedFrame ends it.
	 */
	void update(float dt);
	/**
	 * Ends a frame from the handler of the failure that ended it (call from a handler
	 * only), for update and for the application's calls around it: the rest of the
	 * frame, and the events between frames that write to the scripts' tables or run them.
	 * Memory that ran out (std::bad_alloc, lang::OutOfMemoryException, the interpreter's
	 * "not enough memory") is the game's own failure, lang::OutOfMemoryException, and is
	 * remembered, so that the shut-down gives the world back before "calculatePlaytime"
	 * and the save. Any other failure passes on as it is.
	 */
	[[noreturn]] void endFailedFrame();
	/** The colour each frame is cleared with. */
	unsigned int getBGColor() const;
	/** The layers of the current theme, as "setTheme" made them. */
	const lang::Array<ThemeLayerData>& getBackgroundLayers() const { return m_bgLayers; }
	const lang::Array<ThemeLayerData>& getForegroundLayers() const { return m_fgLayers; }

	// Encrypted files

	/** A data-folder table file, decrypted, into a new table under tableName (or into the host table). */
	void loadLuaFile(const lang::String& fileName, const lang::String& tableName);
	/** Runs the game logic at the full path path in the host table, then its "updateValues". */
	void compile(const lang::String& path);
	/**
	 * Throws io::DataCorruptedException when the file at the full path path is
	 * there but does not decrypt with the content key, as when the data was
	 * built with another key; a missing file is left for the load to report.
	 */
	void checkContentKey(const lang::String& path) const;
	/** A documents-folder table file, decrypted with the save key; an empty table when there is none. */
	lua::LuaTable loadPersistentFile(const lang::String& fileName);

	// Levels and particle effects

	/**
	 * The body of a level load's thread: the player's saved copy when there is
	 * one, else (or when it fails its check) the level query, then the level
	 * file and its copy in the documents folder.
	 */
	void loadLevelFileOnline(LevelDownload* download);
	/**
	 * Waits until level loads on threads of their own have ended: with replaced,
	 * those that a newer one replaced (each was cancelled as it lost, and its
	 * thread ends soon after), the newest running on; else the newest, so that
	 * the status the scripts read next is its last, the replaced running on.
	 */
	void joinLoads(bool replaced);
	/** The sprite particle effects; owned. */
	Particles* getParticles() const { return m_particles; }
	/** The view's top-left corner (view pixels) and world scale, which place the world's particles. */
	float getTopLeftX() const { return m_topLeftX; }
	float getTopLeftY() const { return m_topLeftY; }
	float getWorldScale() const { return m_worldScale; }

	// Objects

	/** The named object's body, or null. */
	b2Body* getBody(const lang::String& name);
	/**
	 * The three build the body of a new object for the record, after checking what
	 * Box2D cannot take (numbers that are not finite, shapes without area, a polygon
	 * outside 3 to 8 points, a world in its step); a refusal throws lua::LuaException
	 * and makes nothing.
	 */
	b2Body* createBox(RenderObjectData* record, const lang::String& name, float x, float y, float width, float height,
		float density, float friction, float restitution);
	b2Body* createPolygon(RenderObjectData* record, const lang::String& name, float x, float y, float width,
		float height, float density, float friction, float restitution);
	b2Body* createCircle(RenderObjectData* record, const lang::String& name, float x, float y, float radius,
		float density, float friction, float restitution);

	// Game service (the service wrapper calls these)

	void prepareGameCenter(GameCenter* gameCenter, lang::String playerID, lang::String alias);
	void hideLoadingInitGameCenter();
	void removeSupport();
	void removeGameCenter();
	void getAchievements();
	void getLeaderboardCategories();
	void setAchievementMetaData(lang::Array<AchievementData> achievements);
	void setAchievements(lang::Array<AchievementData> achievements);
	void showAchievementPopUp(lang::String identifier);
	void setLeaderboardCategories(lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String> >& categories);
	void setLeaderboardScores(lang::Array<ScoreData> scores, lang::String category, int range, int localRank,
		int localScore);
	void highScoresPosted(lang::String category);
	void stopMainMenuAnimation(lang::String screen);

	// Advertising (the ad wrapper calls these)

	void requestAdCallback(bool received);
	void fullScreenAdDisappeared(bool ad);
	void hidingFinished();
	void setVideoReady(bool ready);

	// Script functions, in registration order. Typed ones are called from the
	// scripts with a dot; the ones taking the LuaState read their own arguments.

	void requestExit();                                                              // 1
	void print(lang::String text);                                                   // 2
	void setBGColor(float r, float g, float b);                                      // 3
	/**
	 * A static object (density 0) that StaticDepth does not let stand where it is made is
	 * left out: the call returns false and the reason. These, and setPosition,
	 * setRotation and setObjectParameter, return true otherwise.
	 */
	lua::LuaOutcome createBoxLua(lang::String name, lang::String sprite, float x, float y, float width, float height,
		float density, float friction, float restitution, bool collisionFlag, bool isBird, float zOrder); // 4
	lua::LuaOutcome createCircleLua(lang::String name, lang::String sprite, float x, float y, float radius,
		float density, float friction, float restitution, bool isBird, float zOrder); // 5
	lua::LuaOutcome createPolygonLua(lang::String name, lang::String sprite, float x, float y, float width,
		float height, float density, float friction, float restitution, bool collisionFlag, bool isBird,
		float zOrder);                                                               // 6
	int createJointLua(lua::LuaState* state);                                        // 7
	int setJointParameters(lua::LuaState* state);                                    // 8
	void checkJointLimits(lang::String name);                                        // 9
	void destroyJointLua(lang::String name);                                         // 10
	void createThemeSprite(lang::String id, lang::String sprite, float x, float y, float scaleX, float scaleY,
		float angle, float layer);                                                   // 11
	void removeThemeSprite(lang::String id, float layer);                           // 12
	void modifyThemeSprite(lang::String id, float x, float y, float scaleX, float scaleY, float angle,
		float layer);                                                                // 13
	void clearVertices();                                                            // 14
	void addVertex(float x, float y);                                                // 15
	void applyImpulse(lang::String name, float ix, float iy, float px, float py);    // 16
	void applyForce(lang::String name, float fx, float fy, float px, float py);      // 17
	/** A static object is not moved, nor turned, where StaticDepth refuses it: false and the reason. */
	lua::LuaOutcome setPosition(lang::String name, float x, float y);                // 18
	lua::LuaOutcome setRotation(lang::String name, float angle);                     // 19
	void setVelocity(lang::String name, float vx, float vy);                         // 20
	void setAngularVelocity(lang::String name, float w);                             // 21
	void setPhysicsSimulationScale(float scale);                                     // 22
	void setPhysicsEnabled(bool enabled);                                            // 23
	bool isPhysicsEnabled();                                                         // 24
	void setTopLeft(float x, float y);                                               // 25
	void removeObject(lang::String name);                                            // 26
	void setEditing(bool editing);                                                   // 27
	void setWorldScale(float scale);                                                 // 28
	void drawRect(float r, float g, float b, float a, float x1, float y1, float x2, float y2, bool keepState); // 29
	void drawTexturedRect(lang::String sprite, float x1, float y1, float x2, float y2, bool flag); // 30
	int setRenderState(lua::LuaState* state);                                        // 31
	/** Level text from the documents folder or the level server does not run again: the scripts get a copy of what its check made. */
	void loadLevel(lang::String name);                                               // 32
	void loadLevelFile(lang::String levelPath, lang::String date);                   // 33
	int getLoadStatus(lua::LuaState* state);                                         // 34
	void saveLevel(lang::String name);                                               // 35
	void saveLuaFile(lang::String fileName, lang::String tableName, bool toUserFolder); // 36
	void createDirectory(lang::String path);                                         // 37
	bool checkDirectory(lang::String path);                                          // 38
	void drawGame();                                                                 // 39 "drawGameNative"
	void drawBackground();                                                           // 40 "drawBackgroundNative"
	void drawLayer(float index);                                                     // 41
	void drawParticles();                                                            // 42 "drawParticlesNative"
	void clearParticles();                                                           // 43 "clearParticlesNative"
	void setSprite(lang::String name, lang::String sprite);                          // 44
	void setMaterial(lang::String name, lang::String material);                      // 45
	void setTexture(lang::String name, lang::String sheet);                          // 46
	void setTheme(lang::String name);                                                // 47
	void setSleeping(lang::String name, bool sleeping);                              // 48
	void drawLine2D(float x1, float y1, float x2, float y2, float width, float r, float g, float b, float a); // 49
	void drawForegroundNative();                                                     // 50
	/** An object is not made static where StaticDepth refuses it: false and the reason. */
	lua::LuaOutcome setObjectParameter(lang::String name, float parameter, float value); // 51
	void clipText(lang::String set, lang::String id, float width);                   // 52
	void startNewTrajectory();                                                       // 53
	void addToTrajectory(float trail, float x, float y);                             // 54
	void addPuffToTrajectory(float trail, float x, float y);                         // 55
	void setLevelLimits(float a, float b, float c, float d);                         // 56
	void goToTaskSwitcherLua();                                                      // 57
	void setGameOn(bool on);                                                         // 58
	bool checkForLuaFile(lang::String fileName);                                     // 59
	void postHighscore(lang::String category, float value, bool flag);               // 60
	void unlockAchievement(lang::String identifier, lang::String unused);            // 61
	void showAlertBox(lang::String title, lang::String message);                     // 62
	void initGameCenter();                                                           // 63
	void getLeaderboardScoresForPlayers();                                           // 64
	void getLeaderboardScoresForRange(lang::String category, float first, float count); // 65
	void showLeaderboards();                                                         // 66
	void showAchievements();                                                         // 67
	void showAdvertisement();                                                        // 68
	void hideAdvertisement();                                                        // 69
	void showVideoAdvertisement();                                                   // 70
	void requestVideoAd();                                                           // 71
	void requestAndShowVideo();                                                      // 72
	void requestAd();                                                                // 73
	void enableiAds();                                                               // 74
	void disableiAds();                                                              // 75
	void logFlurryEvent(lang::String name);                                          // 76
	void logFlurryEventWithParam(lang::String name, lang::String key, lang::String value); // 77
	void logFlurryEventWithParams(lang::String name, lang::String tableName);        // 78
	float getAngle(lang::String name);                                               // 79
	int getWorldPoint(lua::LuaState* state);                                         // 80
	int getLocalPoint(lua::LuaState* state);                                         // 81
	void printGlobals();                                                             // 82
	void playVideo(lang::String file);                                               // 83
	void createVantorNews(float x, float y, float width, float height);              // 84
	void destroyVantorNews();                                                        // 85
	void loadVantorNewsContent(lang::String url);                                    // 86
	void reloadVantorNewsContent();                                                  // 87
	void showVantorNews();                                                           // 88
	void hideVantorNews();                                                           // 89
	void setMaxTranslation(float value);                                             // 90
	/**
	 * The level as saveLevel would write it now, read back from that text as the next
	 * start reads the player's files: a table of its own, sharing nothing with
	 * "objects". What saveLevel or that reading would refuse (a world key that is no
	 * text, a table that holds itself, one nested too deep, text past its bound) is
	 * an error, and nothing is made.
	 */
	int describeLevel(lua::LuaState* state);                                         // 91
	/**
	 * The angle of the revolute joint that objects.joints[name] mirrors (the newest
	 * joint of the name), as the world counts it: from the angle between its bodies
	 * when it was made, whole turns included, which no angle the scripts see keeps.
	 * Nothing (nil) when the newest joint of the name is no revolute joint.
	 */
	int getJointAngle(lua::LuaState* state);                                         // 92

private:
	io::ByteArrayInputStream m_levelStream;
	lang::String m_levelUrl;
	lang::String m_levelToday;
	lang::String m_levelErrorMsg;
	lang::String m_levelUid;
	/**
	 * Why the last load failed (status -1), for its author: a short line for the
	 * screen and the whole reason. Empty while it has not failed.
	 */
	lang::String m_loadReason;
	lang::String m_loadDetail;
	int m_loadStatus;
	int m_loadError;
	int m_timeToNext;
	lang::Mutex m_levelMutex;
	gr::Context* m_context;
	framework::App* m_app;
	game::Resources* m_resources;
	/** Owned. */
	Particles* m_particles;
	lua::LuaTable m_keyPressedTable;
	lua::LuaTable m_keyReleasedTable;
	lua::LuaTable m_keyHoldTable;
	lua::LuaTable m_cursorTable;
	uint32_t m_bgColor;
	int m_historySlot;
	float m_themeColor[3];
	float m_groundColor[3];
	lang::Array<ThemeLayerData> m_bgLayers;
	lang::Array<ThemeLayerData> m_fgLayers;
	lang::Array<math::float2> m_polygonVertices;
	int m_rockRollingClip;
	int m_woodRollingClip;
	int m_lightRollingClip;
	int m_snowRollingClip;
	/** Owned. */
	b2World* m_world;
	/** The records are owned by the host, not by the table. */
	typedef lang::Hashtable<lang::String, RenderObjectData*, lang::Hash<lang::String> > ObjectMap;
	ObjectMap m_objectMap;
	JointList m_joints;
	lua::LuaTable m_objectsTable;
	lua::LuaTable m_clippedTextTable;
	float m_physicsSimulationScale;
	bool m_physicsEnabled;
	bool m_levelLoading;
	bool m_editing;
	bool m_gameLogicLoaded;
	float m_topLeftX;
	float m_topLeftY;
	float m_physicsAccumulator;
	float m_worldScale;
	lang::Array<math::float2> m_trailPoints[6];
	lang::Array<math::float2> m_trailPuffs[6];
	int m_trailGroup;
	lang::Ptr<MaskedImage> m_maskedImage;
	int m_levelMinX;
	int m_levelMaxX;
	/** The key of the player's files in the documents folder. Never printed. */
	lang::Array<unsigned char> saveKey;
	/** The key of the shipped scripts and levels and of downloaded levels. Never printed. */
	lang::Array<unsigned char> contentKey;
	/** Not owned. */
	GameCenter* m_gameCenter;
	/** Not owned. */
	Admob* m_admob;
	lang::Ptr<pf::VideoPlayer> m_videoPlayer;
	lang::Ptr<pf::WebView> m_newsView;
	/** Why the game logic did not load; start-up fails with it. */
	lang::String m_gameLogicError;
	// Level loading: every download not yet joined (all are joined before the host
	// goes), and the number of the newest load, which alone may publish its result.
	lang::Array<lang::Ptr<LevelDownload> > m_downloads;
	/** Guarded by m_levelMutex, as is the next. */
	int m_levelGeneration;
	/** m_levelStream came from the read-only data folder and may be precompiled. */
	bool m_levelStreamShipped;
	/** What a level from outside made when it was checked (its text is not kept); loadLevel copies it. */
	lang::Ptr<OutsideTableText> m_levelData;
	/** The name of m_levelData's saved copy in the documents folder. */
	lang::String m_levelCopyName;
	/** Marks a level from outside from the moment loadLevel takes it to its first steps. */
	LevelBuildMark m_buildMark;
	/**
	 * The saved copy of the level from outside that loadLevel handed to the scripts,
	 * until the world's first step with it; empty when there is none. Main thread only.
	 */
	lang::String m_unsteppedCopy;

	/** Read by the loads' threads; never changes. */
	const OutsideTableText::Limits m_levelLimits;
	/** The player's files are read and saved under these; never changes. */
	const OutsideTableText::Limits m_fileLimits;
	/** The clock the level server's requests wait on; the loads' threads share it. */
	net::SocketClock& m_downloadClock;
	/**
	 * The player's files of the documents folder: a damaged one is kept aside,
	 * and one that could not be is never saved over in this run. A level load's
	 * thread keeps files aside too.
	 */
	PlayerFiles m_playerFiles;

	/** Cancels and joins every download, or (all false) joins only those already done. */
	void endDownloads(bool all);

	// The steps of a level load (GameLuaLevels.cpp). Those named by generation
	// publish only while theirs is the newest load.
	/** Starts a new load, which every load still running loses to; returns its generation. */
	int beginLevelLoad();
	/** The level from the data folder, checked and published; false when it is missing or fails. */
	bool loadShippedLevel(const lang::String& levelPath);
	/** Hands the saved copy's check and the download to a thread of their own. */
	void startLevelThread(const lang::String& date, int generation);
	/** On the load's thread. True when the load ends here: the copy served, or the load was cancelled. */
	bool loadSavedCopy(const LevelDownload& load);
	/** On the load's thread: the level query, the level file and its saved copy. */
	void downloadLevel(const LevelDownload& load);
	/**
	 * Publishes the server's answer: each key it holds replaces the last answer's value.
	 * False once the load lost.
	 */
	bool publishServerAnswer(int generation, const LevelServerAnswer& answer);
	/** Hands a checked level and the name of its saved copy to loadLevel with the status; false once the load lost. */
	bool publishLevel(int generation, OutsideTableText* data, const lang::String& copyName, int status);
	void setLoadStatus(int generation, int status);
	/** Ends the load as failed (status -1) and says why; the debug output gets the whole reason. */
	void setLoadFailure(int generation, const LevelLoadFailure& failure);
	/**
	 * A level from outside that is replaced before the world stepped with it did
	 * not build (the scripts stopped building it): its saved copy goes, so that
	 * the next load of its day asks the server again.
	 */
	void dropUnsteppedCopy();
	/**
	 * Drops a joint record (its physics joint is the caller's). When it was the
	 * newest of its name, its name goes from joints too, unless a namesake lives on:
	 * objects.joints[name] is then the table of the one made last.
	 */
	void removeJointRecord(jointData* record, lua::LuaTable& joints);
	/** Remakes the springs of the body's distance joints for the masses it has now. */
	void refreshSprings(const b2Body* body);

	void registerFunctions();

	// Objects and the fixed steps. The physics world is locked while it steps: its
	// callbacks keep their first exception for after the step, and objects the
	// scripts remove meanwhile wait in a queue until the step has returned.

	/** The first exception of a contact callback during the running step. */
	std::exception_ptr m_contactError;
	/** Objects removed while the world was locked, in the order the scripts asked. */
	lang::Array<lang::String> m_queuedRemovals;
	/** A step reached the world's pair budget since the world was last empty: it is said once. */
	bool m_worldCrowded = false;
	/** A frame ended in lang::OutOfMemoryException. */
	bool m_memoryRanOut = false;
	/** end ran, and whether the play time and the settings were kept then. */
	bool m_ended = false;
	bool m_keptAtEnd = false;
	/**
	 * Memory kept for the shut-down after memory ran out: "calculatePlaytime" and the save
	 * of the settings get it when emptyWorld gives back the world, which a level just
	 * started holds little of (each level starts in a new world).
	 */
	std::vector<unsigned char> m_shutDownReserve;

	/** The frame update runs. */
	void updateFrame(float dt);
	/** A new world with this host as its contact listener and filter. */
	b2World* newWorld(const b2Vec2& gravity);
	/** Deletes every object record and the world with its bodies and joints. */
	void releaseWorld();
	/**
	 * Puts a new, empty world with the same gravity in place of the world and every
	 * object in it, for the next level; memory that runs out leaves the old in place.
	 */
	void renewWorld();
	/**
	 * The level description saveLevel writes, gathered from "objects": its tables are
	 * those of "objects", not copies.
	 */
	lua::LuaTable levelDescription();
	/**
	 * Gives back the world and every object in it, and the shut-down's reserve, and puts an
	 * empty world in its place for the scripts that still run; m_world is null when not
	 * even that could be had.
	 */
	void emptyWorld();
	/** Saves "settings.lua" at the shut-down, telling the player of a failure; false then. */
	bool saveSettingsAtEnd();

	/** The named object's record, or null; never adds an entry. */
	RenderObjectData* findObject(const lang::String& name) const;
	/** Stores a complete new object under its name, replacing an older one of that name. */
	void storeObject(RenderObjectData* record, lua::LuaTable& world, const lua::LuaTable& table);
	void removeObjectNow(const lang::String& name);
	/**
	 * One fixed step, then the removals it queued; a kept callback exception is raised here,
	 * and memory that ran out (in Box2D or a callback) as lang::OutOfMemoryException.
	 */
	void stepWorld(float step);
	/** Removes, before a step, every object whose body has left the range the solver can hold. */
	void removeStrayObjects();
	/** The damage model of one contact that begins; may throw. */
	void judgeContact(b2Contact* contact, RenderObjectData* a, RenderObjectData* b);
	/** Publishes what the scripts read of each object and returns the rolling volume of each material. */
	void publishObjectStates(float* volumes);
	void publishJointAnchors();
	void playRollingSounds(const float* volumes);
	void stopRollingSounds();

	/** The named object's body, or null; never enters the name in the object table. */
	b2Body* findBody(const lang::String& name) const;

	/** "getWorldPoint" and "getLocalPoint": name, x and y from the stack, the other point's x and y pushed. */
	int convertPoint(lua::LuaState* state, bool toWorld);

	// Drawing of the world's parts (GameLuaDrawing.cpp, GameLuaThemes.cpp, GameLuaTrajectories.cpp)

	/** How a layer's row of tiles is placed: see drawLayerTiles. */
	enum TileStyle
	{
		TILES_BACKGROUND,
		TILES_BACKGROUND_LAYER,
		TILES_FOREGROUND
	};
	/** The layer that a script's layer number selects, background layers first; null for none. */
	ThemeLayerData* themeLayer(float layer);
	void drawLayerTiles(const ThemeLayerData& layer, TileStyle style);
	void drawThemeSprites(const ThemeLayerData& layer, float parallax);
	void drawGroundBand();
	void drawTrajectories();
	/** The objects of each pass of drawGame, gathered anew every frame (the lists keep their storage). */
	lang::Array<const RenderObjectData*> m_passObjects[4];

	GameLua(const GameLua&) = delete;
	GameLua& operator=(const GameLua&) = delete;
};

#endif
