-- Leaderboards of the lite edition (read into leaderboards): our name, the service's category.
totalScore = "demo.lite.leaderboard.total"
level1 = "demo.lite.leaderboard.level1"
level2 = "demo.lite.leaderboard.level2"
