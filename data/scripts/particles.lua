-- Sprite particle effects (read into particleTable). Velocities are view pixels per
-- second, spins radians per second, angles degrees, lifetimes seconds.
particles = {
	woodChips = {
		sheet = "blocks",
		sprites = { "chip_wood" },
		minVelX = -120, maxVelX = 120,
		minVelY = -220, maxVelY = -60,
		gravityX = 0, gravityY = 500,
		minAngleVel = -8, maxAngleVel = 8,
		minScaleBegin = 0.8, maxScaleBegin = 1.2,
		minScaleEnd = 0.4, maxScaleEnd = 0.6,
		lifeTime = 0.9,
	},
	stoneChips = {
		sheet = "blocks",
		sprites = { "chip_stone" },
		minVelX = -90, maxVelX = 90,
		minVelY = -160, maxVelY = -40,
		gravityX = 0, gravityY = 600,
		minAngleVel = -4, maxAngleVel = 4,
		minScaleBegin = 0.7, maxScaleBegin = 1.1,
		minScaleEnd = 0.5, maxScaleEnd = 0.7,
		lifeTime = 0.8,
	},
	dust = {
		sheet = "blocks",
		sprites = { "puff" },
		minVelX = -20, maxVelX = 20,
		minVelY = -30, maxVelY = -10,
		gravityX = 0, gravityY = 0,
		minAngleVel = -1, maxAngleVel = 1,
		minScaleBegin = 0.5, maxScaleBegin = 0.8,
		minScaleEnd = 1.4, maxScaleEnd = 1.8,
		lifeTime = 0.6,
		randomizeBirthPosition = false,
	},
}
