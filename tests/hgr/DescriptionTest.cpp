/*
 * Tests how a particle system description is read from a text file and then checked for
 * consistency. Most tests take the valid text of descriptionText(), change a few keys, write it to
 * fx.txt in a temporary folder and parse it through the fixture's read(). The fixture's failure()
 * adds check() and turns the first IOException into its message, so that tables can list a change
 * beside the expected text. Reading rejects missing keys and malformed values, while check()
 * rejects values that parse but are out of range or do not fit together.
 */
#include "DescriptionFile.h"

#include <hgr/ParticleSystemDescription.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>
#include <lang/String.h>
#include <support/TempFolder.h>
#include <gtest/gtest.h>
#include <cstring>
#include <string>

using hgr::ParticleSystem;
using hgrtest::Changes;
using hgrtest::descriptionText;
typedef hgr::ParticleSystem::Description Description;

namespace
{

/** A stream that announces more bytes than it delivers. */
class ShortStream : public io::InputStream
{
public:
	// The first call hands out at most 3 bytes and later calls return 0, as at the end of a
	// stream, although available() announced 100 before.
	int read(void* buffer, int count) override
	{
		const int n = count < 3 ? count : 3;
		std::memset(buffer, 'x', static_cast<size_t>(n));
		m_left -= n;
		return m_delivered++ ? 0 : n;
	}
	bool seek(int, SeekMode) override { return false; }
	int available() const override { return m_left; }
	lang::String toString() const override { return "short.txt"; }

private:
	int m_left = 100;
	int m_delivered = 0;
};

class DescriptionTest : public ::testing::Test
{
protected:
	// Googletest builds a new fixture for each test, so each one has its own folder object. Within
	// a test, a further read() writes fx.txt again.
	testsupport::TempFolder folder;

	/** Writes the text as fx.txt and reads it into description; returns the file's path. */
	std::string read(Description& description, const std::string& text)
	{
		const std::string path = folder.write("fx.txt", text);
		io::FileInputStream in(path.c_str());
		description.read(&in);
		return path;
	}

	/** The message of the first failure of reading and checking, or "" when the file is valid. */
	std::string failure(const Changes& changes)
	{
		try
		{
			Description description;
			// The argument is evaluated first, so the file is read before it is checked. The
			// returned path stays alive until check() returns, which is why c_str() can be passed
			// on directly.
			description.check(read(description, descriptionText(changes)).c_str());
			return "";
		}
		catch (const io::IOException& e)
		{
			// Copied into a std::string before the exception object goes away. Other exception
			// types are not caught here and fail the test.
			return e.getMessage().format().c_str();
		}
	}

	/** The message with {0} replaced by the file's path. */
	std::string named(const std::string& message) const
	{
		const std::string path = folder.file("fx.txt");
		std::string text = message;
		// The search starts again from the front after each replacement, so it ends only if the
		// path itself contains no {0}. An empty message stays empty and matches the result of
		// failure() for a valid file.
		for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}"))
			text.replace(at, 3, path);
		return text;
	}
};

} // namespace

TEST_F(DescriptionTest, ConstructorLeavesEveryEnumerationInvalidButTheEmissionKill)
{
	// The invalid values let check() notice an enumeration that was never set. emissionLimitKill
	// starts at KILL_NONE instead, so leaving it alone does not count as an error.
	Description description;
	EXPECT_EQ(0, description.systemMaxEmissions);
	EXPECT_EQ(math::Domain::DOMAIN_NONE, description.systemRate.type());
	EXPECT_EQ(ParticleSystem::ANIMATION_INVALID, description.textureAnimation);
	EXPECT_EQ(ParticleSystem::VIEW_INVALID, description.particleView);
	EXPECT_EQ(ParticleSystem::KILL_NONE, description.emissionLimitKill);
	EXPECT_EQ(nullptr, description.texture.ptr());
	EXPECT_TRUE(description.frameOffsets.empty());
}

