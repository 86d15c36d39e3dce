-- The demo game's logic. It runs with the game's own table as its globals: the game's
-- functions, the values the game publishes (screenWidth, keyPressed, settings, ...) and
-- the data tables read at start-up (loadList, starTable, particleTable, leaderboards,
-- achievements) are plain globals here; the standard library and "res" are reached
-- through _G.
--
-- For now the demo shows its title screen, drawn with "res" alone. A tap tries to start
-- the first level; the game functions that level play needs (loading levels, bodies,
-- world drawing) arrive with later versions of the game, so every call to one of them is
-- guarded and the title screen stays until they work.

local _G = _G
local res = _G.res
local math = _G.math
local pairs = _G.pairs
local ipairs = _G.ipairs
local pcall = _G.pcall
local type = _G.type
local tostring = _G.tostring

local TEXTS = "TEXTS_BASIC"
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

-- Starts the first level when the game can load and build levels; false otherwise.
local function startLevel()
	local list = loadList or {}
	if not try(loadLevelFile, (levelPath or "levels") .. "/" .. (list.firstLevel or "level1"), "") then
		return false
	end
	local ok, status = pcall(getLoadStatus)
	if not ok or type(status) ~= "table" or (status.status ~= 1 and status.status ~= 2) then
		return false
	end
	return try(loadLevel, list.firstLevel or "level1") and type(loadedObjects) == "table"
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

	if state.mode == "title" and pressed() then
		playSound("launch")
		if startLevel() then
			state.mode = "level"
		else
			state.message = "LEVEL_NOT_READY"
			state.messageTime = 2.5
		end
	end

	drawScenery()
	-- Building the level's bodies from loadedObjects comes with the game's physics; until
	-- the world draws itself, the title screen stays up.
	if state.mode == "level" and try(drawGameNative) then
		return
	end
	drawTitleBlocks()
	drawLauncher()
	drawTexts()
end

-- Physics callbacks --------------------------------------------------------------------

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
	if damage > 0 then
		playSound("hit_wood")
	end
end

function blockCollision(first, second, impact, damaged)
	if damaged then
		playSound("hit_stone")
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

-- Game service, advertising and video callbacks: the demo shows no screens of its own for
-- them yet (the game keeps gameCenterEnabled and the other values up to date itself).

function enableGameCenter() end
function disableGameCenter() end
function hideLoadingInitGameCenter() end
function showAchievementPopUp() end
function setIndicatorPositions() end
function hideLoadingLeaderboards() end
function hideLoadingAchievements() end
function fullScreenAdDismissed() end
function fullScreenVideoDismissed() end
function requestAdSuccesful() end
function requestAdFailed() end
