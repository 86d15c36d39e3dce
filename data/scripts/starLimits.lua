-- Scores needed for one, two and three stars, per level (read into starTable).
level1 = { 5000, 12000, 20000 }