TEST_F(DescriptionTest, ReadsEveryKeyOfAValidFile)
{
	Description description;
	// Five keys are set here. The other expected values, such as gravity -9.5 and 4 texture
	// frames, come from the base text, so changing descriptionText() affects this test too.
	read(description, descriptionText({{"systemlimitkill", "RANDOM"}, {"textureview", "WORLDUP"},
		{"textureanimation", "LIFE"}, {"particleupdatealways", "Yes"}, {"shadername", "fx/glow shader"}}));
	EXPECT_EQ(1, description.systemMaxEmissions);
	EXPECT_EQ(math::Domain::DOMAIN_CONSTANT, description.systemStopTime.type());
	EXPECT_EQ(5.f, description.systemStopTime.getParameter(0));
	EXPECT_EQ(math::Domain::DOMAIN_CONSTANT, description.emissionRate.type()) << "type words in any case";
	EXPECT_EQ(math::Domain::DOMAIN_SPHERE, description.particleStartVelocity.type());
	const float sphere[] = {0.f, 0.f, 0.f, 1.f, 2.f};
	for (int i = 0; i < 5; ++i)
		EXPECT_EQ(sphere[i], description.particleStartVelocity.getParameter(i)) << i;
	EXPECT_EQ(math::Domain::DOMAIN_POINT, description.particleEndColor.type());
	EXPECT_EQ(0.f, description.particleEndColor.getParameter(1));
	EXPECT_EQ(3.f, description.particleSpriteEndRotationSpeed.getParameter(0));
	EXPECT_EQ(-9.5f, description.gravity);
	EXPECT_EQ(math::float3(1.f, 0.f, 0.5f), description.wind);
	EXPECT_EQ(10.f, description.textureFrameRate);
	EXPECT_EQ(4, description.textureFrames);
	EXPECT_EQ(ParticleSystem::ANIMATION_LIFE, description.textureAnimation);
	// The key is called textureview, but the value ends up in particleView.
	EXPECT_EQ(ParticleSystem::VIEW_WORLDUP, description.particleView);
	EXPECT_EQ(ParticleSystem::KILL_OLDEST, description.emissionLimitKill);
	EXPECT_EQ(ParticleSystem::KILL_RANDOM, description.systemLimitKill);
	EXPECT_TRUE(description.particleUpdateAlways);
	EXPECT_EQ(lang::String("fire.png"), description.textureName);
	EXPECT_EQ(lang::String("fx/glow shader"), description.shaderName) << "text is taken whole";
	EXPECT_FALSE(description.particleAlignedToUserNormal) << "absent: false";
	EXPECT_EQ(math::float3(0.f, 1.f, 0.f), description.particleUserNormal) << "absent: up";
}

TEST_F(DescriptionTest, ReadsTheOptionalUserNormal)
{
	Description description;
	// Only the first three numbers form the vector; the word after them is ignored. "TRUE" here
	// and "Yes" above show two accepted spellings of a true boolean.
	read(description, descriptionText({{"particlealignedtousernormal", "TRUE"}, {"particleusernormal", "0 0 -1 extra"}}));
	EXPECT_TRUE(description.particleAlignedToUserNormal);
	EXPECT_EQ(math::float3(0.f, 0.f, -1.f), description.particleUserNormal);
}

TEST_F(DescriptionTest, DomainsTakeAsManyNumbersAsTheirTypeAndZeroForMissingOnes)
{
	// Each type takes a fixed count of numbers. RANGE takes two, so "RANGE 1" gives 1 and 0, and
	// in the third case -1.5e1 is read as -15 while 7 and 8 are dropped. NONE takes none, so its 4
	// is ignored. Extra blanks between the words do no harm.
	const struct
	{
		const char* value;
		math::Domain::DomainType type;
		float p0;
		float p1;
	} cases[] = {
		{"range 1 2", math::Domain::DOMAIN_RANGE, 1.f, 2.f},
		{"RANGE 1", math::Domain::DOMAIN_RANGE, 1.f, 0.f},
		{"Range   -1.5e1 2.25 7 8", math::Domain::DOMAIN_RANGE, -15.f, 2.25f},
		{"NONE 4", math::Domain::DOMAIN_NONE, 0.f, 0.f},
		{"point_2d 3 4", math::Domain::DOMAIN_POINT_2D, 3.f, 4.f},
	};
	for (const auto& test : cases)
	{
		Description description;
		read(description, descriptionText({{"systemrate", test.value}}));
		EXPECT_EQ(test.type, description.systemRate.type()) << test.value;
		EXPECT_EQ(test.p0, description.systemRate.getParameter(0)) << test.value;
		EXPECT_EQ(test.p1, description.systemRate.getParameter(1)) << test.value;
	}
}

