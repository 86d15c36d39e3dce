/*
 * Builds the text of a particle system description from a fixed list of valid lines. Each line's
 * key is looked up in lower case among the changes, which may replace its value or drop the line;
 * changes that match no line are appended at the end.
 */
#include "DescriptionFile.h"

#include <utility>
#include <vector>

namespace hgrtest
{

std::string descriptionText(const Changes& changes)
{
	// In the order the reader takes them, with the case and spacing a person would write.
	static const std::vector<std::pair<std::string, std::string>> s_lines = {
		{"SystemMaxEmissions", "1"},
		{"SystemRate", "CONSTANT 1"},
		{"SystemStopTime", "CONSTANT 5"},
		{"SystemLifeTime", "RANGE 2 2"},
		{"EmissionMaxParticles", "1"},
		{"EmissionRate", "constant 10"},
		{"EmissionStopTime", "CONSTANT 1"},
		{"EmissionLifeTime", "CONSTANT 2"},
		{"EmissionPosition", "POINT 0 0 0"},
		{"ParticleLifeTime", "RANGE 0.5 1"},
		{"ParticleStartVelocity", "SPHERE 0 0 0 1 2"},
		{"ParticleStartPosition", "POINT 0 0 0"},
		{"ParticleStartSize", "CONSTANT 1"},
		{"ParticleEndSize", "CONSTANT 2"},
		{"ParticleStartAlpha", "CONSTANT 1"},
		{"ParticleEndAlpha", "CONSTANT 0"},
		{"ParticleStartColor", "POINT 1 1 1"},
		{"ParticleEndColor", "POINT 1 0 0"},
		{"ParticleSpriteElasticity", "CONSTANT 0"},
		{"ParticleSpriteRotation", "CONSTANT 0"},
		{"ParticleSpriteStartRotationSpeed", "CONSTANT 0"},
		{"ParticleSpriteEndRotationSpeed", "CONSTANT 3"},
		{"Gravity", "-9.5"},
		{"Wind", "1 0 0.5"},
		{"TextureFrameRate", "10"},
		{"TextureFrames", "4"},
		{"TextureAnimation", "LOOP"},
		{"TextureView", "CAMERAUP"},
		{"EmissionLimitKill", "OLDEST"},
		{"SystemLimitKill", "NONE"},
		{"ParticleUpdateAlways", "false"},
		{"TextureName", "fire.png"},
		{"ShaderName", "glow"},
	};

	std::string text = "-- a particle system\n";
	// A working copy, from which used changes are struck out. What remains after the loop has no
	// line in the list.
	Changes left = changes;
	for (const auto& line : s_lines)
	{
		std::string key = line.first;
		// Keys in the changes have to be lower case: "textureframes" replaces the line
		// "TextureFrames = 4" in its place, while "TextureFrames" would match nothing and add a
		// second line at the end.
		for (char& c : key)
			c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
		std::string value = line.second;
		const auto change = left.find(key);
		if (change != left.end())
		{
			value = change->second;
			// Without this the change would be written twice, here and among the extras.
			left.erase(change);
		}
		if (!value.empty())
			text += line.first + " = " + value + "\n";
	}
	// Keys the valid file does not hold (the optional ones) go at the end.
	for (const auto& extra : left)
		if (!extra.second.empty())
			text += extra.first + " = " + extra.second + "\n";
	return text;
}

} // hgrtest
