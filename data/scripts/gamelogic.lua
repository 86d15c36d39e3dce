-- The demo game's logic. It runs with the game's own table as its globals: the game's
-- functions, the values the game publishes (screenWidth, keyPressed, settings, ...) and
-- the data tables read at start-up (loadList, starTable, particleTable, leaderboards,
-- achievements) are plain globals here; the standard library and "res" are reached
-- through _G.
--
-- The demo shows its title screen, drawn with "res" alone. A tap (or a few idle seconds,
-- which play the game by itself) starts the level: the player drags the ball back from
-- the launcher with the mouse and lets go to throw it at a structure of wooden, stone and
-- light blocks, which take damage and break; broken blocks score. Game functions that a
-- later version brings (loading levels from their files) are called guarded; until they
-- work the demo builds its level itself.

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
-- The game service's names of the demo's achievement and leaderboard.
local FIRST_BLOCK = "demo.lite.achievement.firstblock"
local LEVEL_BOARD = "demo.lite.leaderboard.level1"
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
	-- Seconds on the title screen without a tap; then the game plays itself.
	idleTime = 0,
}

-- Calls one of the game's functions that may not exist yet; true when it ran.
local function try(fn, ...)
	if type(fn) ~= "function" then
		return false
	end
	local ok, err = pcall(fn, ...)
	if not ok then
		print("Not available yet: " .. tostring(err))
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

local function pressed()
	local keys = keyPressed
	return type(keys) == "table" and (keys.LBUTTON == true or keys.SPACE == true or keys.ENTER == true)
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

local function drawTexts()
	res.drawString(TEXTS, "TITLE", layout.width / 2, layout.titleY, "TOP", "HCENTER")
	if state.message then
		res.drawString(TEXTS, state.message, layout.width / 2, layout.hintY, "TOP", "HCENTER")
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
-- A thrown ball leaves the world this long after its throw; the next one is ready then.
local FLIGHT_SECONDS = 2.5
local BALL = { sprite = "ball", radius = 0.75, density = 3, friction = 0.5, restitution = 0.3 }
-- A flying ball leaves a dot of its trail every this many view pixels.
local TRAIL_SPACING = 14
-- The hint is wrapped to this width in pixels.
local HINT_WIDTH = 240

-- Materials of the demo's own level (a loaded level brings its block table).
local MATERIALS = {
	wood = { density = 1.0, friction = 0.7, restitution = 0.1, strength = 12, defence = 1 },
	stone = { density = 2.5, friction = 0.9, restitution = 0.0, strength = 30, defence = 4 },
	light = { density = 0.5, friction = 0.3, restitution = 0.2, strength = 4, defence = 0 },
}
-- { sprite, material, x, y, width, height }: a wooden frame on stone feet with light
-- boxes inside and a stone cap, standing on the ground.
local STRUCTURE = {
	{ "stone_box", "stone", 15, -1, 2, 2 },
	{ "wood_pillar", "wood", 17.25, -1.5, 0.5, 3 },
	{ "wood_pillar", "wood", 20.75, -1.5, 0.5, 3 },
	{ "light_box", "light", 19, -1, 2, 2 },
	{ "wood_plank", "wood", 19, -3.25, 4, 0.5 },
	{ "stone_box", "stone", 19, -4.5, 2, 2 },
	{ "light_box", "light", 23.5, -1, 2, 2 },
	{ "light_plank", "light", 23.5, -2.25, 4, 0.5 },
	{ "wood_box", "wood", 23.5, -3.5, 2, 2 },
}
-- A brick wall behind the structure: static blocks in the shape of stone boxes showing
-- the masonry mask, which lies fixed in the world across all of them.
local WALL = { { 27, -1 }, { 29, -1 }, { 31, -1 }, { 28, -3 }, { 30, -3 }, { 29, -5 } }
-- Clouds placed on the hills' layer: { id, x, y, scale } in view pixels.
local CLOUDS = { { "cloud_1", 60, -230, 1.0 }, { "cloud_2", 420, -190, 0.7 } }