TEST_F(DescriptionTest, ReadFailuresNameTheKeyAndTheFile)
{
	// An empty value in the changes removes the key from the text, and an empty message means the
	// file is valid. Kill words must match in case, so "oldest" fails, unlike the type words of
	// domains. Words are compared whole, so "LOOPS" and "ranges" fail, but "LOOP " passes because
	// the trailing blank is trimmed.
	const struct
	{
		Changes changes;
		const char* message;
	} cases[] = {
		{{{"systemrate", "ranges 1 2"}}, "Invalid value domain type string in variable systemrate in file {0}"},
		{{{"systemrate", "RANGE 1 .x"}}, "Failed to parse value domain systemrate in file {0}"},
		{{{"wind", "1 2e+x 3"}}, "Failed to parse 3-vector wind in file {0}"},
		{{{"particleusernormal", ".z 0 1"}}, "Failed to parse 3-vector particleusernormal in file {0}"},
		{{{"emissionlimitkill", "oldest"}}, "Failed to read KillType emissionlimitkill from {0}"},
		{{{"textureview", "UP"}}, "Failed to read ViewType textureview from {0}"},
		{{{"textureanimation", "LOOP "}}, ""},
		{{{"textureanimation", "LOOPS"}}, "Failed to read AnimationType textureanimation from {0}"},
		{{{"particleupdatealways", "maybe"}}, "Failed to parse boolean particleupdatealways from \"{0}\""},
		{{{"textureframes", "4.5"}}, "Failed to parse integer textureframes from \"{0}\" (number is not integer)"},
		// A required key that is missing: named, whatever the form of its value.
		{{{"systemmaxemissions", ""}}, "Failed to parse number, no key systemmaxemissions in \"{0}\""},
		{{{"particlelifetime", ""}}, "Failed to parse value domain, no key particlelifetime in \"{0}\""},
		{{{"wind", ""}}, "Failed to parse 3-vector, no key wind in \"{0}\""},
		{{{"systemlimitkill", ""}}, "Failed to parse KillType, no key systemlimitkill in \"{0}\""},
		{{{"textureview", ""}}, "Failed to parse ViewType, no key textureview in \"{0}\""},
		{{{"textureanimation", ""}}, "Failed to parse AnimationType, no key textureanimation in \"{0}\""},
		{{{"texturename", ""}}, "Failed to parse text, no key texturename in \"{0}\""},
		{{{"shadername", ""}}, "Failed to parse text, no key shadername in \"{0}\""},
		{{{"particleupdatealways", ""}}, "Failed to parse boolean, no key particleupdatealways in \"{0}\""},
	};
	for (const auto& test : cases)
		EXPECT_EQ(named(test.message), failure(test.changes)) << test.message;
}

TEST_F(DescriptionTest, ABlankDomainIsRefused)
{
	// The parser trims a value, so blanks reach the reader only inside the text.
	Description description;
	// Written without the read() helper, which would throw before returning the path needed for
	// the expected message. The line follows a complete description, so the blank value is the
	// last one given for systemrate.
	const std::string path = folder.write("fx.txt", descriptionText() + "systemrate = \t\n");
	io::FileInputStream in(path.c_str());
	try
	{
		description.read(&in);
		FAIL() << "a blank domain was read";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ("Failed to value domain type string from variable systemrate in file " + path,
			std::string(e.getMessage().format().c_str()));
	}
}

TEST_F(DescriptionTest, AFailedReadKeepsWhatWasReadBeforeAndMarksTheBadWordInvalid)
{
	Description description;
	// The keys are read in a fixed order, with textureframes and textureanimation before
	// textureview and emissionlimitkill after it. The base text says OLDEST for the last one, so
	// KILL_NONE below proves that reading stopped. A caller must not use a description whose
	// read() threw, since it is only partly filled.
	EXPECT_THROW(read(description, descriptionText({{"textureview", "camera"}})), io::IOException);
	EXPECT_EQ(4, description.textureFrames);
	EXPECT_EQ(ParticleSystem::ANIMATION_LOOP, description.textureAnimation);
	EXPECT_EQ(ParticleSystem::VIEW_INVALID, description.particleView);
	EXPECT_EQ(ParticleSystem::KILL_NONE, description.emissionLimitKill) << "not reached";
}

