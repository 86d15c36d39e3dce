-- Achievements of the lite edition (read into the game's globals).
achievements = {
	firstLaunch = { id = "demo.lite.achievement.firstlaunch", icon = "ball" },
	firstLevel = { id = "demo.lite.achievement.firstlevel", icon = "wood_box" },
	stoneBreaker = { id = "demo.lite.achievement.stonebreaker", icon = "stone_box" },
}
