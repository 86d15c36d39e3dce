-- The demo's first level: a small wooden and stone structure on the ground, with the
-- launcher on the left. Positions are body centres in world units, y growing down;
-- the ground's top is at y = 0, the horizon of the theme. The physics world keeps a
-- skin of 0.1 units about every block and lets two sink 0.05 into each other's: a block
-- rests 0.15 above the one under it, or the ground, and each is laid where it rests, so
-- that the level stands still from its first step.
theme = "meadow"
doNotWaitForMovingObjects = false
-- Balls the level gives: first tries by hand took five and eight throws, the game
-- playing by itself six.
counts = { balls = 9 }
-- Where the projectile waits in the launcher, and where the camera looks at the blocks.
birdCameraData = { x = 4, y = -3.5 }
castleCameraData = { x = 19, y = -4 }
joints = {}
themeSprites = {}
world = {
	stone_box_1   = { name = "stone_box_1",   definition = "stone_box",   x = 15,    y = -1.15, angle = 0 },
	wood_pillar_1 = { name = "wood_pillar_1", definition = "wood_pillar", x = 17.25, y = -1.65, angle = 0 },
	wood_pillar_2 = { name = "wood_pillar_2", definition = "wood_pillar", x = 20.75, y = -1.65, angle = 0 },
	wood_plank_1  = { name = "wood_plank_1",  definition = "wood_plank",  x = 19,    y = -3.55, angle = 0 },
	stone_box_2   = { name = "stone_box_2",   definition = "stone_box",   x = 19,    y = -4.95, angle = 0 },
	wood_box_1    = { name = "wood_box_1",    definition = "wood_box",    x = 19,    y = -1.15, angle = 0 },
	light_box_1   = { name = "light_box_1",   definition = "light_box",   x = 23.5,  y = -1.15, angle = 0 },
	light_plank_1 = { name = "light_plank_1", definition = "light_plank", x = 23.5,  y = -2.55, angle = 0 },
}