local play = {
	auto = false,     -- the game plays itself until the player presses
	balls = 0,        -- balls thrown, which names them
	ready = true,     -- a ball waits in the launcher
	aiming = false,
	pullX = 0, pullY = 0,
	flightTime = 0,
	autoTime = 0,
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

local function blockTableOfDemo()
	local multipliers = { wood = 1.0, stone = 0.6, light = 2.0 }
	local keep = { wood = 0.8, stone = 0.5, light = 0.95 }
	return { damageFactors = { ball = { damageMultiplier = multipliers, velocityMultiplier = keep } } }
end

-- Builds the demo's level: the ground, the structure on it and the wall behind.
local function buildLevel()
	objects.world = {}
	objects.joints = {}
	blockTable = blockTableOfDemo()
	scoreTable = { blocks = { score = 0 } }
	createBox("ground", "", 15, GROUND_Y + 1, 80, 2, 0, 0.8, 0, true, false, 0)
	for i, block in ipairs(STRUCTURE) do
		local name = block[1] .. "_" .. i
		local material = MATERIALS[block[2]]
		createBox(name, block[1], block[3], block[4], block[5], block[6], material.density, material.friction,
			material.restitution, true, false, 1)
		local object = objects.world[name]
		object.material = block[2]
		object.strength = material.strength
		object.defence = material.defence
	end
	for i, brick in ipairs(WALL) do
		local name = "wall_" .. i
		createBox(name, "stone_box", brick[1], brick[2], 2, 2, 0, 0.9, 0, true, false, 0)
		setTexture(name, "masks")
	end
	setLevelLimits(-10, 0, 45, 0)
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

-- Levels from their files --------------------------------------------------------------

-- The demo's levels, in order: the first is a structure of blocks, the second has joints
-- (a plank swinging on rods, a wheel on a motor, a lift, a welded column). F10 (the menu
-- key) opens a menu to choose one; Escape (the back key) is the editing key: it saves
-- the level as it stands, as Lua text, in the documents folder.
local LEVELS = { "level1", "level2" }
local SAVED_LEVEL = "edited_level"
-- A broken block bursts into particles of its material.
local BREAK_PARTICLES = { wood = "woodChips", stone = "stoneChips", light = "dust" }
local BREAK_PARTICLE_COUNT = 12
-- The level menu: a panel in the middle of the screen, a row a level.
local MENU = { width = 380, top = 96, rowHeight = 28 }

local levels = { current = 1, menuOpen = false }
-- The player goes on with the level played last.
if type(settings) == "table" and LEVELS[settings.level] then
	levels.current = settings.level
end

-- The keys of a level description that "objects" keeps for saveLevel.
local DESCRIPTION_KEYS = { "theme", "birdCameraData", "castleCameraData", "physicsToWorld", "counts",
	"doNotWaitForMovingObjects", "themeSprites" }

-- Makes the object of a level entry from its definition in blockTable.blocks.
local function createLevelObject(name, entry)
	local definition = type(blockTable) == "table" and type(blockTable.blocks) == "table"
		and blockTable.blocks[entry.definition]
	if type(definition) ~= "table" then
		print("Unknown block definition: " .. tostring(entry.definition))
		return
	end
	local d = definition
	if d.shape == "circle" then
		createCircle(name, d.sprite, entry.x, entry.y, d.radius, d.density, d.friction, d.restitution, false, 1)
	else
		createBox(name, d.sprite, entry.x, entry.y, d.width, d.height, d.density, d.friction, d.restitution, true,
			false, 1)
	end
	if type(entry.angle) == "number" and entry.angle ~= 0 then
		setRotation(name, entry.angle)
	end
	local object = objects.world[name]
	object.definition = entry.definition
	object.material = d.material
	object.strength = entry.strength or d.strength
	object.defence = d.defence
end

-- Builds the level that loadLevel handed over: the ground, the objects, then the
-- joints between them.
local function buildLoadedLevel(name, level)
	objects.world = {}
	objects.joints = {}
	for _, key in ipairs(DESCRIPTION_KEYS) do
		objects[key] = level[key]
	end
	objects.levelWeather = level.weather
	scoreTable = { blocks = { score = 0 } }
	createBox("ground", "", 15, GROUND_Y + 1, 80, 2, 0, 0.8, 0, true, false, 0)
	for name, entry in pairs(level.world or {}) do
		createLevelObject(name, entry)
	end
	local jointCount = 0
	for _, joint in pairs(level.joints or {}) do
		createJoint(joint)
		jointCount = jointCount + 1
	end
	setLevelLimits(-10, 0, 45, 0)
	print("Built level " .. name .. " with " .. jointCount .. " joints\n")
end

-- Loads and builds level number index from its file; false when the file gives none.
local function loadLevelNumber(index)
	local name = LEVELS[index]
	if not name or not try(loadLevelFile, (levelPath or "levels") .. "/" .. name, "") then
		return false
	end
	local ok, status = pcall(getLoadStatus)
	if not (ok and type(status) == "table" and (status.status == 1 or status.status == 2)) then
		return false
	end
	loadLevel(name)
	if type(loadedObjects) ~= "table" or type(loadedObjects.world) ~= "table" then
		return false
	end
	buildLoadedLevel(name, loadedObjects)
	return true
end

-- Motors that go back and forth turn at their limits.
local function moveJoints()
	for name, joint in pairs(objects.joints or {}) do
		if type(joint) == "table" and joint.backAndForth == true then
			checkJointLimits(name)
		end
	end
end

-- Saves the level as it stands now into the documents folder.
local function saveEditedLevel()
	setEditing(true)
	local saved = try(saveLevel, SAVED_LEVEL)
	setEditing(false)
	state.message = saved and "LEVEL_SAVED" or "LEVEL_NOT_SAVED"
	state.messageTime = 3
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
	if row >= 1 and row <= #LEVELS then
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

-- Loads and builds level number index, guarded: a level whose text holds a wrong value
-- (a saved or downloaded copy, most likely) would otherwise end the whole game with its
-- error. Such a level is reported and the first level is played instead; false when no
-- level could be built from a file.
local function buildLevelNumber(index)
	local ok, result = pcall(loadLevelNumber, index)
	if ok then
		return result
	end
	print("The level " .. tostring(LEVELS[index]) .. " could not be built: " .. tostring(result) .. "\n")
	showMessage("LEVEL_NOT_LOADED")
	if index == 1 then
		return false
	end
	setCurrentLevel(1)
	return buildLevelNumber(1)
end

-- Starts level number index (the current one when none is given): from its file, or the
-- demo's own when no file can be built.
local function startLevel(auto, index)
	setScenery()
	setCurrentLevel(index or levels.current)
	if not buildLevelNumber(levels.current) then
		buildLevel()
	end
	play.thrown = {}
	play.flying = nil
	view.scale = WORLD_SCALE
	view.x = 0
	zoomLevel = WORLD_SCALE
	placeView()
	wrapHint()
	setPhysicsEnabled(true)
	play.auto = auto
	play.ready = true
	play.aiming = false
	play.autoTime = 0
	return true
end

local function forkOnScreen()
	return toScreen(FORK.x, FORK.y)
end

-- Throws a ball from the fork pulled back by (pullX, pullY) pixels.
local function throw(pullX, pullY)
	play.balls = play.balls + 1
	local name = "ball_" .. play.balls
	local fx, fy = forkOnScreen()
	local x, y = toWorld(fx + pullX, fy + pullY)
	createCircle(name, BALL.sprite, x, y, BALL.radius, BALL.density, BALL.friction, BALL.restitution, true, 2)
	objects.world[name].damageFactors = "ball"
	setVelocity(name, -pullX * SPEED_PER_PIXEL, -pullY * SPEED_PER_PIXEL)
	play.thrown[#play.thrown + 1] = name
	play.ready = false
	play.flightTime = 0
	-- Its trail begins with a puff where it leaves the launcher; the previous ball's
	-- trail stays until the next throw.
	startNewTrajectory()
	addPuffToTrajectory(1, x * PIXELS_PER_UNIT, y * PIXELS_PER_UNIT)
	play.flying = name
	play.lastDot = { x = x * PIXELS_PER_UNIT, y = y * PIXELS_PER_UNIT }
	play.hit = false
	playSound("launch")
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

local function updatePlay(dt)
	if play.auto and pressed() then
		play.auto = false
	end
	moveJoints()
	followZoom()
	extendTrail()
	followBall(dt)
	-- The clouds drift slowly across the sky.
	local drift = state.time * 6 % (layout.width / view.scale + 200)
	modifyThemeSprite(CLOUDS[1][1], CLOUDS[1][2] + drift, CLOUDS[1][3], CLOUDS[1][4], CLOUDS[1][4], 0, 1)
	play.flightTime = play.flightTime + dt
	if not play.ready and play.flightTime > FLIGHT_SECONDS then
		play.ready = true
		-- At most two thrown balls stay in the world.
		if #play.thrown > 1 then
			removeObject(table.remove(play.thrown, 1))
		end
	end
	if not play.ready then
		return
	end
	local fx, fy = forkOnScreen()
	if play.auto then
		play.autoTime = play.autoTime + dt
		if play.autoTime > 0.5 then
			play.autoTime = 0
			-- Aimed at the wooden frame, a little higher with each throw.
			throw(-58, 12 + (play.balls % 3) * 4)
		end
		return
	end
	if keyPressed.LBUTTON and math.abs(cursor.x - fx) < 40 and math.abs(cursor.y - fy) < 40 then
		play.aiming = true
	end
	if play.aiming then
		local dx, dy = cursor.x - fx, cursor.y - fy
		local length = math.sqrt(dx * dx + dy * dy)
		if length > MAX_PULL then
			dx, dy = dx * MAX_PULL / length, dy * MAX_PULL / length
		end
		play.pullX, play.pullY = dx, dy
		if keyReleased.LBUTTON or not keyHold.LBUTTON then
			play.aiming = false
			if length > 8 then
				throw(dx, dy)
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

local function drawPlay()
	-- The theme behind the world, the world, then the ground and the grass in front.
	drawBackgroundNative()
	drawGameNative()
	drawForegroundNative()
	-- The world's drawing leaves its scale and scroll behind; the screen's drawing starts afresh.
	setRenderState(0, 0, 1, 1, 0, 0, 0)
	local fx, fy = forkOnScreen()
	local _, groundY = toScreen(0, GROUND_Y)
	res.drawSprite("launcher", fx, groundY + 4, "VPIVOT", "HPIVOT", 28 * view.scale / WORLD_SCALE, 80 * view.scale / WORLD_SCALE)
	if play.ready then
		local px, py = 0, 0
		if play.aiming then
			px, py = play.pullX, play.pullY
		end
		res.drawSprite("ball", fx + px, fy + py, "VPIVOT", "HPIVOT", 30 * view.scale, 30 * view.scale)
	end
	local score = type(scoreTable) == "table" and type(scoreTable.blocks) == "table" and scoreTable.blocks.score or 0
	res.drawString(TEXTS, "SCORE", layout.width - 150, 8, "TOP", "LEFT")
	res.drawString(TEXTS, tostring(math.floor(score)), layout.width - 12, 8, "TOP", "RIGHT")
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
	if keyPressed.KEY_BACK and state.mode == "level" and not levels.menuOpen then
		saveEditedLevel()
	end
	if not levels.menuOpen then
		return false
	end
	local row = keyPressed.LBUTTON and menuRowAt(cursor.x, cursor.y)
	if row then
		levels.menuOpen = false
		startLevel(false, row)
		state.mode = "level"
	end
	return true
end

-- The menu when it is open, the key that opens it, and the last message in a level.
local function drawLevelMenu()
	if state.mode == "level" and state.message then
		res.drawString(TEXTS, state.message, layout.width / 2, layout.height - 40, "TOP", "HCENTER")
	end
	if not levels.menuOpen then
		res.drawString(TEXTS, "MENU_KEY", 8, layout.height - 20, "TOP", "LEFT")
		return
	end
	local left = (layout.width - MENU.width) / 2
	local bottom = MENU.top + MENU.rowHeight * (#LEVELS + 2)
	drawRect(0, 0, 0, 0.75, left, MENU.top, left + MENU.width, bottom, false)
	res.drawString(TEXTS, "LEVEL_MENU", layout.width / 2, MENU.top + 6, "TOP", "HCENTER")
	for i in ipairs(LEVELS) do
		local y = MENU.top + MENU.rowHeight * i
		if i == levels.current then
			drawRect(1, 1, 1, 0.2, left + 8, y + 2, left + MENU.width - 8, y + MENU.rowHeight - 2, false)
		end
		res.drawString(TEXTS, "LEVEL_" .. i, layout.width / 2, y + 6, "TOP", "HCENTER")
	end
	res.drawString(TEXTS, "MENU_HINT", layout.width / 2, bottom - MENU.rowHeight + 6, "TOP", "HCENTER")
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

	if updateLevelMenu() then
		-- The menu has the input this frame.
	elseif state.mode == "title" then
		state.idleTime = state.idleTime + dt
		local tapped = pressed()
		if tapped and type(settings) == "table" and not settings.introSeen then
			-- The intro plays once for each player; the game pauses while it runs.
			settings.introSeen = true
			try(playVideo, INTRO_VIDEO)
		elseif tapped or state.idleTime > IDLE_SECONDS then
			playSound("launch")
			if startLevel(not tapped) then
				state.mode = "level"
			end
		end
	elseif state.mode == "level" then
		updatePlay(dt)
	end

	setRenderState(0, 0, 1, 1, 0, 0, 0)
	if state.mode == "level" and levelOver() then
		finishLevel()
	end
	if state.mode == "level" then
		drawPlay()
		drawRods()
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

-- Posts the level's score as a high score and keeps the player's best for the level.
function finishLevel()
	local score = type(scoreTable) == "table" and type(scoreTable.blocks) == "table" and scoreTable.blocks.score or 0
	postHighscore(LEVEL_BOARD, score, false)
	if type(highscores) == "table" then
		local level = LEVELS[levels.current] or LEVELS[1]
		local best = type(highscores[level]) == "number" and highscores[level] or 0
		if score > best then
			highscores[level] = score
			try(saveLuaFile, "highscores.lua", "highscores", true)
		end
	end
	state.mode = "title"
end

-- Physics callbacks --------------------------------------------------------------------

-- The first block that breaks earns the achievement; the game reports it only once, and
-- the game service keeps it from then on.
local function checkBroken(...)
	local world = objects and objects.world
	if type(world) ~= "table" then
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

function removeBlocks()
	-- Blocks whose strength is gone leave the world after the step that broke them.
	local world = objects and objects.world
	if type(world) ~= "table" then
		return
	end
	for name, object in pairs(world) do
		if type(object) == "table" and type(object.strength) == "number" and object.strength <= 0 then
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
			if type(settings) == "table" then
				settings.blocksBroken = (settings.blocksBroken or 0) + 1
			end
		end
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
	print("Popup: " .. tostring(title) .. ": " .. tostring(message))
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
