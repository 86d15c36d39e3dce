# Draws one picture of the demo's intro movie as a plain PPM (P3) on standard output:
# a sky that darkens towards the top, the ground, and a ball that flies in an arc
# from the launcher on the left to a block on the right.
#   awk -v frame=N -v frames=COUNT -f intro-frames.awk > frameNN.ppm
BEGIN {
	width = 96; height = 64; ground = 52
	t = frame / (frames - 1)
	bx = 10 + t * 70
	by = 44 - 80 * t * (1 - t)
	printf "P3\n%d %d\n255\n", width, height
	for (y = 0; y < height; y++) {
		line = ""
		for (x = 0; x < width; x++) {
			if ((x - bx) * (x - bx) + (y - by) * (y - by) <= 16) {
				r = 200; g = 40; b = 40
			} else if (x >= 82 && x < 92 && y >= ground - 12 && y < ground) {
				r = 150; g = 100; b = 50
			} else if (y >= ground) {
				r = 70; g = 140; b = 60
			} else {
				r = 90 + y; g = 150 + y; b = 255
			}
			line = line r " " g " " b " "
		}
		print line
	}
}
