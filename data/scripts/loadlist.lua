-- What the game loads at start-up (read into the game's globals).
-- File names are relative to the data folder; each resource is known by its base name.
loadList = {
	spriteSheets = {
		"images/blocks.dat",
		"images/scenery.dat",
		"images/effects.dat",
		"images/masks.dat",
	},
	fonts = {
		"fonts/font_default.dat",
	},
	textGroupSets = {
		"localization/TEXTS_BASIC.dat",
	},
	-- { file, name }: sound clips, read whole into memory.
	sounds = {
		{ "audio/hit_wood.wav", "hit_wood" },
		{ "audio/hit_stone.wav", "hit_stone" },
		{ "audio/launch.wav", "launch" },
	},
	defaultFont = "font_default",
	firstLevel = "level1",
}
