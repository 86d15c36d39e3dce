-- Block definitions, damage factors and themes (read into blockTable). Sizes are
-- world units (20 view pixels each); strength is a block's hit points, defence is
-- taken off every impact. A ball thrown at full pull hits a block with an impact of
-- about 13 times the block's damage multiplier: it breaks a light block and a
-- wooden one at a throw, and a stone box at one or two, so a level is cleared in a
-- handful of throws.
blocks = {
	wood_box     = { shape = "box", sprite = "wood_box",     width = 2,   height = 2,   material = "wood",  density = 1.0, friction = 0.7, restitution = 0.1, strength = 12, defence = 1 },
	wood_plank   = { shape = "box", sprite = "wood_plank",   width = 4,   height = 0.5, material = "wood",  density = 1.0, friction = 0.7, restitution = 0.1, strength = 8,  defence = 1 },
	wood_pillar  = { shape = "box", sprite = "wood_pillar",  width = 0.5, height = 3,   material = "wood",  density = 1.0, friction = 0.7, restitution = 0.1, strength = 8,  defence = 1 },
	stone_box    = { shape = "box", sprite = "stone_box",    width = 2,   height = 2,   material = "stone", density = 2.5, friction = 0.9, restitution = 0.0, strength = 18, defence = 2 },
	stone_plank  = { shape = "box", sprite = "stone_plank",  width = 4,   height = 0.5, material = "stone", density = 2.5, friction = 0.9, restitution = 0.0, strength = 12, defence = 2 },
	stone_pillar = { shape = "box", sprite = "stone_pillar", width = 0.5, height = 3,   material = "stone", density = 2.5, friction = 0.9, restitution = 0.0, strength = 12, defence = 2 },
	light_box    = { shape = "box", sprite = "light_box",    width = 2,   height = 2,   material = "light", density = 0.5, friction = 0.3, restitution = 0.2, strength = 5,  defence = 0 },
	light_plank  = { shape = "box", sprite = "light_plank",  width = 4,   height = 0.5, material = "light", density = 0.5, friction = 0.3, restitution = 0.2, strength = 3,  defence = 0 },
	light_pillar = { shape = "box", sprite = "light_pillar", width = 0.5, height = 3,   material = "light", density = 0.5, friction = 0.3, restitution = 0.2, strength = 3,  defence = 0 },
	-- Fixed pieces that the joints of the second level hang from and turn on: without a
	-- strength they never break.
	stone_beam   = { shape = "box", sprite = "stone_plank",  width = 4,   height = 0.5, material = "stone", density = 0,   friction = 0.9, restitution = 0.0 },
	stone_post   = { shape = "box", sprite = "stone_pillar", width = 0.5, height = 3,   material = "stone", density = 0,   friction = 0.9, restitution = 0.0 },
	-- The ground every level stands on, its top on the horizon: a level that lists
	-- none gets it at its usual place; a saved level keeps it as it was.
	ground       = { shape = "box", sprite = "", width = 80, height = 2, material = "ground", density = 0, friction = 0.8, restitution = 0.0, zOrder = 0 },
	wheel        = { shape = "circle", sprite = "wheel", radius = 1.25, material = "wood", density = 1.0, friction = 0.9, restitution = 0.1 },
}

-- Projectiles: "damageFactors" names their entry below.
projectiles = {
	ball       = { shape = "circle", sprite = "ball",       radius = 0.75, density = 3.0, friction = 0.5, restitution = 0.3, damageFactors = "ball" },
	ball_small = { shape = "circle", sprite = "ball_small", radius = 0.5,  density = 4.0, friction = 0.5, restitution = 0.4, damageFactors = "ball" },
}

damageFactors = {
	ball = {
		damageMultiplier = { wood = 1.0, stone = 0.8, light = 2.0 },
		velocityMultiplier = { wood = 0.8, stone = 0.5, light = 0.95 },
	},
}

-- Themes: colours 0..255; a layer is { sheet, sprite, parallax, scale, tiled, x }. Layers
-- stand on the horizon, world y 0: the level's ground has its top there.
themes = {
	meadow = {
		-- The sky's own top colour, for whatever the sky leaves uncovered.
		color = { r = 86, g = 152, b = 226 },
		groundColor = { r = 104, g = 72, b = 42 },
		bgLayers = {
			{ "scenery", "sky", 0.0, 1.5, true },
			{ "scenery", "hills", 0.3, 1.0, true },
		},
		fgLayers = {
			{ "scenery", "ground", 1.0, 1.0 },
			{ "scenery", "grass", 1.25, 1.0 },
		},
	},
}
