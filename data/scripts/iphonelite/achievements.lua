-- Achievements of the lite edition (read into the game's globals).
achievements = {
	firstLaunch = { id = "demo.lite.achievement.firstlaunch", icon = "ball" },
	firstLevel = { id = "demo.lite.achievement.firstlevel", icon = "wood_box" },
	stoneBreaker = { id = "demo.lite.achievement.stonebreaker", icon = "stone_box" },
	-- Title and text are what the local game service shows on its achievements screen.
	firstBlock = { id = "demo.lite.achievement.firstblock", icon = "wood_box", title = "Block Breaker",
		achievedText = "You broke your first block." },
}