TEST_F(DescriptionTest, ChecksTheRulesInOrder)
{
	const std::string none;
	// The limits are inclusive: 2 * 5461 = 10922 passes and 2 * 5462 = 10924 does not. Both
	// factors are limited before they are multiplied, so the product is at most 119290084 and fits
	// in an int. Frame counts must be squares of positive integers up to 65536 = 256 * 256; 257 *
	// 257 = 66049 is too many. Elasticity counts as used by its domain type, since "RANGE 0 0"
	// conflicts with rotation too. The last case shows that the frame rate is checked before the
	// frame count.
	const struct
	{
		Changes changes;
		std::string message;
	} cases[] = {
		{{}, none},
		{{{"systemmaxemissions", "10922"}}, none},
		{{{"systemmaxemissions", "10923"}},
			"Invalid value in \"{0}\": SystemMaxEmissions=10923 (out-of-range, max is 10922)"},
		{{{"systemmaxemissions", "0"}}, "Invalid value in \"{0}\": SystemMaxEmissions=0 (out-of-range, max is 10922)"},
		{{{"emissionmaxparticles", "10922"}}, none},
		{{{"emissionmaxparticles", "10923"}}, "Invalid value in \"{0}\": MaxParticles=10923 (out-of-range, max is 10922)"},
		{{{"emissionmaxparticles", "0"}}, "Invalid value in \"{0}\": MaxParticles=0 (out-of-range, max is 10922)"},
		{{{"systemmaxemissions", "2"}, {"emissionmaxparticles", "5461"}}, none},
		{{{"systemmaxemissions", "2"}, {"emissionmaxparticles", "5462"}},
			"Invalid value in \"{0}\": SystemMaxEmissions*MaxParticles=10924 (out-of-range, max is 10922)"},
		{{{"systemmaxemissions", "10922"}, {"emissionmaxparticles", "10922"}},
			"Invalid value in \"{0}\": SystemMaxEmissions*MaxParticles=119290084 (out-of-range, max is 10922)"},
		{{{"textureframes", "1"}}, none},
		{{{"textureframes", "9"}}, none},
		{{{"textureframes", "16"}}, none},
		{{{"textureframes", "25"}}, none},
		{{{"textureframes", "0"}}, "Invalid value in \"{0}\": TextureFrames=0 (not square of integer)"},
		{{{"textureframes", "2"}}, "Invalid value in \"{0}\": TextureFrames=2 (not square of integer)"},
		{{{"textureframes", "8"}}, "Invalid value in \"{0}\": TextureFrames=8 (not square of integer)"},
		{{{"textureframes", "-4"}}, "Invalid value in \"{0}\": TextureFrames=-4 (not square of integer)"},
		{{{"textureframes", "65536"}}, none},
		{{{"textureframes", "66049"}}, "Invalid value in \"{0}\": TextureFrames=66049 (out-of-range, max is 65536)"},
		{{{"textureframerate", "0"}}, none},
		{{{"textureframerate", "100"}}, none},
		{{{"textureframerate", "-0.5"}}, "Invalid value in \"{0}\": textureFrameRate=-0.5 (out-of-range 0-100)"},
		{{{"textureframerate", "100.5"}}, "Invalid value in \"{0}\": textureFrameRate=100.5 (out-of-range 0-100)"},
		{{{"emissionlimitkill", "OLDEST"}}, none},
		{{{"particlespriterotation", "RANGE 0 1"}}, none},
		{{{"particlespriteelasticity", "CONSTANT 0.5"}}, none},
		{{{"particlespriteelasticity", "CONSTANT 0.5"}, {"particlespritestartrotationspeed", "CONSTANT 1"}},
			"Invalid combination in \"{0}\": Sprite rotation and elasticity are mutually exclusive"},
		{{{"particlespriteelasticity", "RANGE 0 0"}, {"particlespriterotation", "CONSTANT 1"}},
			"Invalid combination in \"{0}\": Sprite rotation and elasticity are mutually exclusive"},
		{{{"particlespriteelasticity", "CONSTANT 0.5"}, {"particlespriteendrotationspeed", "CONSTANT 9"}}, none},
		{{{"particlespriteelasticity", "CONSTANT 0.5"}, {"particlealignedtousernormal", "true"}},
			"Invalid combination in \"{0}\": particleAlignedToUserNormal and elasticity are mutually exclusive"},
		// Only the first broken rule is told.
		{{{"systemmaxemissions", "0"}, {"textureframes", "2"}},
			"Invalid value in \"{0}\": SystemMaxEmissions=0 (out-of-range, max is 10922)"},
		{{{"textureframes", "2"}, {"textureframerate", "200"}},
			"Invalid value in \"{0}\": textureFrameRate=200 (out-of-range 0-100)"},
	};
	for (const auto& test : cases)
	{
		// Lists the changes as "key=value " pairs, because several cases expect the same empty
		// message and could not be told apart by it.
		std::string label;
		for (const auto& change : test.changes)
			label += change.first + "=" + change.second + " ";
		EXPECT_EQ(named(test.message), failure(test.changes)) << label;
	}
}

