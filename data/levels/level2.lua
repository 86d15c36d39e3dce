-- The demo's second level: things that move on joints. A wooden plank hangs from a
-- stone beam on two rigid rods with a box riding on it, still until a ball or a block
-- strikes it; a wheel turns on a motor under a light box, a lift goes up and down
-- between its limits, and two welded boxes stand as one. Positions are body centres
-- in world units, y growing down; the ground's top is at y = 0. Joint anchors are
-- body-local points (coordType 2).
--
-- Left alone, nothing of it breaks: blocks take damage whenever they begin to touch,
-- and a light block, whose defence is 0, at the slightest touch. So the light box on
-- the wheel slides on the axle (the keel), which keeps it upright on the turning
-- wheel instead of letting it be thrown off; and the lift turns at its top slowly
-- enough that its box never leaves it. The box flies on as the lift turns, and rises
-- from it by v * v / 10 at a speed v; two blocks rest 0.15 apart and touch until 0.2
-- (a skin of 0.1 each), so at 0.5 it rises 0.025 and the two never begin to touch
-- again, where at 1.5 it rose 0.225 and both wore away at every turn.
theme = "meadow"
doNotWaitForMovingObjects = true
-- Balls the level gives: the game playing by itself takes five throws.
counts = { balls = 10 }
birdCameraData = { x = 4, y = -3.5 }
castleCameraData = { x = 20, y = -5 }
themeSprites = {}
world = {
	beam       = { name = "beam",       definition = "stone_beam",  x = 14,   y = -9.5,  angle = 0 },
	swing      = { name = "swing",      definition = "wood_plank",  x = 14,   y = -5.5,  angle = 0 },
	rider      = { name = "rider",      definition = "wood_box",    x = 14,   y = -6.75, angle = 0 },
	axle       = { name = "axle",       definition = "stone_post",  x = 19,   y = -1.5,  angle = 0 },
	wheel      = { name = "wheel",      definition = "wheel",       x = 19,   y = -3,    angle = 0 },
	passenger  = { name = "passenger",  definition = "light_box",   x = 19,   y = -5.25, angle = 0 },
	shaft      = { name = "shaft",      definition = "stone_post",  x = 23.5, y = -1.5,  angle = 0 },
	lift       = { name = "lift",       definition = "light_plank", x = 23.5, y = -3.25, angle = 0 },
	cargo      = { name = "cargo",      definition = "light_box",   x = 23.5, y = -4.5,  angle = 0 },
	column_low = { name = "column_low", definition = "wood_box",    x = 27.5, y = -1,    angle = 0 },
	column_top = { name = "column_top", definition = "stone_box",   x = 27.5, y = -3,    angle = 0 },
}
joints = {
	rod_left = { name = "rod_left", type = 1, end1 = "beam", end2 = "swing", coordType = 2,
		x1 = -1.5, y1 = 0, x2 = -1.5, y2 = 0, frequency = 0 },
	rod_right = { name = "rod_right", type = 1, end1 = "beam", end2 = "swing", coordType = 2,
		x1 = 1.5, y1 = 0, x2 = 1.5, y2 = 0, frequency = 0 },
	motor = { name = "motor", type = 3, end1 = "axle", end2 = "wheel", x1 = 0, y1 = -1.5, x2 = 0, y2 = 0,
		motor = true, motorSpeed = 2.5, maxTorque = 3000 },
	lift = { name = "lift", type = 4, end1 = "shaft", end2 = "lift", x1 = 0, y1 = -1.75, x2 = 0, y2 = 0,
		worldAxisX = 0, worldAxisY = 1, lowerLimit = -4, upperLimit = 0, motorSpeed = -0.5, maxTorque = 500,
		backAndForth = true },
	keel = { name = "keel", type = 4, end1 = "axle", end2 = "passenger", x1 = 0, y1 = -1.5, x2 = 0, y2 = 0,
		worldAxisX = 0, worldAxisY = 1, motor = false, limit = false, backAndForth = false },
	weld = { name = "weld", type = 2, end1 = "column_low", end2 = "column_top", x1 = 0, y1 = -1, x2 = 0, y2 = 1 },
}
