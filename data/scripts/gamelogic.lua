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

-- The view: world units are 20 view pixels; the level is shown at this scale, with the
-- ground's top (world y 14) on the ground drawn by drawScenery.
local WORLD_SCALE = 0.8
local GROUND_Y = 14
local IDLE_SECONDS = 1
-- The launcher's fork in world units, the farthest pull in pixels and the speed a
-- pixel of pull gives.
local FORK = { x = 5, y = 9.9 }
local MAX_PULL = 60
local SPEED_PER_PIXEL = 0.45
-- A thrown ball leaves the world this long after its throw; the next one is ready then.
local FLIGHT_SECONDS = 2.5
local BALL = { sprite = "ball", radius = 0.75, density = 3, friction = 0.5, restitution = 0.3 }

-- Materials of the demo's own level (a loaded level brings its block table).
local MATERIALS = {
	wood = { density = 1.0, friction = 0.7, restitution = 0.1, strength = 12, defence = 1 },
	stone = { density = 2.5, friction = 0.9, restitution = 0.0, strength = 30, defence = 4 },
	light = { density = 0.5, friction = 0.3, restitution = 0.2, strength = 4, defence = 0 },
}
-- { sprite, material, x, y, width, height }: a wooden frame on stone feet with light
-- boxes inside and a stone cap, standing on the ground.
local STRUCTURE = {
	{ "stone_box", "stone", 15, 13, 2, 2 },
	{ "wood_pillar", "wood", 17.25, 12.5, 0.5, 3 },
	{ "wood_pillar", "wood", 20.75, 12.5, 0.5, 3 },
	{ "light_box", "light", 19, 13, 2, 2 },
	{ "wood_plank", "wood", 19, 10.75, 4, 0.5 },
	{ "stone_box", "stone", 19, 9.5, 2, 2 },
	{ "light_box", "light", 23.5, 13, 2, 2 },
	{ "light_plank", "light", 23.5, 11.75, 4, 0.5 },
	{ "wood_box", "wood", 23.5, 10.5, 2, 2 },
}

local play = {
	auto = false,     -- the game plays itself until the player presses
	balls = 0,        -- balls thrown, which names them
	ready = true,     -- a ball waits in the launcher
	aiming = false,
	pullX = 0, pullY = 0,
	flightTime = 0,
	autoTime = 0,
	thrown = {},      -- names of balls in the world, oldest first
}

-- The view's top edge in view pixels (its left edge is 0).
local topLeftY = 0

-- A view pixel p shows on the screen at (p - top-left corner) x scale.
local function toScreen(x, y)
	return x * PIXELS_PER_UNIT * WORLD_SCALE, (y * PIXELS_PER_UNIT - topLeftY) * WORLD_SCALE
end

local function toWorld(x, y)
	return x / WORLD_SCALE / PIXELS_PER_UNIT, (y / WORLD_SCALE + topLeftY) / PIXELS_PER_UNIT
end

-- The view's top-left corner in view pixels that puts the ground on the drawn ground.
local function viewTop()
	return GROUND_Y * PIXELS_PER_UNIT - layout.groundTop / WORLD_SCALE
end

local function blockTableOfDemo()
	local multipliers = { wood = 1.0, stone = 0.6, light = 2.0 }
	local keep = { wood = 0.8, stone = 0.5, light = 0.95 }
	return { damageFactors = { ball = { damageMultiplier = multipliers, velocityMultiplier = keep } } }
end

-- Builds the demo's level: the ground and the structure on it.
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
	setLevelLimits(-10, 0, 45, 0)
end

-- Starts the first level: from its file when the game can load levels, else the demo's own.
local function startLevel(auto)
	-- The demo stands its own structure in the world; the level files are for the level
	-- loader's own use.
	buildLevel()
	topLeftY = viewTop()
	setWorldScale(WORLD_SCALE)
	setTopLeft(0, topLeftY)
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
	playSound("launch")
end

local function updatePlay(dt)
	if play.auto and pressed() then
		play.auto = false
	end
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

local function drawPlay()
	-- The world's drawing leaves its scale and scroll behind; the screen's drawing starts afresh.
	try(drawGameNative)
	setRenderState(0, 0, 1, 1, 0, 0, 0)
	local fx, fy = forkOnScreen()
	res.drawSprite("launcher", fx, layout.groundTop + 4)
	if play.ready then
		local px, py = 0, 0
		if play.aiming then
			px, py = play.pullX, play.pullY
		end
		res.drawSprite("ball", fx + px, fy + py, "VPIVOT", "HPIVOT", 30 * WORLD_SCALE, 30 * WORLD_SCALE)
	end
	local score = type(scoreTable) == "table" and type(scoreTable.blocks) == "table" and scoreTable.blocks.score or 0
	res.drawString(TEXTS, "SCORE", layout.width - 150, 8, "TOP", "LEFT")
	res.drawString(TEXTS, tostring(math.floor(score)), layout.width - 12, 8, "TOP", "RIGHT")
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

	if state.mode == "title" then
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
	drawScenery()
	if state.mode == "level" and levelOver() then
		finishLevel()
	end
	if state.mode == "level" then
		drawPlay()
		return
	end
	drawTitleBlocks()
	drawLauncher()
	drawTexts()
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

-- Posts the level's score as a high score and keeps the player's best.
function finishLevel()
	local score = type(scoreTable) == "table" and type(scoreTable.blocks) == "table" and scoreTable.blocks.score or 0
	postHighscore(LEVEL_BOARD, score, false)
	if type(highscores) == "table" then
		local best = type(highscores.level1) == "number" and highscores.level1 or 0
		if score > best then
			highscores.level1 = score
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
			try(removeObject, name)
		end
	end
end

function birdCollision(first, second, impact, damage)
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
