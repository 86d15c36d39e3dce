-- The demo game's logic. It runs with the game's own table as its globals: the game's
-- functions, the values the game publishes (screenWidth, keyPressed, settings, ...) and
-- the data tables read at start-up (loadList, starTable, particleTable, leaderboards,
-- achievements) are plain globals here; the standard library and "res" are reached
-- through _G.
--
-- The demo shows its title screen, drawn with "res" alone. A tap starts the level, which
-- waits for the player (a player's first tap plays the intro movie too, once); a second
-- with no press of a key the game publishes and no move of the mouse starts it with the
-- game playing by itself, until a press gives the player the level afresh (and the intro
-- to a new player), as a tap on the title does. The player drags the ball back from
-- the launcher with the mouse and lets go to throw it at a structure of wooden, stone and
-- light blocks, which take damage and break; broken blocks score. A level ends when no
-- block is left; its score is posted and kept, and the next level starts. A level that
-- counts its balls ends as failed when they are spent and blocks remain, and a tap plays
-- it again. What the game does by itself is no player's: a level it threw in keeps no
-- score and posts none, and what breaks counts and earns nothing.

local _G = _G
local res = _G.res
local math = _G.math
local table = _G.table
local pairs = _G.pairs
local ipairs = _G.ipairs
local pcall = _G.pcall
local type = _G.type
local tostring = _G.tostring

local select = _G.select

local TEXTS = "TEXTS_BASIC"
-- The game service's name of the demo's achievement.
local FIRST_BLOCK = "demo.lite.achievement.firstblock"
-- The short movie made from frames of our own when the data is built.
local INTRO_VIDEO = "video/intro.avi"
local PIXELS_PER_UNIT = 20

-- Screen layout, set by updateValues from the published screen size.
local layout = {}

-- What the demo is doing: "title" until a level is running.
local state = {
	mode = "title",
	time = 0,
	sessionTime = 0,
	paused = false,
	message = nil,
	messageTime = 0,
	audio = false,
	-- Seconds on the title screen without a press of a key or a move of the mouse or its
	-- wheel; past IDLE_SECONDS the game plays itself.
	idleTime = 0,
}

-- Calls one of the game's functions whose failure the game plays on without (the intro
-- movie, the save of the player's best), saying what failed; true when it ran.
local function try(what, fn, ...)
	if type(fn) ~= "function" then
		return false
	end
	local ok, err = pcall(fn, ...)
	if not ok then
		print("Could not " .. what .. ": " .. tostring(err) .. "\n")
	end
	return ok
end

local function playSound(name)
	if state.audio and type(settings) == "table" and settings.audioEnabled ~= false then
		pcall(res.playAudio, name, 1.0, false, 0)
	end
end

local function showMessage(text)
	state.message = text
	state.messageTime = 2.5
end

-- A tap: the mouse's left button, or Space or Enter, which the game hands on as it.
local function pressed()
	local keys = keyPressed
	return type(keys) == "table" and keys.LBUTTON == true
end

-- Where the mouse points, or nil before it has moved over the window: Space and Enter
-- may press before it ever has.
local function pointed()
	if type(cursor) == "table" and type(cursor.x) == "number" and type(cursor.y) == "number" then
		return cursor.x, cursor.y
	end
	return nil
end

-- Where the cursor was at the last look: a move of the mouse is the player's doing too.
local lastCursor = {}

-- True when a table of keys holds one that is down.
local function anyDown(keys)
	if type(keys) ~= "table" then
		return false
	end
	for _, down in pairs(keys) do
		if down == true then
			return true
		end
	end
	return false
end

-- True when the player did anything since the last frame: a key the game publishes (the
-- mouse button among them) pressed or held, the mouse moved or its wheel turned.
local function touched()
	local moved = false
	if type(cursor) == "table" then
		moved = cursor.x ~= lastCursor.x or cursor.y ~= lastCursor.y or cursor.wheelTriggered == true
		lastCursor.x, lastCursor.y = cursor.x, cursor.y
		-- The game raises the wheel's flag at a turn and leaves it raised: it is taken here.
		if cursor.wheelTriggered == true then
			cursor.wheelTriggered = false
		end
	end
	return moved or anyDown(keyPressed) or anyDown(keyHold)
end

-- Start-up ---------------------------------------------------------------------------

function createStartUpAssets()
	local list = loadList or {}
	for _, file in ipairs(list.spriteSheets or {}) do
		res.createSpriteSheet(file)
	end
	for _, file in ipairs(list.fonts or {}) do
		res.createBitmapFont(file)
	end
	for _, file in ipairs(list.textGroupSets or {}) do
		res.createTextGroupSet(file)
	end
	if list.defaultFont then
		res.useFont(list.defaultFont)
	end
	-- Sound is welcome but not needed: without an output device the demo runs silent.
	state.audio = pcall(res.createAudioOutput, 2, 16, 44100)
	if state.audio then
		for _, sound in ipairs(list.sounds or {}) do
			res.createAudio(sound[1], sound[2], false)
		end
	end
end

function updateValues()
	local width = screenWidth or 480
	local height = screenHeight or 320
	layout.width = width
	layout.height = height
	layout.groundTop = height - 48
	layout.launcherX = 80
	layout.titleY = math.floor(height * 0.12)
	layout.hintY = math.floor(height * 0.12) + 34
end

-- One frame ----------------------------------------------------------------------------

local function tile(sprite, y, offset)
	local w = res.getSpriteBounds(sprite)
	if w <= 0 then
		return
	end
	local x = -(offset % w)
	while x < layout.width do
		res.drawSprite(sprite, x, y)
		x = x + w
	end
end

local function drawScenery()
	res.drawSprite("sky", 0, 0, "TOP", "LEFT", layout.width, layout.groundTop + 8)
	-- Two clouds drift across at their own speeds.
	local span = layout.width + 120
	res.drawSprite("cloud", (state.time * 14) % span - 60, layout.height * 0.25)
	res.drawSprite("cloud", (state.time * 8 + span * 0.6) % span - 60, layout.height * 0.4)
	tile("hills", layout.groundTop + 6, state.time * 4)
	tile("ground", layout.groundTop, 0)
end

-- A small structure beside the title; the level has the real one.
local titleBlocks = {
	{ "stone_box", 15, 13 }, { "wood_pillar", 17.25, 12.5 }, { "wood_pillar", 20.75, 12.5 },
	{ "wood_box", 19, 13 }, { "wood_plank", 19, 10.75 }, { "stone_box", 19, 9.5 },
	{ "light_box", 23.5, 13 }, { "light_plank", 23.5, 11.75 },
}

local function drawTitleBlocks()
	-- World y 14 (the level's ground) lies on the ground's top; the structure's right
	-- edge (x 25.5) keeps 10 pixels from the screen's.
	local left = 25.5 * PIXELS_PER_UNIT - layout.width + 10
	local top = 14 * PIXELS_PER_UNIT - layout.groundTop
	for _, block in ipairs(titleBlocks) do
		res.drawSprite(block[1], block[2] * PIXELS_PER_UNIT - left, block[3] * PIXELS_PER_UNIT - top)
	end
end

local function drawLauncher()
	res.drawSprite("launcher", layout.launcherX, layout.groundTop + 4)
	-- The ball rests in the fork and bobs a little while it waits.
	local bob = math.sin(state.time * 3) * 2
	res.drawSprite("ball", layout.launcherX, layout.groundTop - 66 + bob)
end

-- The error's lines on a translucent panel that keeps them readable over the world,
-- the first at top.
local function drawError(top)
	local lineHeight = res.getFontHeight()
	local left = (layout.width - state.error.width) / 2 - 8
	drawRect(0, 0, 0, 0.35, left, top - 2, left + state.error.width + 16, top + 2 + lineHeight * #state.error.lines,
		false)
	for i, line in ipairs(state.error.lines) do
		-- The line is the text itself: a set that does not hold it draws it as it is.
		res.drawString("", line, layout.width / 2, top + (i - 1) * lineHeight, "TOP", "HCENTER")
	end
end

local function drawTexts()
	res.drawString(TEXTS, "TITLE", layout.width / 2, layout.titleY, "TOP", "HCENTER")
	if state.error then
		drawError(layout.hintY)
	elseif state.message then
		res.drawString(TEXTS, state.message, layout.width / 2, layout.hintY, "TOP", "HCENTER")
	elseif state.mode == "loading" then
		res.drawString(TEXTS, "LOADING", layout.width / 2, layout.hintY, "TOP", "HCENTER")
	elseif state.time % 1.2 < 0.8 then
		res.drawString(TEXTS, "TAP_TO_PLAY", layout.width / 2, layout.hintY, "TOP", "HCENTER")
	end
end

-- Level play ------------------------------------------------------------------------

-- World units are 20 view pixels. The level's ground has its top on the horizon, world
-- y 0, where the theme's layers stand; the view puts the horizon on the ground drawn on
-- the title screen. The mouse wheel zooms between the two scale limits.
local WORLD_SCALE = 0.8
local MIN_SCALE = 0.5
local MAX_SCALE = 1.6
local GROUND_Y = 0
local THEME = "meadow"
local IDLE_SECONDS = 1
-- The launcher's fork in world units, the farthest pull in pixels and the speed a
-- pixel of pull gives.
local FORK = { x = 5, y = -4.1 }
local MAX_PULL = 60
local SPEED_PER_PIXEL = 0.45
-- The world's gravity, world units a second squared downwards.
local GRAVITY = 20
-- The world steps this many times a second, whatever the frame rate. The play's waits
-- are counted in its steps, and what the game decides by itself is decided at a step,
-- on the world as it stands there: so the game playing by itself plays a level the same
-- at every start, however the frames fall.
local STEPS_PER_SECOND = 30
-- A thrown ball's flight lasts this long after its throw: the next ball is ready then, and
-- the ball thrown before it leaves the world, so at most two thrown balls stay.
local FLIGHT_SECONDS = 2.5
local FLIGHT_STEPS = FLIGHT_SECONDS * STEPS_PER_SECOND
-- Playing by itself, the game throws at this step of the ball's wait in the launcher, the
-- step it is ready at counted as the first: half a second into a level.
local AUTO_THROW_STEPS = 0.5 * STEPS_PER_SECOND
-- The game playing by itself pulls as at the view's first scale, whatever the wheel has
-- made of it since: a pixel of its pull is this many world units.
local AUTO_PULL_UNIT = 1 / (PIXELS_PER_UNIT * WORLD_SCALE)
local BALL = { sprite = "ball", radius = 0.75, density = 3, friction = 0.5, restitution = 0.3 }
-- A flying ball leaves a dot of its trail every this many view pixels.
local TRAIL_SPACING = 14
-- The hint is wrapped to this width in pixels.
local HINT_WIDTH = 240

-- Clouds placed on the hills' layer: { id, x, y, scale } in view pixels.
local CLOUDS = { { "cloud_1", 60, -230, 1.0 }, { "cloud_2", 420, -190, 0.7 } }

local play = {
	auto = false,     -- the game plays itself until the player presses
	byDemo = false,   -- the game threw in this level by itself: its end is no player's
	balls = 0,        -- balls thrown, which names them
	throws = 0,       -- balls thrown in this level
	settling = false, -- the level waits for its first throw: what breaks meanwhile scores nothing
	ready = true,     -- a ball waits in the launcher
	aiming = false,
	pullX = 0, pullY = 0,
	flightSteps = 0,  -- steps since the last throw
	autoSteps = 0,    -- steps the ready ball has waited for the game's throw
	poses = {},       -- where the bodies stood at the last step, when the balls are spent
	thrown = {},      -- names of balls in the world, oldest first
	flying = nil,     -- the ball whose trail is being drawn
	lastDot = nil,    -- where its trail's last dot lies, view pixels
	hit = false,      -- it has hit something: a puff marks the place
}

-- The view: its scale and its top-left corner in view pixels.
local view = { scale = WORLD_SCALE, x = 0, y = 0 }

-- A view pixel p shows on the screen at (p - top-left corner) x scale.
local function toScreen(x, y)
	return (x * PIXELS_PER_UNIT - view.x) * view.scale, (y * PIXELS_PER_UNIT - view.y) * view.scale
end

local function toWorld(x, y)
	return (x / view.scale + view.x) / PIXELS_PER_UNIT, (y / view.scale + view.y) / PIXELS_PER_UNIT
end

-- Puts the horizon on the ground drawn on the screen, at the view's scale.
local function placeView()
	view.y = GROUND_Y * PIXELS_PER_UNIT - layout.groundTop / view.scale
	setWorldScale(view.scale)
	setTopLeft(view.x, view.y)
end

-- The scenery of the level: the theme's layers and the clouds placed on the hills.
local function setScenery()
	-- The theme comes from "blocks.lua"; the demo's own block table has none.
	if type(blockTable) ~= "table" or type(blockTable.themes) ~= "table" then
		blockTable = nil
	end
	setTheme(THEME)
	for _, cloud in ipairs(CLOUDS) do
		createThemeSprite(cloud[1], "cloud", cloud[2], cloud[3], cloud[4], cloud[4], 0, 1)
	end
end

-- The hint wrapped to its width in the current language, as lines.
local hint = { lines = {}, width = 0 }

local function wrapHint()
	clipText(TEXTS, "HINT", HINT_WIDTH)
	hint.lines = clippedText.lines
	hint.width = clippedText.widestLine
end

-- Levels ------------------------------------------------------------------------------

-- The demo's levels, in the menu's order. The first two come from the data folder: a
-- structure of blocks, and things on joints (a plank hung on rods, a wheel on a
-- motor, a lift, a welded column). The third is the level the player saved with Escape
-- (the back key, the editing key). The fourth is the level of the day from the level
-- server that ZO_LEVEL_SERVER names; without one the menu does not offer it. F10 (the
-- menu key) opens the menu. A cleared level goes on to the next of the first two.
local LEVELS = {
	{ name = "level1", board = "demo.lite.leaderboard.level1" },
	{ name = "level2", board = "demo.lite.leaderboard.level2" },
	{ name = "edited_level", saved = true },
	{ name = "daily", server = true },
}
local SHIPPED_LEVELS = 2
local SAVED_LEVEL = 3
local DAILY_LEVEL = 4
-- A broken block bursts into particles of its material.
local BREAK_PARTICLES = { wood = "woodChips", stone = "stoneChips", light = "dust" }
local BREAK_PARTICLE_COUNT = 12
-- The level menu: a panel in the middle of the screen, a row a level.
local MENU = { width = 380, top = 96, rowHeight = 28 }
-- A block that falls off the ground's edge is lost, as if broken: it would fall for a
-- minute and a half before the world lets it go.
local FALLEN_Y = 20
-- Seconds the end of a level shows its score before the next level starts.
local CLEARED_SECONDS = 3
local CLEARED_STEPS = CLEARED_SECONDS * STEPS_PER_SECOND
-- Once the last ball's flight is over, blocks still falling may yet clear the level: it
-- fails when the world is still, or after this many seconds at most.
local SETTLE_SECONDS = 4
local SETTLE_STEPS = SETTLE_SECONDS * STEPS_PER_SECOND
-- The world is still when nothing of it moves faster than this, in units a second, nor
-- turns faster than this, in radians a second: the game's own "hasMovingObjects".
local MOVING_SPEED = 3
local MOVING_TURN = 0.1
-- Seconds an error stays on the screen.
local ERROR_SECONDS = 6

-- The level server's address up to "date=": ZO_LEVEL_SERVER as given, with the
-- query's separator added when it has none.
local function levelServerBase()
	local os = _G.os
	local base = type(os) == "table" and os.getenv("ZO_LEVEL_SERVER") or nil
	if type(base) ~= "string" or base == "" then
		return nil
	end
	if not base:find("?", 1, true) then
		return base .. "?"
	end
	local last = base:sub(-1)
	if last ~= "?" and last ~= "&" then
		return base .. "&"
	end
	return base
end

local server = levelServerBase()
if server then
	levelURLbase = server
end

local levels = { current = 1, menuOpen = false }
-- The player goes on with the level played last.
if type(settings) == "table" and LEVELS[settings.level] then
	levels.current = settings.level
end
if type(settings) == "table" then
	settings.savedLevelRoom = nil
end

local function isOffered(index)
	return LEVELS[index] ~= nil and (not LEVELS[index].server or server ~= nil)
end

local function menuRows()
	return server and #LEVELS or #LEVELS - 1
end

-- The keys of a level description that "objects" keeps for saveLevel.
local DESCRIPTION_KEYS = { "theme", "birdCameraData", "castleCameraData", "physicsToWorld", "counts",
	"doNotWaitForMovingObjects", "themeSprites" }

-- The keys of a level that the demo reads, each by its path, and the kind it must be when
-- the level gives it, in the order they are told: a value of another kind would stop
-- these scripts with an error of their own (joints = 5), or change the play without a
-- word (counts = 3, or balls = "3", would give balls without end). A key left out takes
-- its default. The keys the demo only keeps take any value: the save writes those of
-- the kind it takes.
local LEVEL_KINDS = {
	{ path = { "world" }, kind = "table" },
	{ path = { "joints" }, kind = "table" },
	{ path = { "counts" }, kind = "table" },
	{ path = { "counts", "balls" }, kind = "number" },
	{ path = { "doNotWaitForMovingObjects" }, kind = "boolean" },
}

-- Why a key the demo reads is not of its kind in level, in the level's words; nil when
-- every one is. A path is walked only through tables its rows before have checked.
local function wrongKindIn(level)
	for _, row in ipairs(LEVEL_KINDS) do
		local value = level
		for _, key in ipairs(row.path) do
			if value == nil then
				break
			end
			value = value[key]
		end
		if value ~= nil and type(value) ~= row.kind then
			return "Its " .. table.concat(row.path, ".") .. " is a " .. type(value) .. ", not a " .. row.kind
		end
	end
	return nil
end

-- The order in which the physics world is given bodies, joints and removals steers
-- how it plays: the pairs it finds, the order it solves them in, where the bodies made
-- later go. So whatever the demo makes or removes goes in an order of the level alone,
-- never in that of `pairs`, whose hash key changes from start to start.

-- Names of a level's entries: numbers before strings, each in their own order, then
-- false and true; names of other kinds (no block is made under them) come last, as equals.
local NAME_RANKS = { number = 1, string = 2 }
local function nameRank(name)
	local rank = NAME_RANKS[type(name)]
	if rank then
		return rank
	end
	if name == false then
		return 3
	end
	return name == true and 4 or 5
end

local function nameBefore(a, b)
	local rankA, rankB = nameRank(a), nameRank(b)
	if rankA ~= rankB then
		return rankA < rankB
	end
	return rankA <= 2 and a < b
end

-- Sorts list by before (a strict weak order), keeping equals as they came, in at most
-- n log n comparisons whatever the data: table.sort's quicksort can be led to n squared
-- by numbers a level chooses.
local function sortStably(list, before)
	local count = #list
	local from, to = list, {}
	local width = 1
	while width < count do
		local first = 1
		while first <= count do
			local middle = math.min(first + width, count + 1)
			local last = math.min(first + 2 * width, count + 1)
			local a, b = first, middle
			for k = first, last - 1 do
				if b < last and (a >= middle or before(from[b], from[a])) then
					to[k], b = from[b], b + 1
				else
					to[k], a = from[a], a + 1
				end
			end
			first = last
		end
		from, to = to, from
		width = width * 2
	end
	if from ~= list then
		for i = 1, count do
			list[i] = from[i]
		end
	end
	return list
end

-- The entries of a level table (its world, its joints) as { name, entry, x, y } in the
-- order they are made: by place (x, then y), then by name, so that objects made near
-- each other also lie near each other in memory. Entries without a place (their x or y
-- missing, not a number or NaN) come last, by name: the first of them the game refuses
-- ends the build, with its reason.
local function inMakingOrder(entries)
	local list = {}
	for name, entry in pairs(entries) do
		local x = type(entry) == "table" and entry.x
		local y = type(entry) == "table" and entry.y
		local placed = type(x) == "number" and type(y) == "number" and x == x and y == y
		list[#list + 1] = { name = name, entry = entry, placed = placed, x = placed and x or 0, y = placed and y or 0 }
	end
	return sortStably(list, function(a, b)
		if a.placed ~= b.placed then
			return a.placed
		end
		if a.x ~= b.x then
			return a.x < b.x
		end
		if a.y ~= b.y then
			return a.y < b.y
		end
		return nameBefore(a.name, b.name)
	end)
end

-- A key as the name of what it makes: a number as its text, with the digits that tell it
-- from every other number. tostring keeps 14, which 0.3 and 0.30000000000000004 share,
-- and 2^53 and 2^53 + 2: two such keys would make two objects of one name, the second
-- taking the place of the first. The numbers of a list, and every number tostring gives
-- back exactly, keep its text.
local function nameOfKey(key)
	local text = tostring(key)
	if type(key) ~= "number" or _G.tonumber(text) == key then
		return text
	end
	return _G.string.format("%.17g", key)
end

-- Lua's reserved words: text that reads as one is no name in a table's constructor.
local RESERVED_WORDS = {}
for word in ("and break do else elseif end false for function if in local nil not or repeat return "
	.. "then true until while"):gmatch("%S+") do
	RESERVED_WORDS[word] = true
end

-- Lua's escapes for the bytes a quoted text cannot hold as they are. string.format's %q
-- writes a line break as a backslash and the line break itself: on one line, every
-- control character is written as an escape, the others as three digits, so that a digit
-- after one stays a digit of the text.
local ESCAPES = { ["\a"] = "\\a", ["\b"] = "\\b", ["\f"] = "\\f", ["\n"] = "\\n", ["\r"] = "\\r", ["\t"] = "\\t",
	["\v"] = "\\v", ['"'] = '\\"', ["\\"] = "\\\\" }

local function escape(byte)
	return ESCAPES[byte] or _G.string.format("\\%03d", byte:byte())
end

-- Text in quotes, as Lua writes it on one line: "say \"hi\"", "x\ny".
local function quoted(text)
	return '"' .. (text:gsub('[%c"\\]', escape)) .. '"'
end

-- Whether text reads whole in a line as it is: it is not empty and breaks no line.
local function readsAsItIs(text)
	return text ~= "" and not text:find("%c")
end

-- An object's name as the lines name it: as it is, or, empty or holding a control
-- character, as Lua writes it as a key ([""], ["x\ny"]), as the game's own lines do.
local function nameAsWritten(name)
	name = tostring(name)
	return readsAsItIs(name) and name or "[" .. quoted(name) .. "]"
end

-- A key as a line of the debug output names it, as Lua writes it in a table: a name as
-- it is (rod), other text quoted (["1"], ["end"], ["a b"]), a number in brackets with the
-- digits that tell it from every other number ([0.30000000000000004]), an infinity as Lua
-- makes one ([1/0]). So the text key "1" and the number key 1 read apart, as the author
-- wrote them.
local function keyAsWritten(key)
	if type(key) == "string" then
		if key:find("^[A-Za-z_][A-Za-z0-9_]*$") and not RESERVED_WORDS[key] then
			return key
		end
		return "[" .. quoted(key) .. "]"
	end
	if key == math.huge then
		return "[1/0]"
	end
	if key == -math.huge then
		return "[-1/0]"
	end
	return "[" .. nameOfKey(key) .. "]"
end

-- A value the game needs as a number goes to it as NaN when it is none (a number in
-- quotes, a value left out): the game refuses NaN as it refuses a number beyond its
-- bound, and the line it gives names the object or joint and the key.
local NOT_A_NUMBER = 0 / 0

local function numberOrNaN(value)
	return type(value) == "number" and value or NOT_A_NUMBER
end

-- Makes the object of a level entry from its definition in blockTable.blocks; true
-- when it is made. A block the demo cannot make is left out, and the rest of the
-- level built: false and why. The game refuses some blocks without an error (one
-- that would stand on too many others at one spot): it then makes nothing, or does
-- not turn it, and says why as a second value. A value the level needs and left out,
-- or that is no number where the level needs one, refuses the level: nil and why,
-- naming the object and the key. The game's own refusals of a value are raised.
local function createLevelObject(name, entry)
	if type(entry) ~= "table" then
		return false, "Not a block: a " .. type(entry)
	end
	local given = entry.definition
	if given == nil then
		return false, "No block definition"
	end
	local definition = type(blockTable) == "table" and type(blockTable.blocks) == "table"
		and blockTable.blocks[given]
	if type(definition) ~= "table" then
		return false, "Unknown block definition: "
			.. ((type(given) ~= "string" or readsAsItIs(given)) and tostring(given) or quoted(given))
	end
	for _, key in ipairs({ "x", "y" }) do
		if entry[key] == nil then
			return nil, key .. " of object " .. nameAsWritten(name) .. " is missing"
		end
	end
	if entry.strength ~= nil and type(entry.strength) ~= "number" then
		return nil, "strength of object " .. nameAsWritten(name) .. " is not a number"
	end
	local d = definition
	local zOrder = d.zOrder or 1
	local x, y = numberOrNaN(entry.x), numberOrNaN(entry.y)
	local made, why
	if d.shape == "circle" then
		made, why = createCircle(name, d.sprite, x, y, d.radius, d.density, d.friction, d.restitution, false, zOrder)
	else
		made, why = createBox(name, d.sprite, x, y, d.width, d.height, d.density, d.friction, d.restitution, true,
			false, zOrder)
	end
	if made == false then
		return false, tostring(why)
	end
	if entry.angle ~= nil and entry.angle ~= 0 then
		local turned, whyNot = setRotation(name, numberOrNaN(entry.angle))
		if turned == false then
			removeObject(name)
			objects.world[name] = nil
			return false, tostring(whyNot)
		end
	end
	local object = objects.world[name]
	object.definition = entry.definition
	object.material = d.material
	object.strength = entry.strength or d.strength
	object.defence = d.defence
	-- Kept for the author: a saved level writes them back.
	for _, key in ipairs({ "owner", "startNumber" }) do
		if type(entry[key]) == "number" then
			object[key] = entry[key]
		end
	end
	return true
end

-- The name of the object that the entry under key makes in world: the key, a number as
-- text, so that a world written as a list names its objects "1", "2", ... A number whose
-- text is the key of another entry too would make a second object of that name: it names
-- none, and neither does a key of another kind. nil and why, then.
local function objectNameOf(key, world)
	if type(key) == "string" then
		return key
	end
	if type(key) ~= "number" then
		return nil, "A key of " .. type(key) .. " names no object: write the entry as name = { ... }, or in a list"
	end
	local text = nameOfKey(key)
	if world[text] ~= nil then
		return nil, "The list's entry " .. text .. " has the name of the entry " .. quoted(text)
			.. ": give one of the two another key"
	end
	return text
end

-- The keys of a joint that the game reads as numbers; "type" and "coordType" are read
-- apart.
local JOINT_NUMBERS = { "x1", "y1", "x2", "y2", "frequency", "dampingRatio", "motorSpeed", "maxTorque", "lowerLimit",
	"upperLimit", "worldAxisX", "worldAxisY" }
local DISTANCE_JOINT = 1

-- The table createJoint is given for a joint of the level, a copy, so that the level
-- stays as it came: the objects it ties by a list's numbers named as the demo names
-- them, the name its key gives it when it has none (name, if any), the label its lines
-- name it by, and NaN for each of its numbers that is none (a number in quotes). What
-- the game would take without a word, or name as another fault, where the level can
-- mean nothing by it, refuses the level here (nil and why): a joint that is no table,
-- an end that is no name, a type that is no number, a coordType that is no finite
-- number, or coordType 1, whose points come from arguments a level cannot give.
local function jointToMake(joint, name, label)
	if type(joint) ~= "table" then
		return nil, "Joint " .. label .. " is a " .. type(joint) .. ", not a table"
	end
	local copy = {}
	for key, value in pairs(joint) do
		copy[key] = value
	end
	if copy.name == nil then
		copy.name = name
	end
	copy.label = label
	for _, key in ipairs({ "end1", "end2" }) do
		local given = copy[key]
		if type(given) == "number" then
			copy[key] = nameOfKey(given)
		elseif given ~= nil and type(given) ~= "string" then
			return nil, key .. " of joint " .. label .. " is a " .. type(given) .. ", not an object's name"
		end
	end
	for _, key in ipairs(JOINT_NUMBERS) do
		if copy[key] ~= nil and type(copy[key]) ~= "number" then
			copy[key] = NOT_A_NUMBER
		end
	end
	if copy.type ~= nil and type(copy.type) ~= "number" then
		local given = copy.type
		return nil, "Joint " .. label .. " has unknown type "
			.. (type(given) == "string" and quoted(given) or tostring(given))
	end
	local coordType = copy.coordType
	if coordType ~= nil and (type(coordType) ~= "number" or coordType - coordType ~= 0) then
		return nil, "coordType of joint " .. label .. " is not a finite number"
	end
	if copy.type == DISTANCE_JOINT and coordType ~= nil and math.floor(coordType + 0.5) == 1 then
		return nil, "coordType of joint " .. label .. " is 1, which a level cannot use"
	end
	return copy
end

-- Where an object's body is and how it is turned, now: the frame publishes the drawn
-- position, a fraction of a step behind the body, and the angle of projectiles alone.
-- The angle is read along a long arm, so that a body far from the origin keeps it to
-- the float's precision.
local ARM = 1024
local function bodyPose(name)
	local x, y = getWorldPoint(name, 0, 0)
	local armX, armY = getWorldPoint(name, ARM, 0)
	return x, y, math.atan2(armY - y, armX - x)
end

-- A prismatic joint slides along an axis of its end1, given as a world axis at its
-- making: how end1 was turned then, by the joint's name, so that a save can turn the
-- axis with end1 (the world keeps the axis in end1's frame, and the scripts see no
-- more of it than this).
local PRISMATIC_JOINT = 4
local slidesMade = {}

-- Builds a level description: its objects, the ground when it brings none (the
-- shipped levels do not), then the joints between them. Returns the blocks left
-- out, each with why, in the order of their names; the debug output names each. A
-- level the demo's own checks refuse gives nil and why: returned, not raised, as the
-- game's error adds its call stack to what it raises, which only a fault of these
-- scripts needs.
local function buildLoadedLevel(name, level)
	objects.world = {}
	objects.joints = {}
	slidesMade = {}
	for _, key in ipairs(DESCRIPTION_KEYS) do
		objects[key] = level[key]
	end
	objects.levelWeather = level.weather
	scoreTable = { blocks = { score = 0 } }
	-- Each block left out as the lines name it (shown), and why.
	local leftOut = {}
	-- The names of the objects left out, which their joints go with.
	local gone = {}
	-- Why the level is refused, if it is.
	local function make(objectName, entry)
		local made, why = createLevelObject(objectName, entry)
		if made == nil then
			return why
		end
		if not made then
			leftOut[#leftOut + 1] = { shown = nameAsWritten(objectName), why = why }
			gone[objectName] = true
		end
	end
	local world = level.world or {}
	for _, item in ipairs(inMakingOrder(world)) do
		local objectName, why = objectNameOf(item.name, world)
		if objectName then
			local refused = make(objectName, item.entry)
			if refused then
				return nil, refused
			end
		else
			-- Its joints stay with the object that holds the name.
			leftOut[#leftOut + 1] = { shown = keyAsWritten(item.name), why = why }
		end
	end
	if not objects.world.ground then
		make("ground", { definition = "ground", x = 15, y = GROUND_Y + 1 })
	end
	sortStably(leftOut, function(a, b) return a.shown < b.shown end)
	for _, block in ipairs(leftOut) do
		print("The level " .. name .. " leaves out " .. block.shown .. ": " .. block.why .. "\n")
	end
	-- Joints have no place of their own: they are made in the order of their keys.
	local joints = {}
	for jointName, joint in pairs(level.joints or {}) do
		joints[#joints + 1] = { name = jointName, joint = joint }
	end
	sortStably(joints, function(a, b) return nameBefore(a.name, b.name) end)
	-- A joint without a name is made under its key, as text, as a list's objects are
	-- named: else every such joint would share the name "", and objects.joints, and so
	-- Escape's save, would keep only the last of them. A key whose text another joint of
	-- the level claims too (as its name, or as the text of its own key) names none: the
	-- joint keeps no name, and the author is told.
	local claims = {}
	for _, item in ipairs(joints) do
		local joint = item.joint
		local claimed = type(joint) == "table" and joint.name
		if claimed == nil and (type(item.name) == "string" or type(item.name) == "number") then
			claimed = item.name
		end
		if claimed then
			claims[nameOfKey(claimed)] = (claims[nameOfKey(claimed)] or 0) + 1
		end
	end
	local function nameFromKey(item)
		if type(item.joint) ~= "table" or item.joint.name ~= nil
			or (type(item.name) ~= "string" and type(item.name) ~= "number") then
			return nil
		end
		local text = nameOfKey(item.name)
		if claims[text] ~= 1 then
			print("The level " .. name .. " gives joint " .. keyAsWritten(item.name) .. " no name, and another of its "
				.. "joints claims " .. quoted(text) .. " too: give it a name of its own\n")
			return nil
		end
		return text
	end
	local jointCount = 0
	for _, item in ipairs(joints) do
		local joint = item.joint
		-- The joint by its name, or by its key as the author wrote it, in every line: its
		-- name may be the key's text, which the text key "1" and the number key 1 share,
		-- or none, when another joint claims it.
		local label = type(joint) == "table" and joint.name ~= nil and nameAsWritten(joint.name)
			or keyAsWritten(item.name)
		local lost = type(joint) == "table" and ((joint.end1 ~= nil and gone[nameOfKey(joint.end1)] and joint.end1)
			or (joint.end2 ~= nil and gone[nameOfKey(joint.end2)] and joint.end2))
		if lost then
			-- The block by the name its object would have had, as the line that left it out
			-- names it.
			print("The level " .. name .. " leaves out joint " .. label .. ": its block "
				.. nameAsWritten(nameOfKey(lost)) .. " is left out\n")
		else
			local toMake, refused = jointToMake(joint, nameFromKey(item), label)
			if not toMake then
				return nil, refused
			end
			-- A pin the world cannot hold is left out, the debug output saying why.
			if createJoint(toMake) ~= false then
				jointCount = jointCount + 1
				if toMake.type == PRISMATIC_JOINT then
					-- Under the key of its mirror: its name as the game reads it, as text.
					local given = toMake.name
					local key = type(given) == "string" and given or type(given) == "number" and tostring(given) or ""
					slidesMade[key] = select(3, bodyPose(toMake.end1))
				end
			end
		end
	end
	setLevelLimits(-10, 0, 45, 0)
	print("Built level " .. name .. " with " .. jointCount .. " joints\n")
	return leftOut
end

-- Joints whose anchors createJoint reads as body points (weld, revolute, prismatic),
-- while the frame publishes them as world points.
local BODY_ANCHORED = { [2] = true, [3] = true, [4] = true }
local WELD_JOINT = 2
local REVOLUTE_JOINT = 3

-- Puts the joints' mirrors as createJoint reads them: anchors as body points, a
-- prismatic joint's axis turned as its end1 has turned and its limits moved by the way
-- it has slid, a revolute joint's limits by the angle it has turned, since the joint
-- made again starts where it stands and as its objects lie, and a distance joint's
-- collideConnected, which its mirror holds as the number 1 or 0, as the boolean
-- createJoint takes. A hinge's turn is the world's own joint angle: the angles the scripts
-- see are wrapped into one turn, and a hinge whose limits span a turn, or a wheel that
-- has turned many times, would be out by whole turns. The two anchors a moving joint
-- publishes have drifted apart (a lift's by the way it slid), while the joint made
-- again puts both at one point: a hinge or a slide at end1's, a weld halfway between
-- them. Both are written at that point, so that the level saved again before the world
-- steps writes the same anchors. Gives back the published values, for putBackJoints.
local function jointsAsMade()
	local published = {}
	for name, joint in pairs(objects.joints or {}) do
		if type(joint) == "table" and BODY_ANCHORED[joint.type] and type(joint.x1) == "number"
			and type(joint.y1) == "number" and type(joint.x2) == "number" and type(joint.y2) == "number" then
			published[name] = { x1 = joint.x1, y1 = joint.y1, x2 = joint.x2, y2 = joint.y2,
				lowerLimit = joint.lowerLimit, upperLimit = joint.upperLimit, worldAxisX = joint.worldAxisX,
				worldAxisY = joint.worldAxisY }
			local ax, ay = joint.worldAxisX, joint.worldAxisY
			if joint.type == PRISMATIC_JOINT and type(ax) == "number" and type(ay) == "number" then
				-- The axis as it lies now, turned with end1 since the joint was made.
				local made = slidesMade[name]
				if made then
					local turn = select(3, bodyPose(joint.end1)) - made
					if turn ~= 0 then
						local cosine, sine = math.cos(turn), math.sin(turn)
						ax, ay = ax * cosine - ay * sine, ax * sine + ay * cosine
						joint.worldAxisX, joint.worldAxisY = ax, ay
					end
				end
				local length = math.sqrt(ax * ax + ay * ay)
				if length > 0 and type(joint.lowerLimit) == "number" and type(joint.upperLimit) == "number" then
					local slid = ((joint.x2 - joint.x1) * ax + (joint.y2 - joint.y1) * ay) / length
					joint.lowerLimit, joint.upperLimit = joint.lowerLimit - slid, joint.upperLimit - slid
				end
			end
			local turned = joint.type == REVOLUTE_JOINT and type(name) == "string" and getJointAngle(name)
			if turned and type(joint.lowerLimit) == "number" and type(joint.upperLimit) == "number" then
				joint.lowerLimit, joint.upperLimit = joint.lowerLimit - turned, joint.upperLimit - turned
			end
			local x, y = joint.x1, joint.y1
			if joint.type == WELD_JOINT then
				x, y = (joint.x1 + joint.x2) / 2, (joint.y1 + joint.y2) / 2
			end
			joint.x1, joint.y1 = getLocalPoint(joint.end1, x, y)
			joint.x2, joint.y2 = getLocalPoint(joint.end2, x, y)
		elseif type(joint) == "table" and joint.type == 1 and type(joint.collideConnected) == "number" then
			published[name] = { collideConnected = joint.collideConnected }
			joint.collideConnected = joint.collideConnected ~= 0
		end
	end
	return published
end

local function putBackJoints(published)
	for name, values in pairs(published) do
		local joint = objects.joints[name]
		-- Only keys that held a value were changed.
		for key, value in pairs(values) do
			joint[key] = value
		end
	end
end

-- The settings are saved whole or not at all, and their text has a bound: a saved level
-- too large for them would cost the player every setting at the quit. The level is kept
-- in them only when they save with it now, with room to spare for what the rest of the
-- run adds (the play time, the blocks broken, the level played). The room leaves the
-- table at once; the next start drops it from a file saved here.
local SETTINGS_ROOM = 4096

local function keepInSettings(level)
	if type(settings) ~= "table" then
		return false
	end
	local before = settings.savedLevel
	settings.savedLevel = level
	settings.savedLevelRoom = _G.string.rep(" ", SETTINGS_ROOM)
	local ok, err = pcall(saveLuaFile, "settings.lua", "settings", true)
	settings.savedLevelRoom = nil
	if not ok then
		print("The saved level is not kept: " .. tostring(err) .. "\n")
		settings.savedLevel = before
	end
	return ok
end

-- Saves the level as it stands now, without the balls in flight, into the documents
-- folder, and keeps it for the menu; a level the settings cannot keep is not saved.
-- The settings keep the text saveLevel writes, as it reads back (describeLevel): the
-- menu plays the level the file holds, every false, empty text and empty table with it.
local function saveEditedLevel()
	local balls = {}
	for _, name in ipairs(play.thrown) do
		balls[name] = objects.world[name]
		objects.world[name] = nil
	end
	for name, object in pairs(objects.world) do
		if type(object) == "table" then
			object.x, object.y, object.angle = bodyPose(name)
		end
	end
	local published = jointsAsMade()
	local before = type(settings) == "table" and settings.savedLevel or nil
	local described, level = pcall(describeLevel)
	local saved = false
	if not described then
		print("The saved level is not kept: " .. tostring(level) .. "\n")
	else
		saved = keepInSettings(level)
	end
	if saved then
		setEditing(true)
		local written, err = pcall(saveLevel, LEVELS[SAVED_LEVEL].name)
		setEditing(false)
		saved = written
		if not written then
			-- The settings were saved with the level, which the file does not hold: the
			-- level kept before stays, in them as in the file.
			print("The saved level is not kept: " .. tostring(err) .. "\n")
			settings.savedLevel = before
			pcall(saveLuaFile, "settings.lua", "settings", true)
		end
	end
	putBackJoints(published)
	for name, ball in pairs(balls) do
		objects.world[name] = ball
	end
	showMessage(saved and "LEVEL_SAVED" or "LEVEL_NOT_SAVED")
end

-- Motors that go back and forth turn at their limits.
local function moveJoints()
	for name, joint in pairs(objects.joints or {}) do
		if type(joint) == "table" and joint.backAndForth == true then
			checkJointLimits(name)
		end
	end
end

-- The rods of the distance joints, drawn over the world: the physics library keeps
-- them straight, nothing draws them but this.
local function drawRods()
	for _, joint in pairs(objects.joints or {}) do
		if type(joint) == "table" and joint.type == 1 then
			local x1, y1, x2, y2 = joint.x1, joint.y1, joint.x2, joint.y2
			if joint.coordType == 2 then
				-- Body points; the frame publishes world anchors for the other kinds.
				x1, y1 = getWorldPoint(joint.end1, joint.x1, joint.y1)
				x2, y2 = getWorldPoint(joint.end2, joint.x2, joint.y2)
			end
			local sx1, sy1 = toScreen(x1, y1)
			local sx2, sy2 = toScreen(x2, y2)
			drawLine2D(sx1, sy1, sx2, sy2, 2, 60, 40, 20, 255)
		end
	end
end

-- The menu row under the point, or nil.
local function menuRowAt(x, y)
	local left = (layout.width - MENU.width) / 2
	if x < left or x > left + MENU.width then
		return nil
	end
	local row = math.floor((y - MENU.top - MENU.rowHeight) / MENU.rowHeight) + 1
	if row >= 1 and row <= menuRows() then
		return row
	end
	return nil
end

-- Makes level number index the current one, which the player goes on with next time.
local function setCurrentLevel(index)
	levels.current = index
	if type(settings) == "table" then
		settings.level = index
	end
end

-- Raw words wrap to at most this many lines of the screen.
local ERROR_LINES = 3

-- An error on the screen, in lines of its own that no other message covers: a text
-- of the demo's, or (raw) words from outside, which a set that does not hold them
-- gives as they are, wrapped to the screen's width.
local function showError(text, raw)
	clipText(raw and "" or TEXTS, text, layout.width - 24)
	local lines = {}
	for i = 1, math.min(#clippedText.lines, ERROR_LINES) do
		lines[i] = clippedText.lines[i]
	end
	state.error = { lines = lines, width = clippedText.widestLine, time = ERROR_SECONDS }
end

-- The first line of an error: the call stack the game adds to one follows it.
local function firstLine(text)
	text = tostring(text)
	return text:match("^[^\n]*")
end

local function enterLevel(auto)
	play.thrown = {}
	play.flying = nil
	view.scale = WORLD_SCALE
	view.x = 0
	zoomLevel = WORLD_SCALE
	placeView()
	wrapHint()
	setPhysicsEnabled(true)
	play.auto = auto
	play.byDemo = false
	play.throws = 0
	play.settling = true
	play.ready = true
	play.aiming = false
	play.flightSteps = 0
	play.autoSteps = 0
	play.poses = {}
	state.mode = "level"
end

local startLevel

-- A level that cannot be played: the first is played instead, or, when the first
-- fails, the title screen stays.
local function levelFailed(index, auto)
	if index == 1 then
		state.mode = "title"
		state.idleTime = 0
		return
	end
	startLevel(auto, 1)
end

-- Builds the level that the load handed over, guarded: a level whose text holds a
-- wrong value (a saved or downloaded copy, most likely) would otherwise end the whole
-- game with its error. Why a level is not built is one line: the demo's own checks
-- give their reason, and the game refuses a value with its reason alone. A fault of
-- these scripts comes with the call stack the game's error adds to it, for their
-- developer; the screen shows its first line.
local function buildLevel(index, auto, description)
	local name = LEVELS[index].name
	local leftOut
	local ok, why = pcall(function()
		-- Clears the world; the saved level comes as its description instead of the text.
		loadLevel(name)
		local level = description or loadedObjects
		local world = nil
		if type(level) == "table" then
			world = level.world
		end
		if world == nil then
			return "It holds no world"
		end
		local wrong = wrongKindIn(level)
		if wrong then
			return wrong
		end
		local refused
		leftOut, refused = buildLoadedLevel(name, level)
		return refused
	end)
	if not ok or why ~= nil then
		print("The level " .. name .. " could not be built: " .. tostring(why) .. "\n")
		showError("Level not built: " .. firstLine(why), true)
		levelFailed(index, auto)
		return
	end
	enterLevel(auto)
	-- The level plays without the blocks the demo could not make; its author is told.
	if #leftOut > 0 then
		showError(#leftOut .. (#leftOut == 1 and " block" or " blocks") .. " left out. " .. leftOut[1].shown .. ": "
			.. leftOut[1].why, true)
	end
end

-- The load under way: its level is built once the game has its text (status 1 from
-- the data folder, 2 from the saved copy, 3 from the server); a failed load (-1) shows
-- why in short (the server's own words when it refused) and prints the whole reason.
local loading = nil

local function pollLoad()
	local status = getLoadStatus()
	if status.status == 0 then
		return
	end
	local index, auto = loading.index, loading.auto
	loading = nil
	if status.status == -1 then
		local reason = type(status.reason) == "string" and status.reason or ""
		local detail = type(status.detail) == "string" and status.detail ~= "" and status.detail or reason
		print("The level " .. LEVELS[index].name .. " did not load: " .. detail .. "\n")
		if reason ~= "" then
			showError(reason, true)
		else
			showError("LEVEL_NOT_LOADED")
		end
		levelFailed(index, auto)
		return
	end
	buildLevel(index, auto)
end

-- Starts level number index (the current one when none is given). Its load may take
-- frames (a download); the title screen shows it is loading meanwhile.
startLevel = function(auto, index)
	setScenery()
	index = index or levels.current
	if not isOffered(index) then
		index = 1
	end
	setCurrentLevel(index)
	local level = LEVELS[index]
	if level.saved then
		local description = type(settings) == "table" and settings.savedLevel
		if type(description) ~= "table" then
			showError("NO_SAVED_LEVEL")
			levelFailed(index, auto)
			return
		end
		buildLevel(index, auto, description)
		return
	end
	-- The date names the level of the day; the levels of the data folder are found first.
	local os = _G.os
	local date = type(os) == "table" and os.date("!%Y-%m-%d") or ""
	levels.date = date
	loadLevelFile((levelPath or "levels") .. "/" .. level.name, date)
	loading = { index = index, auto = auto }
	state.mode = "loading"
	pollLoad()
end

-- The intro plays once for each player, at the first tap; the game pauses while it
-- runs, and the level the tap starts waits for the player behind it.
local function playIntroOnce()
	if type(settings) == "table" and not settings.introSeen then
		settings.introSeen = true
		try("play the intro movie", playVideo, INTRO_VIDEO)
	end
end

-- A press while the game plays by itself gives the player the level afresh, as a tap on
-- the title does: a new world, the level's balls, a score of 0, and the intro for a new
-- player. Nothing of the game's play is kept: it scored, counted and earned nothing.
local function takeOver()
	playIntroOnce()
	startLevel(false, levels.current)
end

local function forkOnScreen()
	return toScreen(FORK.x, FORK.y)
end

-- The balls the level gives, or nil when it does not count them.
local function ballsGiven()
	local counts = objects and objects.counts
	local balls = type(counts) == "table" and counts.balls
	if type(balls) == "number" and balls >= 1 then
		return math.floor(balls)
	end
	return nil
end

-- The level's score: what breaks before the first throw (blocks settling as the level
-- starts) scores nothing.
local function levelScore()
	if play.settling then
		return 0
	end
	return type(scoreTable) == "table" and type(scoreTable.blocks) == "table" and scoreTable.blocks.score or 0
end

-- Throws a ball from world point (x, y), where the fork pulled back by (pullX, pullY)
-- pixels holds it.
local function throw(x, y, pullX, pullY)
	if play.settling then
		play.settling = false
		scoreTable = { blocks = { score = 0 } }
	end
	play.throws = play.throws + 1
	play.byDemo = play.byDemo or play.auto
	play.balls = play.balls + 1
	local name = "ball_" .. play.balls
	createCircle(name, BALL.sprite, x, y, BALL.radius, BALL.density, BALL.friction, BALL.restitution, true, 2)
	objects.world[name].damageFactors = "ball"
	setVelocity(name, -pullX * SPEED_PER_PIXEL, -pullY * SPEED_PER_PIXEL)
	play.thrown[#play.thrown + 1] = name
	play.ready = false
	play.flightSteps = 0
	play.poses = {}
	-- Its trail begins with a puff where it leaves the launcher; the previous ball's
	-- trail stays until the next throw.
	startNewTrajectory()
	addPuffToTrajectory(1, x * PIXELS_PER_UNIT, y * PIXELS_PER_UNIT)
	play.flying = name
	play.lastDot = { x = x * PIXELS_PER_UNIT, y = y * PIXELS_PER_UNIT }
	play.hit = false
	playSound("launch")
end

-- The block nearest the launcher, which shields the others: the one the demo aims at
-- when it plays by itself. Its name, its strength and where its body is at this step.
local function nearestBlock()
	local nearestName, nearest = nil, nil
	for name, object in pairs(objects.world or {}) do
		if type(object) == "table" and type(object.strength) == "number" then
			local x, y = bodyPose(name)
			-- Of two as near, the first by name: the aim must not depend on the order of pairs.
			if not nearest or x < nearest.x or x == nearest.x and nameBefore(name, nearestName) then
				nearestName, nearest = name, { x = x, y = y, strength = object.strength }
			end
		end
	end
	return nearestName, nearest
end

-- The last block the demo aimed at, its strength then, and the arc it took.
local aim = { name = nil, strength = 0, high = false }

-- The pull that throws the ball at full speed onto the nearest block, on the lower of
-- the two arcs through it; when the last throw at it did it no harm, something stands
-- in the way, and the other arc is taken. Out of reach, the ball goes at 45 degrees.
-- The ball leaves from where the pull holds it, so the aim is taken twice. Taken at a
-- step, from the world as it stands there and the fork in world units: neither the
-- camera nor the wheel's zoom has a part in it.
local function aimAtNearestBlock()
	local name, target = nearestBlock()
	local speed = MAX_PULL * SPEED_PER_PIXEL
	local pullX, pullY = -MAX_PULL * 0.7071, MAX_PULL * 0.7071
	if not target then
		return pullX, pullY
	end
	-- A level's first throw knows nothing of the level before: the demo plays a level
	-- the same at every start.
	if play.throws == 0 then
		aim.name, aim.high = nil, false
	end
	if name == aim.name and target.strength >= aim.strength then
		aim.high = not aim.high
	end
	aim.name, aim.strength = name, target.strength
	for _ = 1, 2 do
		local dx = target.x - (FORK.x + pullX * AUTO_PULL_UNIT)
		local rise = (FORK.y + pullY * AUTO_PULL_UNIT) - target.y
		local root = speed ^ 4 - GRAVITY * (GRAVITY * dx * dx + 2 * rise * speed * speed)
		local angle = math.pi / 4
		if dx > 0 and root >= 0 then
			local arc = aim.high and math.sqrt(root) or -math.sqrt(root)
			angle = math.atan((speed * speed + arc) / (GRAVITY * dx))
		end
		pullX, pullY = -MAX_PULL * math.cos(angle), MAX_PULL * math.sin(angle)
	end
	return pullX, pullY
end

-- Dots behind the flying ball until it first hits something.
local function extendTrail()
	local ball = play.flying and objects.world[play.flying]
	if not ball or play.hit then
		return
	end
	local x, y = ball.x * PIXELS_PER_UNIT, ball.y * PIXELS_PER_UNIT
	local dx, dy = x - play.lastDot.x, y - play.lastDot.y
	if dx * dx + dy * dy >= TRAIL_SPACING * TRAIL_SPACING then
		addToTrajectory(1, x, y)
		play.lastDot = { x = x, y = y }
	end
end

-- The wheel changes "zoomLevel"; the view follows it within its limits, keeping the
-- horizon where it is.
local function followZoom()
	local wanted = math.max(MIN_SCALE, math.min(MAX_SCALE, zoomLevel or WORLD_SCALE))
	zoomLevel = wanted
	if wanted ~= view.scale then
		view.scale = wanted
		placeView()
	end
end

-- The view scrolls along with a flying ball, and back when the next one waits.
local function followBall(dt)
	local target = 0
	local ball = not play.ready and play.flying and objects.world[play.flying]
	if ball then
		target = math.max(0, math.min(ball.x * PIXELS_PER_UNIT - layout.width / view.scale / 2, 200))
	end
	view.x = view.x + (target - view.x) * math.min(1, dt * 3)
	setTopLeft(view.x, view.y)
end

-- Whether nothing of the world moved over the last step, as the game's "moving" has it:
-- judged from where each body stood at the step before, which this keeps for the next.
-- A body not seen at the step before counts as moving.
local function worldStill()
	local before, now = play.poses, {}
	local still = true
	for name, object in pairs(objects.world or {}) do
		if type(object) == "table" then
			local x, y, angle = bodyPose(name)
			now[name] = { x = x, y = y, angle = angle }
			local last = before[name]
			if not last then
				still = false
			else
				local dx, dy = x - last.x, y - last.y
				local turn = (angle - last.angle + math.pi) % (2 * math.pi) - math.pi
				if (dx * dx + dy * dy) * STEPS_PER_SECOND * STEPS_PER_SECOND > MOVING_SPEED * MOVING_SPEED
					or math.abs(turn) * STEPS_PER_SECOND > MOVING_TURN then
					still = false
				end
			end
		end
	end
	play.poses = now
	return still
end

-- A step of a level in play, once the world has stepped and its broken blocks have gone:
-- the thrown ball's flight, the game's own throws, and the end of a level whose balls
-- are spent.
local function stepPlay()
	moveJoints()
	if not play.ready then
		play.flightSteps = play.flightSteps + 1
		local given = ballsGiven()
		local spent = given and play.throws >= given
		-- With the balls spent, every step of the flight is looked at: the step the flight
		-- ends at is judged by the way the world moved over it.
		local still = spent and worldStill()
		if play.flightSteps < FLIGHT_STEPS then
			return
		end
		if spent then
			-- The level fails unless what still moves clears it.
			local waited = play.flightSteps >= FLIGHT_STEPS + SETTLE_STEPS
			if objects.doNotWaitForMovingObjects == true or still or waited then
				failLevel()
			end
			return
		end
		play.ready = true
		-- At most two thrown balls stay in the world; one that leaves it leaves the
		-- level's objects too, or a saved level would keep it.
		if #play.thrown > 1 then
			local gone = table.remove(play.thrown, 1)
			removeObject(gone)
			objects.world[gone] = nil
		end
	end
	if play.auto then
		play.autoSteps = play.autoSteps + 1
		if play.autoSteps >= AUTO_THROW_STEPS then
			play.autoSteps = 0
			local pullX, pullY = aimAtNearestBlock()
			throw(FORK.x + pullX * AUTO_PULL_UNIT, FORK.y + pullY * AUTO_PULL_UNIT, pullX, pullY)
		end
	end
end

local function updatePlay(dt)
	if play.auto and pressed() then
		takeOver()
		return
	end
	followZoom()
	extendTrail()
	followBall(dt)
	-- The clouds drift slowly across the sky.
	local drift = state.time * 6 % (layout.width / view.scale + 200)
	modifyThemeSprite(CLOUDS[1][1], CLOUDS[1][2] + drift, CLOUDS[1][3], CLOUDS[1][4], CLOUDS[1][4], 0, 1)
	-- The game throws by itself at a step of the world; the player's throw comes here,
	-- between two steps.
	if not play.ready or play.auto then
		return
	end
	local fx, fy = forkOnScreen()
	local x, y = pointed()
	if not x then
		return
	end
	if keyPressed.LBUTTON and math.abs(x - fx) < 40 and math.abs(y - fy) < 40 then
		play.aiming = true
	end
	if play.aiming then
		local dx, dy = x - fx, y - fy
		local length = math.sqrt(dx * dx + dy * dy)
		if length > MAX_PULL then
			dx, dy = dx * MAX_PULL / length, dy * MAX_PULL / length
		end
		play.pullX, play.pullY = dx, dy
		if keyReleased.LBUTTON or not keyHold.LBUTTON then
			play.aiming = false
			if length > 8 then
				local startX, startY = toWorld(fx + dx, fy + dy)
				throw(startX, startY, dx, dy)
			end
		end
	end
end

-- The hint in a translucent panel at the top left, line by line.
local function drawHint()
	local lineHeight = res.getFontHeight()
	drawRect(0, 0, 0, 0.35, 4, 4, 16 + hint.width, 12 + lineHeight * #hint.lines, false)
	for i, line in ipairs(hint.lines) do
		-- The line is the text itself: a set that does not hold it draws it as it is.
		res.drawString("", line, 10, 8 + (i - 1) * lineHeight, "TOP", "LEFT")
	end
end

-- Draws a sprite at factor times its own size with its pivot, grown as the sprite is,
-- on (x, y): a sprite drawn at another size is placed by the pivot of its own size, so
-- the point given moves by the difference.
local function drawScaledSprite(name, x, y, factor)
	local width, height = res.getSpriteBounds(name)
	local pivotX, pivotY = res.getSpritePivot(name)
	res.drawSprite(name, x + pivotX * (1 - factor), y + pivotY * (1 - factor), "VPIVOT", "HPIVOT",
		width * factor, height * factor)
end

-- A figure at the top right and its label before it: the label keeps its place, or moves
-- left as far as a long figure needs, so that the two never run into each other.
local FIGURE_GAP = 8
local function drawFigure(label, figure, y)
	local text = tostring(figure)
	local right = layout.width - 12
	local room = right - res.getStringWidth(text) - FIGURE_GAP - res.getStringWidth(res.getString(TEXTS, label))
	res.drawString(TEXTS, label, math.min(layout.width - 150, room), y, "TOP", "LEFT")
	res.drawString(TEXTS, text, right, y, "TOP", "RIGHT")
end

local function drawPlay()
	-- The theme behind the world, the world, then the ground and the grass in front.
	drawBackgroundNative()
	drawGameNative()
	drawForegroundNative()
	-- The world's drawing leaves its scale and scroll behind; the screen's drawing starts afresh.
	setRenderState(0, 0, 1, 1, 0, 0, 0)
	local fx, fy = forkOnScreen()
	local _, groundY = toScreen(0, GROUND_Y)
	-- The launcher is drawn at its own size at the view's first scale, its foot in the
	-- ground; the ball at the world's 20 pixels a unit, as a thrown one is.
	local launcherScale = view.scale / WORLD_SCALE
	drawScaledSprite("launcher", fx, groundY + 4 * launcherScale, launcherScale)
	if play.ready then
		local px, py = 0, 0
		if play.aiming then
			px, py = play.pullX, play.pullY
		end
		drawScaledSprite("ball", fx + px, fy + py, view.scale)
	end
	drawFigure("SCORE", math.floor(levelScore()), 8)
	local given = ballsGiven()
	if given then
		drawFigure("BALLS_LEFT", math.max(0, given - play.throws), 34)
	end
	drawHint()
end

-- The level menu and the editing key; true while the menu has the input.
local function updateLevelMenu()
	if keyPressed.KEY_MENU then
		levels.menuOpen = not levels.menuOpen
		if state.mode == "level" then
			setPhysicsEnabled(not levels.menuOpen)
		end
		return true
	end
	-- The menu over a level says that Escape saves it, and so it does.
	if keyPressed.KEY_BACK and (state.mode == "level" or state.mode == "failed") then
		saveEditedLevel()
	end
	if not levels.menuOpen then
		return false
	end
	local x, y = pointed()
	local row = keyPressed.LBUTTON and x and menuRowAt(x, y)
	if row then
		levels.menuOpen = false
		-- A newcomer's first level may come from the menu as well as from the title.
		playIntroOnce()
		startLevel(false, row)
	end
	return true
end

-- The menu when it is open, the key that opens it, and the last message in a level.
local function drawLevelMenu()
	local inLevel = state.mode == "level" or state.mode == "cleared" or state.mode == "failed"
	if inLevel and state.message then
		res.drawString(TEXTS, state.message, layout.width / 2, layout.height - 40, "TOP", "HCENTER")
	end
	if inLevel and state.error then
		drawError(layout.height - 66 - (#state.error.lines - 1) * res.getFontHeight())
	end
	if not levels.menuOpen then
		res.drawString(TEXTS, "MENU_KEY", 8, layout.height - 20, "TOP", "LEFT")
		return
	end
	local rows = menuRows()
	local left = (layout.width - MENU.width) / 2
	local bottom = MENU.top + MENU.rowHeight * (rows + 2)
	drawRect(0, 0, 0, 0.75, left, MENU.top, left + MENU.width, bottom, false)
	res.drawString(TEXTS, "LEVEL_MENU", layout.width / 2, MENU.top + 6, "TOP", "HCENTER")
	for i = 1, rows do
		local y = MENU.top + MENU.rowHeight * i
		if i == levels.current then
			drawRect(1, 1, 1, 0.2, left + 8, y + 2, left + MENU.width - 8, y + MENU.rowHeight - 2, false)
		end
		res.drawString(TEXTS, "LEVEL_" .. i, layout.width / 2, y + 6, "TOP", "HCENTER")
	end
	-- Escape saves a level that stands; elsewhere the hint does not offer it.
	local savable = state.mode == "level" or state.mode == "failed"
	res.drawString(TEXTS, savable and "MENU_HINT" or "MENU_HINT_CLOSE", layout.width / 2,
		bottom - MENU.rowHeight + 6, "TOP", "HCENTER")
end

-- The end of a level: its score and the level's best, shown for a few seconds of the
-- world's steps.
local cleared = { score = 0, best = 0, steps = 0 }

-- The panel over the end of a level: its title and its score, then the level's best
-- when it was cleared, or the tap that plays it again when its balls were spent.
local function drawEndPanel(title, showBest)
	local left, top = layout.width / 2 - 120, layout.height / 2 - 50
	drawRect(0, 0, 0, 0.6, left, top, left + 240, top + 96, false)
	res.drawString(TEXTS, title, layout.width / 2, top + 8, "TOP", "HCENTER")
	res.drawString(TEXTS, "SCORE", left + 24, top + 38, "TOP", "LEFT")
	res.drawString(TEXTS, tostring(math.floor(cleared.score)), left + 216, top + 38, "TOP", "RIGHT")
	if showBest then
		res.drawString(TEXTS, "BEST", left + 24, top + 64, "TOP", "LEFT")
		res.drawString(TEXTS, tostring(math.floor(cleared.best)), left + 216, top + 64, "TOP", "RIGHT")
	else
		res.drawString(TEXTS, "TAP_TO_RETRY", layout.width / 2, top + 64, "TOP", "HCENTER")
	end
end

-- The level after the current one: the shipped levels in turn, the last going back
-- to the first; after the saved level and the level of the day, the first.
local function nextLevel()
	if levels.current < SHIPPED_LEVELS then
		return levels.current + 1
	end
	return 1
end

function update(dt, dt2)
	if layout.width ~= screenWidth or layout.height ~= screenHeight then
		updateValues()
	end
	state.time = state.time + dt
	state.sessionTime = state.sessionTime + dt
	if state.message then
		state.messageTime = state.messageTime - dt
		if state.messageTime <= 0 then
			state.message = nil
		end
	end
	if state.error then
		state.error.time = state.error.time - dt
		if state.error.time <= 0 then
			state.error = nil
		end
	end

	local touchedNow = touched()
	if updateLevelMenu() then
		-- The menu has the input this frame.
		state.idleTime = 0
	elseif state.mode == "title" then
		-- The game plays by itself only once the player has left it alone for a while.
		state.idleTime = touchedNow and 0 or state.idleTime + dt
		local tapped = pressed()
		if tapped then
			playIntroOnce()
		end
		if tapped or state.idleTime > IDLE_SECONDS then
			playSound("launch")
			-- With a level server named, the demo plays the level of the day first.
			startLevel(not tapped, server and DAILY_LEVEL or nil)
		end
	elseif state.mode == "loading" then
		-- A level the game was to play by itself is the player's once built.
		if loading and loading.auto and pressed() then
			loading.auto = false
			playIntroOnce()
		end
		pollLoad()
	elseif state.mode == "level" then
		updatePlay(dt)
	elseif state.mode == "cleared" then
		-- The next level starts in a world of its own, at its first step: started here,
		-- between two frames, it plays the same as at any step.
		if play.auto and pressed() then
			takeOver()
		elseif cleared.steps <= 0 then
			startLevel(play.auto, nextLevel())
		end
	elseif state.mode == "failed" then
		-- The player plays the level again with a tap; the game playing itself, after a while.
		if play.auto and pressed() then
			takeOver()
		elseif pressed() then
			startLevel(false, levels.current)
		elseif play.auto and cleared.steps <= 0 then
			startLevel(true, levels.current)
		end
	end

	setRenderState(0, 0, 1, 1, 0, 0, 0)
	if state.mode == "level" or state.mode == "cleared" or state.mode == "failed" then
		drawPlay()
		drawRods()
		if state.mode == "cleared" then
			drawEndPanel("LEVEL_CLEARED", true)
		elseif state.mode == "failed" then
			drawEndPanel("LEVEL_FAILED", false)
		end
		drawLevelMenu()
		return
	end
	drawScenery()
	drawTitleBlocks()
	drawLauncher()
	drawTexts()
	drawLevelMenu()
end

-- Level end ---------------------------------------------------------------------------

-- The level is over when no block is left standing.
function levelOver()
	local world = objects and objects.world
	if type(world) ~= "table" then
		return false
	end
	for _, object in pairs(world) do
		if type(object) == "table" and type(object.strength) == "number" then
			return false
		end
	end
	return true
end

-- Where "highscores" keeps the player's best of a level: under its name, and the level
-- of the day under the date it was asked for, which names its saved copy too, so that
-- each day's level has a best of its own ("daily_2026_03_01": the file's keys are Lua
-- names). The one best an older file keeps under "daily" does not say of which day's
-- level it is: it stays in the file and is no level's best.
local function bestKey(level)
	if level.server then
		return "daily_" .. (tostring(levels.date):gsub("[^%w_]", "_"))
	end
	return level.name
end

-- Posts the level's score to its leaderboard, keeps the player's best for the level,
-- and shows both before the next level starts. A level the game played by itself is no
-- player's: its score is shown beside the player's best and kept nowhere.
function finishLevel()
	local score = levelScore()
	local level = LEVELS[levels.current] or LEVELS[1]
	local key = bestKey(level)
	local before = type(highscores) == "table" and type(highscores[key]) == "number" and highscores[key] or 0
	local best = math.max(score, before)
	if play.byDemo then
		best = before
	else
		if level.board then
			-- The service takes one score a board until the next sign-in; every end is posted.
			local boards = type(gameCenter) == "table" and gameCenter.leaderboards
			if type(boards) == "table" and type(boards[level.board]) == "table" then
				boards[level.board].posted = false
			end
			postHighscore(level.board, score, false)
		end
		if type(highscores) == "table" and score > before then
			highscores[key] = score
			try("save the best scores", saveLuaFile, "highscores.lua", "highscores", true)
		end
	end
	print("The level " .. level.name .. " is cleared in " .. play.throws
		.. (play.throws == 1 and " throw: " or " throws: ") .. math.floor(score) .. " points\n")
	cleared.score = score
	cleared.best = best
	cleared.steps = CLEARED_STEPS
	state.mode = "cleared"
end

-- Ends the level as failed: its balls are spent and blocks remain. Nothing is posted or
-- kept; the score shows until the level is played again.
function failLevel()
	print("The level " .. LEVELS[levels.current].name .. " failed: its balls are spent\n")
	cleared.score = levelScore()
	cleared.steps = CLEARED_STEPS
	state.mode = "failed"
end

-- Physics callbacks --------------------------------------------------------------------

-- What breaks is the player's doing once the player has thrown in the level: not while
-- the game plays by itself, nor while the level settles before its first throw. A press
-- that takes over from the game starts the level afresh, so no ball of the game's flies
-- in the player's level.
local function playersDoing()
	return not play.auto and not play.settling
end

-- The first block that breaks earns the achievement; the game reports it only once, and
-- the game service keeps it from then on.
local function checkBroken(...)
	local world = objects and objects.world
	if type(world) ~= "table" or not playersDoing() then
		return
	end
	for i = 1, select("#", ...) do
		local object = world[select(i, ...)]
		if type(object) == "table" and type(object.strength) == "number" and object.strength <= 0 then
			unlockAchievement(FIRST_BLOCK, "")
			return
		end
	end
end

-- Called after every step of the world. Blocks whose strength is gone leave the world
-- after the step that broke them, and so do blocks that fell off the ground's edge; then
-- whatever plays on the world's time takes its step.
function removeBlocks()
	local world = objects and objects.world
	if type(world) ~= "table" then
		return
	end
	-- They go in the order of their names: the order of removals steers where the
	-- physics world puts what it makes next.
	local broken = {}
	for name, object in pairs(world) do
		-- Where the body is at this step, not where the last frame drew it.
		if type(object) == "table" and type(object.strength) == "number"
			and select(2, getWorldPoint(name, 0, 0)) > FALLEN_Y then
			object.strength = 0
		end
		if type(object) == "table" and type(object.strength) == "number" and object.strength <= 0 then
			broken[#broken + 1] = name
		end
	end
	sortStably(broken, nameBefore)
	for _, name in ipairs(broken) do
		local object = world[name]
		removeObject(name)
		-- The block bursts where it stood, and leaves the level for good.
		world[name] = nil
		local kind = BREAK_PARTICLES[object.material]
		if kind then
			local width = (object.width or 1) * PIXELS_PER_UNIT
			local height = (object.height or 1) * PIXELS_PER_UNIT
			_G.particles.addParticles(kind, BREAK_PARTICLE_COUNT, object.x * PIXELS_PER_UNIT,
				object.y * PIXELS_PER_UNIT, width, height, object.angle or 0, false, false)
		end
		if type(settings) == "table" and playersDoing() then
			settings.blocksBroken = (settings.blocksBroken or 0) + 1
		end
	end
	if state.mode == "level" then
		if levelOver() then
			finishLevel()
		else
			stepPlay()
		end
	elseif state.mode == "cleared" or state.mode == "failed" then
		cleared.steps = cleared.steps - 1
	end
end

function birdCollision(first, second, impact, damage)
	-- The flying ball's trail ends with a puff where it first hits.
	if not play.hit and (first == play.flying or second == play.flying) then
		play.hit = true
		local ball = objects.world[play.flying]
		addPuffToTrajectory(1, ball.x * PIXELS_PER_UNIT, ball.y * PIXELS_PER_UNIT)
	end
	-- A ball's damage scores like the damage blocks do to each other.
	if damage > 0 then
		playSound("hit_wood")
		checkBroken(first, second)
		if type(scoreTable) == "table" and type(scoreTable.blocks) == "table" then
			scoreTable.blocks.score = (scoreTable.blocks.score or 0) + math.floor(damage) * 10
		end
	end
end

function blockCollision(first, second, impact, damaged)
	if damaged then
		playSound("hit_stone")
		checkBroken(first, second)
	end
end

-- Life cycle -----------------------------------------------------------------------------

function calculatePlaytime()
	if type(settings) == "table" then
		local before = type(settings.playTime) == "number" and settings.playTime or 0
		settings.playTime = before + math.floor(state.sessionTime)
	end
	state.sessionTime = 0
end

function gamePaused()
	state.paused = true
end

function gameResumed()
	state.paused = false
end

function showSystemPopup(title, message)
	print("Popup: " .. tostring(title) .. ": " .. tostring(message) .. "\n")
end

-- Game service, advertising and video callbacks (the game keeps gameCenterEnabled and the
-- other values up to date itself).

function enableGameCenter() end
function disableGameCenter() end
function hideLoadingInitGameCenter() end
function showAchievementPopUp()
	showMessage("ACHIEVEMENT_UNLOCKED")
end
function setIndicatorPositions() end
function hideLoadingLeaderboards() end
function hideLoadingAchievements() end
function fullScreenAdDismissed() end
function fullScreenVideoDismissed() end
function requestAdSuccesful() end
function requestAdFailed() end