TEST_F(DescriptionTest, CheckRefusesInvalidEnumerationsWithTheirOwnTexts)
{
	const struct
	{
		// Lambdas without captures convert to this plain function pointer. The bad value is set by
		// hand because read() already throws on an unknown word, so check() would not get to see
		// it.
		void (*spoil)(Description&);
		const char* message;
	} cases[] = {
		{[](Description& d) { d.systemLimitKill = ParticleSystem::KILL_INVALID; },
			"Invalid value  in \"fx\": systemLimitKill invalid"},
		{[](Description& d) { d.emissionLimitKill = ParticleSystem::KILL_INVALID; },
			"Invalid value  in \"fx\": emissionLimitKill invalid"},
		{[](Description& d) { d.textureAnimation = ParticleSystem::ANIMATION_INVALID; },
			"Invalid value  in \"fx\": textureAnimation invalid"},
		{[](Description& d) { d.particleView = ParticleSystem::VIEW_INVALID; },
			"Invalid value  in \"fx\": particleView invalid"},
	};
	for (const auto& test : cases)
	{
		// A new description for each case, as a value spoiled earlier would be reported first and
		// hide the one under test.
		Description description;
		read(description, descriptionText());
		// Shows that the description is valid before it is spoiled, so the exception below can
		// only come from the changed field.
		EXPECT_NO_THROW(description.check("fx"));
		test.spoil(description);
		try
		{
			description.check("fx");
			// ADD_FAILURE() lets the loop go on with the remaining cases, where FAIL() would leave
			// the test.
			ADD_FAILURE() << test.message;
		}
		catch (const io::IOException& e)
		{
			// The text is compared exactly, including the two blanks after "value".
			EXPECT_EQ(std::string(test.message), e.getMessage().format().c_str());
		}
	}
}

TEST_F(DescriptionTest, AShortReadIsRefused)
{
	Description description;
	ShortStream in;
	try
	{
		// read() has to compare the bytes it received with the number announced. Otherwise the
		// three x characters would be parsed as a description and the error would be about a
		// missing key.
		description.read(&in);
		FAIL() << "a short read passed";
	}
	catch (const io::IOException& e)
	{
		// The name in the message is what toString() of the stream returns, as there is no file
		// path here.
		EXPECT_EQ(std::string("Failed to read particle system short.txt"), e.getMessage().format().c_str());
	}
}

TEST_F(DescriptionTest, AFileLargerThanTheScratchArenaIsReadWhole)
{
	// 100 KB of comment before the keys: more than the 64 KB arena holds.
	const std::string padding(100 * 1024, '-');
	Description description;
	// The line break ends the padding, so the first key starts on a line of its own. Since the
	// keys follow 102400 characters of padding, a read cut off at 64 KB would find none of them.
	read(description, padding + "\n" + descriptionText({{"shadername", "last"}}));
	EXPECT_EQ(lang::String("last"), description.shaderName);
	EXPECT_EQ(1, description.systemMaxEmissions);
}
