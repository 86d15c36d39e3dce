// Levels whose objects all sit at one spot, run in the real game program, each beside
// the same objects at distinct spots (the control).
//
// The physics world pairs every two objects whose boxes overlap, so such a level makes
// its first step (and the building of its pairs) cost the square of its count. Shapes:
// dynamic wooden boxes, static stone posts, a mix (every fourth a box, the rest posts),
// wheels (circles), and boxes tied into a chain by joints of the four types in turn (as
// the demo's second level writes them). Counts: 1,000, 2,000, 4,000, 16,000 and the
// largest whose level, encrypted, fits the download bound of 4 MB (for both layouts).
// The one spot is on the ground where the first level's wooden box stands; the control
// lays the same objects out in a grid with room between them, its lowest row on the
// ground (serpentine, so that chained neighbours stay neighbours). Its coordinates make
// its text a little longer, so the bound's count is the control's. Entries are kept
// short: names of one to three characters, no keys a level can do without.
//
// Two more layouts are made of the demo's static beams (4 x 0.5) and wooden boxes:
// - stack: M boxes at one spot resting on K beams stacked at one spot. Static bodies
//   never pair with each other, so a level stacks them for nothing, and a box that
//   pairs with every beam costs M x K. Counts: 800 on 1,000, 400 on 5,000, 400 and
//   800 on 10,000, and 400 on the most beams the bound takes.
// - heaps: heaps of 360 boxes at one spot each, every heap on a beam of its own, the
//   heaps 50 units apart on a grid. Counts: 10, 25 and 100 heaps (36,000 boxes), and
//   the most heaps the bound takes.
// - stacks: the same heaps, each on a stack of as many beams at one spot as the game
//   lets statics stand there (StaticDepth::MOST_HOLDING), many instances just under its
//   bound. Counts: 10, 25 and 100 stacks, and the most the bound takes.
// - fans: the same heaps, each at a point through which beams pass turned every way,
//   their centres 1.9 units from it: as many as the game's rule takes when they are made
//   from the beams along the axes to those across them (the rule looks at a static's
//   centre, and theirs lie apart). Counts: 10 and 25 fans, and the most the bound takes.
// Their controls lay the same beams and boxes out on a grid wide enough for a beam.
//
// One more, anchors, is a level author's mistake with joints: light boxes (2 x 2) in
// rows of 100, 3 units apart, each tied to the ground by a joint of the four types in
// turn (a rigid rod, a revolute joint, a revolute joint with a motor, a prismatic joint
// on its limits with a motor going back and forth). Each joint's point on the ground is
// given as (x, 0), the box's x, in the ground's own frame as if it were the world's: 15
// units aside of the box's column and up to hundreds of units below it, the box's point
// being at the box. Its control ties the same boxes with the same joints at the boxes
// themselves. Counts: 3,000, 6,000 and 12,000 joints, and the most the bound takes.
// Every frame after the build is timed: the row shows the longest frame after the one
// that built the level, against the control's and against the half count's (twice the
// joints may cost at most 2.3 times the frame), and the main run's median frame and how
// many frames it drew in the seconds before SIGTERM. --overlap_anchor_kinds=pin,weld
// ties the boxes with other kinds in turn (rod, spring, pin, motor, limited: a pin with
// its motor going back and forth between limits, slide, weld), and
// --overlap_anchor_reach=3000 puts the points on the ground that far down the slope
// (45 degrees) from the boxes, up to 140,000, where they still lie in the world.
//
// The level reaches the program as the data folder's levels/level1.lua, encrypted under
// the content key, in a data folder of the run's own that holds the build's data for the
// rest; the demo plays level 1 by itself a second after its start. (With
// --overlap_delivery=saved it is the documents folder's saved copy instead: the game
// reads that one on a thread, and a script that waits for the load then builds it; the
// demo's script does not wait, builds its own level, and the row says "not built".)
//
// The program runs offscreen and silent (SDL_VIDEODRIVER=offscreen, ALSOFT_DRIVERS=null)
// with ZO_DEBUG=1, whose output shows when the level was built ("Built level level1").
// Each run is watched from outside:
// - frames: a small library preloaded into the program (FrameClock.cpp) times every
//   buffer swap; the longest interval between two is the longest frame, and a frame cut
//   short by a crash or the timeout counts as far as it went;
// - memory: the process's peak resident set, from wait4's rusage;
// - SIGTERM: the main run gets it a few seconds (--overlap_after, 3) after the level was
//   built; two more runs get it half-way through the level's loading and building (from
//   "Loading blocks..." to "Built level", as long as the main run took) and 0.05 s after
//   the build, when the first steps run; each such moment is taken from the run's own
//   output. The latency is the time until the process is gone; the row shows the
//   longest, with ">" when a run did not answer it (it crashed, or the timeout came
//   first). A main run that did not answer has no others.
// Every run is killed after --overlap_timeout seconds (150); the row says how it ended.
//
// Goals: the longest frame (after the build, for anchors) at most 3 times the control's
// plus 0.1 s, and for anchors at most 1.15 times the frame at the count before it for
// each time as many joints (2.3 for twice); the peak memory at
// most 1.5 times the control's plus 64 MB; SIGTERM answered within a second of the end of
// the frame it came in (a frame runs to its end: the game answers between frames).
//
// --overlap_build=<folder> runs another build's program, data and content key (an older
// build's, to compare with) in place of this one's.
//
// One case runs both layouts, one after another: --benchmark_filter='Overlap/boxes/1000/'
// runs one shape at one count, 'Overlap/boxes/4MB' the bound. --overlap_verbose=1
// prints every run's moments; --overlap_replays=0 leaves out the two extra SIGTERM runs.
// The runs take GBs at the larger counts: never run two cases side by side.

#include "OverlapLevels.h"
#include "ProgramRun.h"

#include <KeyFile.h>
#include <encrypt.h>

#include <lang/Array.h>
#include <lang/Exception.h>
#include <support/KeptRuns.h>
#include <support/TempFolder.h>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// The program's own bound on frames, which no run reaches: the runs end by SIGTERM.
const char* const FRAMES = "1000000";
// What the game's debug output says as the level's loading begins and once it is built;
// the level's first step comes in the next frame (a frame steps before the scripts run).
const char* const LOADING = "Loading blocks...";
const char* const BUILT = "Built level level1";
// What the demo says of a level it could not build whole.
const char* const NOT_BUILT = "could not be built";
const char* const UNKNOWN = "Unknown block definition";
enum Mark
{
	MARK_LOADING,
	MARK_BUILT,
	MARK_NOT_BUILT,
	MARK_UNKNOWN
};
// A run that has not shown its build by then gets SIGTERM all the same.
const double MARK_DEADLINE = 60.0;

// Goals.
const double FRAME_FACTOR = 3.0;
const double FRAME_SLACK = 0.1;
const double PEAK_FACTOR = 1.5;
const double PEAK_SLACK_MB = 64.0;
const double SIGTERM_GOAL = 1.0;
// Twice the joints may cost at most 2.3 times the longest frame after the build.
const double GROWTH_PER_JOINT = 1.15;

using namespace overlaplevels;

struct Options
{
	AnchorOptions anchors;
	// Another build folder whose program, data and content key the runs take (an older
	// build's, to compare); empty: this build's.
	std::string build;
	double timeout = 150.0;
	double after = 3.0;
	bool savedCopy = false;
	bool replays = true;
	bool verbose = false;
};

Options s_options;

std::string program()
{
	return s_options.build.empty() ? std::string(ZO_PROGRAM) : s_options.build + "/source/zo";
}

std::string dataFolder()
{
	return s_options.build.empty() ? std::string(ZO_DATA_FOLDER) : s_options.build;
}

std::string contentKey()
{
	return s_options.build.empty() ? std::string(ZO_CONTENT_KEY) : s_options.build + "/content.key";
}


lang::Array<unsigned char> encryptedLevel(const std::string& text)
{
	lang::Array<unsigned char> plain(static_cast<int>(text.size()));
	std::memcpy(plain.data(), text.data(), text.size());
	lang::Array<unsigned char> cipher;
	if (!encrypt(datatool::KeyFile::read(contentKey()), plain, cipher))
		throw std::runtime_error("cannot encrypt the level");
	return cipher;
}

void writeFile(const std::string& path, const lang::Array<unsigned char>& bytes)
{
	FILE* file = std::fopen(path.c_str(), "wb");
	if (!file || std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()), file) != static_cast<size_t>(bytes.size()))
	{
		if (file)
			std::fclose(file);
		throw std::runtime_error("cannot write " + path);
	}
	std::fclose(file);
}

void makeFolder(const std::string& path)
{
	if (mkdir(path.c_str(), 0700) != 0)
		throw std::runtime_error("cannot make " + path);
}

void linkTo(const std::string& target, const std::string& path)
{
	if (symlink(target.c_str(), path.c_str()) != 0)
		throw std::runtime_error("cannot link " + path);
}

/**
 * A data folder of the run's own: the build's data with the level in place of
 * levels/level1.lua (or without level1, the level being the saved copy in the
 * documents folder). Every run gets a fresh documents folder.
 */
class RunFolder
{
public:
	explicit RunFolder(const lang::Array<unsigned char>& level)
	{
		const std::string built = dataFolder() + "/data_iphone";
		const std::string data = m_folder.file("data");
		makeFolder(data);
		makeFolder(data + "/data_iphone");
		DIR* folder = opendir(built.c_str());
		if (!folder)
			throw std::runtime_error("no data in " + built + ": build zo-demo-data");
		while (const dirent* entry = readdir(folder))
		{
			const std::string part = entry->d_name;
			if (part != "." && part != ".." && part != "levels")
				linkTo(built + "/" + part, data + "/data_iphone/" + part);
		}
		closedir(folder);
		makeFolder(data + "/data_iphone/levels");
		linkTo(built + "/levels/level2.lua", data + "/data_iphone/levels/level2.lua");
		if (s_options.savedCopy)
			m_savedCopy = level;
		else
			writeFile(data + "/data_iphone/levels/level1.lua", level);
	}

	/** The plan of a run with a fresh documents folder. */
	ProgramRun::Plan plan()
	{
		const std::string docs = m_folder.file("docs" + std::to_string(m_runs++));
		makeFolder(docs);
		if (s_options.savedCopy)
			writeFile(docs + "/.level.lua", m_savedCopy);
		ProgramRun::Plan plan;
		plan.arguments = {program(), "--data", m_folder.file("data"), "--docs", docs, "--content-key", contentKey(),
			"--frames", FRAMES};
		plan.environment = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", "ZO_DEBUG=1"};
		plan.outputFile = docs + "-output.txt";
		plan.frameClock = ZO_FRAME_CLOCK;
		plan.recordFile = docs + "-frames.bin";
		plan.marks = {LOADING, BUILT, NOT_BUILT, UNKNOWN};
		plan.termAfterStart = MARK_DEADLINE;
		plan.timeout = s_options.timeout;
		return plan;
	}

private:
	testsupport::TempFolder m_folder;
	lang::Array<unsigned char> m_savedCopy;
	int m_runs = 0;
};

/** The median of the frames, 0 for none. */
double median(std::vector<double> frames)
{
	if (frames.empty())
		return 0.0;
	std::nth_element(frames.begin(), frames.begin() + frames.size() / 2, frames.end());
	return frames[frames.size() / 2];
}

/** What the runs of one layout showed. */
struct Layout
{
	ProgramRun::Result main;
	bool built = false;
	double longestFrame = 0.0;
	double peakMB = 0.0;
	// The longest frame after the one that built the level, of every run; and of the
	// main run's, the median and how many.
	double afterBuild = 0.0;
	double medianAfterBuild = 0.0;
	size_t framesAfterBuild = 0;
	// The longest SIGTERM latency seen, and the longest wait after the frame it came in;
	// answered: every SIGTERM sent was answered.
	double sigterm = 0.0;
	double sigtermAfterFrame = 0.0;
	bool answered = true;
	int samples = 0;
	int runs = 0;
	// How the last run that did not end by SIGTERM ended, else the main run's ending.
	std::string ending;
};

void take(Layout& layout, const ProgramRun::Result& run, const char* what)
{
	if (s_options.verbose)
	{
		std::fprintf(stderr,
			"  %-14s loading at %6.2f s, built at %6.2f s, SIGTERM at %6.2f s answered in %6.2f s, %7llu frames, "
			"longest %6.2f s (%6.2f s after the build), peak %6.0f MB, %s\n",
			what, run.marksAt[MARK_LOADING], run.marksAt[MARK_BUILT], run.termAt, run.termLatency,
			static_cast<unsigned long long>(run.swapsNs.size()), run.longestFrame(),
			run.longestFrameAfter(MARK_BUILT), run.peakMB,
			run.ending().c_str());
	}
	++layout.runs;
	layout.longestFrame = std::max(layout.longestFrame, run.longestFrame());
	layout.afterBuild = std::max(layout.afterBuild, run.longestFrameAfter(MARK_BUILT));
	layout.peakMB = std::max(layout.peakMB, run.peakMB);
	if (run.termAt >= 0.0)
	{
		++layout.samples;
		layout.sigterm = std::max(layout.sigterm, run.termLatency);
		layout.sigtermAfterFrame = std::max(layout.sigtermAfterFrame, run.termAfterFrame);
		layout.answered = layout.answered && run.answeredTerm();
	}
	if (run.timedOut || !run.exited || run.status != 0 || run.termAt < 0.0)
		layout.ending = run.ending();
}

/**
 * The main run, with SIGTERM a few seconds after the build; then, at the moments it
 * showed, SIGTERM in the middle of the level's loading and building, and just after it.
 */
Layout runLayout(const std::string& text, const char* name)
{
	RunFolder folder(encryptedLevel(text));
	Layout layout;
	ProgramRun::Plan plan = folder.plan();
	plan.termMark = MARK_BUILT;
	plan.termAfterMark = s_options.after;
	layout.main = ProgramRun::run(plan);
	const std::vector<double> frames = layout.main.framesAfter(MARK_BUILT);
	layout.medianAfterBuild = median(frames);
	layout.framesAfterBuild = frames.size();
	layout.built = layout.main.seen(MARK_BUILT) && !layout.main.seen(MARK_NOT_BUILT) && !layout.main.seen(MARK_UNKNOWN);
	layout.ending = layout.main.ending();
	take(layout, layout.main, (std::string(name) + " main").c_str());
	if (!s_options.replays || !layout.built || layout.main.termAt < 0.0 || !layout.main.answeredTerm())
		return layout;
	struct Moment
	{
		Mark mark;
		double after;
	};
	std::vector<Moment> moments;
	const double building = layout.main.marksAt[MARK_BUILT] - layout.main.marksAt[MARK_LOADING];
	if (layout.main.seen(MARK_LOADING) && building > 0.02)
		moments.push_back(Moment{MARK_LOADING, 0.5 * building});
	moments.push_back(Moment{MARK_BUILT, 0.05});
	for (const Moment& moment : moments)
	{
		ProgramRun::Plan replay = folder.plan();
		replay.termMark = moment.mark;
		replay.termAfterMark = moment.after;
		const ProgramRun::Result run = ProgramRun::run(replay);
		take(layout, run, (std::string(name) + " replay").c_str());
		if (!run.answeredTerm())
			break;
	}
	return layout;
}

/** What main prints for a case beside its counters. */
struct CaseRow
{
	std::string shape;
	std::string count;
	int objects = 0;
	double levelBytes = 0.0;
	Layout overlap;
	Layout control;
};

std::map<std::string, CaseRow> s_rows;
std::vector<std::string> s_order;

/** A case: its row's shape and count, the objects it makes, and its level in either layout. */
struct Case
{
	std::string shape;
	std::string count;
	int objects;
	std::function<std::string(bool overlap)> text;
};

void overlapBenchmark(benchmark::State& state, const Case& level, const std::string& name)
{
	CaseRow row;
	row.shape = level.shape;
	row.count = level.count;
	row.objects = level.objects;
	for (auto _ : state)
	{
		try
		{
			const std::string overlapText = level.text(true);
			row.levelBytes = static_cast<double>(encryptedSize(overlapText.size()));
			row.overlap = runLayout(overlapText, "overlap");
			row.control = runLayout(level.text(false), "control");
		}
		catch (const std::exception& e)
		{
			state.SkipWithError(e.what());
			return;
		}
		catch (const lang::Exception& e)
		{
			state.SkipWithError(e.getMessage().format().c_str());
			return;
		}
		state.SetIterationTime(row.overlap.longestFrame);
	}
	const Layout& o = row.overlap;
	const Layout& c = row.control;
	state.counters["objects"] = level.objects;
	state.counters["level_bytes"] = row.levelBytes;
	state.counters["frame_s"] = o.longestFrame;
	state.counters["frame_after_build_s"] = o.afterBuild;
	state.counters["control_frame_after_build_s"] = c.afterBuild;
	state.counters["control_frame_s"] = c.longestFrame;
	state.counters["peak_MB"] = o.peakMB;
	state.counters["control_peak_MB"] = c.peakMB;
	state.counters["sigterm_s"] = o.sigterm;
	state.counters["control_sigterm_s"] = c.sigterm;
	state.counters["sigterm_after_frame_s"] = o.sigtermAfterFrame;
	state.counters["built"] = o.built && c.built ? 1 : 0;
	s_rows[name] = row;
}

double ratio(double a, double b)
{
	return b > 0.0 ? a / b : 0.0;
}

const char* yesNo(bool yes)
{
	return yes ? "yes" : "NO";
}

/** The SIGTERM column: the longest wait, ">" where one was not answered, then the longest after its frame. */
std::string sigtermText(const Layout& layout)
{
	if (layout.samples == 0)
		return "not sent";
	char text[40];
	std::snprintf(text, sizeof(text), "%s%.2f/%.2f %s", layout.answered ? "" : ">", layout.sigterm,
		layout.sigtermAfterFrame, yesNo(layout.answered && layout.sigtermAfterFrame <= SIGTERM_GOAL));
	return text;
}

/** How the layout's runs ended, and whether the level was built. */
std::string endingText(const Layout& layout)
{
	return layout.ending + (layout.built ? "" : ", not built");
}

/** The anchors rows: each against its control, and against the row of fewer joints before it. */
void printAnchors()
{
	bool header = false;
	const CaseRow* previous = nullptr;
	for (const std::string& name : s_order)
	{
		const auto found = s_rows.find(name);
		if (found == s_rows.end() || found->second.shape != "anchors")
			continue;
		if (!header)
		{
			std::printf("\nJoints whose points on the ground lie far from their boxes against the same joints at the boxes "
						"(goals: longest frame after the build <= %.0fx control + %.1f s, <= %.2fx the row before for each "
						"time as many joints, SIGTERM answered within %.0f s of its frame; every frame after the build is "
						"timed, the median and the count of the main run's beside):\n",
				FRAME_FACTOR, FRAME_SLACK, GROWTH_PER_JOINT, SIGTERM_GOAL);
			std::printf("%-10s %9s | %7s %7s %5s %4s | %6s %6s %5s %5s | %6s %6s %6s %4s | %-16s | %-24s %s\n", "joints",
				"bytes", "frame s", "control", "ratio", "met", "median", "contr.", "count", "contr.", "joints", "growth",
				"contr.", "met", "SIGTERM s", "ending", "control ending");
			header = true;
		}
		const CaseRow& row = found->second;
		const Layout& o = row.overlap;
		const Layout& c = row.control;
		const bool ended = o.built && c.built && o.ending == "exit 0";
		const bool frameMet = ended && o.afterBuild <= FRAME_FACTOR * c.afterBuild + FRAME_SLACK;
		char growth[64] = "";
		if (previous && previous->shape == "anchors")
		{
			const double joints = ratio(row.objects, previous->objects);
			const double grown = ratio(o.afterBuild, previous->overlap.afterBuild);
			std::snprintf(growth, sizeof(growth), "%6.2f %6.2f %6.2f %4s", joints, grown,
				ratio(c.afterBuild, previous->control.afterBuild), yesNo(ended && grown <= GROWTH_PER_JOINT * joints));
		}
		else
		{
			std::snprintf(growth, sizeof(growth), "%6s %6s %6s %4s", "", "", "", "");
		}
		std::printf("%-10s %9.0f | %7.3f %7.3f %5.1f %4s | %6.3f %6.3f %5zu %5zu | %s | %-16s | %-24s %s\n",
			row.count.c_str(), row.levelBytes, o.afterBuild, c.afterBuild, ratio(o.afterBuild, c.afterBuild),
			yesNo(frameMet), o.medianAfterBuild, c.medianAfterBuild, o.framesAfterBuild, c.framesAfterBuild, growth,
			sigtermText(o).c_str(), endingText(o).c_str(), endingText(c).c_str());
		previous = &row;
	}
}

/** The names in a list separated by commas. */
std::vector<std::string> splitNames(const std::string& list)
{
	std::vector<std::string> names;
	size_t from = 0;
	for (size_t comma = list.find(','); ; comma = list.find(',', from))
	{
		names.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
		if (comma == std::string::npos)
			return names;
		from = comma + 1;
	}
}

/** Takes the benchmark's own options out of argv. */
bool takeOptions(int& argc, char** argv)
{
	int kept = 1;
	for (int i = 1; i < argc; ++i)
	{
		const std::string arg = argv[i];
		const auto value = [&arg](const char* prefix) -> const char* {
			return arg.compare(0, std::strlen(prefix), prefix) == 0 ? arg.c_str() + std::strlen(prefix) : nullptr;
		};
		if (const char* v = value("--overlap_timeout="))
			s_options.timeout = std::atof(v);
		else if (const char* v = value("--overlap_after="))
			s_options.after = std::atof(v);
		else if (const char* v = value("--overlap_replays="))
			s_options.replays = std::atoi(v) != 0;
		else if (const char* v = value("--overlap_verbose="))
			s_options.verbose = std::atoi(v) != 0;
		else if (const char* v = value("--overlap_build="))
			s_options.build = v;
		else if (const char* v = value("--overlap_anchor_reach="))
			s_options.anchors.reach = std::atof(v);
		else if (const char* v = value("--overlap_anchor_kinds="))
		{
			s_options.anchors.kinds.clear();
			for (const std::string& kind : splitNames(v))
			{
				const auto known = std::find_if(std::begin(JOINT_KINDS), std::end(JOINT_KINDS),
					[&kind](const JointKind& k) { return kind == k.name; });
				if (known == std::end(JOINT_KINDS))
				{
					std::fprintf(stderr, "--overlap_anchor_kinds takes rod, spring, pin, motor, limited, slide and weld\n");
					return false;
				}
				s_options.anchors.kinds.push_back(static_cast<int>(known - std::begin(JOINT_KINDS)));
			}
			if (s_options.anchors.kinds.empty())
				return false;
		}
		else if (const char* v = value("--overlap_delivery="))
		{
			if (std::strcmp(v, "data") != 0 && std::strcmp(v, "saved") != 0)
			{
				std::fprintf(stderr, "--overlap_delivery is data or saved\n");
				return false;
			}
			s_options.savedCopy = std::strcmp(v, "saved") == 0;
		}
		else
			argv[kept++] = argv[i];
	}
	argc = kept;
	return s_options.timeout > 0.0 && s_options.after >= 0.0 && s_options.anchors.reach >= 0.0 &&
		s_options.anchors.reach <= MOST_ANCHOR_REACH;
}

} // namespace

int main(int argc, char** argv)
{
	if (!takeOptions(argc, argv))
		return 1;
	std::vector<Case> cases;
	for (const Shape& shape : SHAPES)
	{
		const LevelText text = [&shape](int count, bool overlap) { return levelText(shape, count, overlap); };
		const int largest = largestCount(text);
		for (int count : {1000, 2000, 4000, 16000, largest})
		{
			if (count > largest)
				continue;
			cases.push_back(Case{shape.label, (count == largest ? "4MB-" : "") + std::to_string(count), count,
				[text, count](bool overlap) { return text(count, overlap); }});
		}
	}
	// Boxes on beams: the bound's is the most beams under 400 boxes.
	const int boundBeams = largestCount([](int beams, bool overlap) { return stackText(400, beams, overlap); });
	const int stacks[][2] = {{800, 1000}, {400, 5000}, {400, 10000}, {800, 10000}, {400, boundBeams}};
	for (const auto& stack : stacks)
	{
		const int boxes = stack[0];
		const int beams = stack[1];
		cases.push_back(Case{"stack", std::to_string(boxes) + "-on-" + (beams == boundBeams ? "4MB-" : "") +
				std::to_string(beams), boxes + beams,
			[boxes, beams](bool overlap) { return stackText(boxes, beams, overlap); }});
	}
	const int boundHeaps = largestCount(heapsText);
	for (int heaps : {10, 25, 100, boundHeaps})
	{
		cases.push_back(Case{"heaps", (heaps == boundHeaps ? "4MB-" : "") + std::to_string(heaps) + "x" +
				std::to_string(HEAP_BOXES), heaps * (1 + HEAP_BOXES),
			[heaps](bool overlap) { return heapsText(heaps, overlap); }});
	}
	const struct
	{
		const char* shape;
		std::vector<Placed> beams;
		std::vector<int> counts;
	} among[] = {{"stacks", stackBeams(), {10, 25, 100}}, {"fans", fanBeams(), {10, 25}}};
	for (const auto& layout : among)
	{
		const std::vector<Placed>& beams = layout.beams;
		const LevelText text = [&beams](int heaps, bool overlap) { return heapsAmongText(heaps, beams, overlap); };
		const int bound = largestCount(text);
		std::vector<int> counts = layout.counts;
		counts.push_back(bound);
		for (const int heaps : counts)
		{
			cases.push_back(Case{layout.shape, (heaps == bound ? "4MB-" : "") + std::to_string(heaps) + "x" +
					std::to_string(beams.size()) + "+" + std::to_string(HEAP_BOXES),
				heaps * static_cast<int>(beams.size() + HEAP_BOXES), [text, heaps](bool overlap) { return text(heaps, overlap); }});
		}
	}
	const LevelText anchors = [](int joints, bool mistaken) { return anchorsText(s_options.anchors, joints, mistaken); };
	const int boundJoints = largestCount(anchors);
	for (int joints : {3000, 6000, 12000, boundJoints})
	{
		cases.push_back(Case{"anchors", (joints == boundJoints ? "4MB-" : "") + std::to_string(joints), joints,
			[anchors, joints](bool overlap) { return anchors(joints, overlap); }});
	}
	for (const Case& level : cases)
	{
		const std::string name = "Overlap/" + level.shape + "/" + level.count;
		s_order.push_back(name);
		benchmark::RegisterBenchmark(name.c_str(), [level, name](benchmark::State& state) {
			overlapBenchmark(state, level, name);
		})
			->Iterations(1)
			->UseManualTime()
			->Unit(benchmark::kSecond);
	}

	benchsupport::KeptRuns runs;
	if (!benchsupport::runBenchmarks(argc, argv, runs))
		return 1;

	std::printf("\nObjects at one spot against the same spread out (goals: frame <= %.0fx control + %.1f s, "
				"peak <= %.1fx control + %.0f MB, SIGTERM answered within %.0f s of its frame; timeout %.0f s a run, "
				"level from the %s):\n",
		FRAME_FACTOR, FRAME_SLACK, PEAK_FACTOR, PEAK_SLACK_MB, SIGTERM_GOAL, s_options.timeout,
		s_options.savedCopy ? "saved copy" : "data folder");
	std::printf("(frame: the longest of every run of the layout; SIGTERM: the longest wait for the program to end, "
				"\">\" where it did not answer but crashed or was killed at the timeout, then the longest wait after "
				"the frame it came in ended, which the goal is on)\n");
	std::printf("%-8s %14s %9s | %8s %8s %7s %4s | %7s %7s %6s %4s | %-16s | %-32s %s\n", "shape", "count", "bytes",
		"frame s", "control", "ratio", "met", "peak MB", "control", "ratio", "met", "SIGTERM s", "ending", "control ending");
	for (const std::string& name : s_order)
	{
		const auto found = s_rows.find(name);
		if (found == s_rows.end())
			continue;
		const CaseRow& row = found->second;
		if (row.shape == "anchors")
			continue;
		const Layout& o = row.overlap;
		const Layout& c = row.control;
		const bool built = o.built && c.built;
		const bool frameMet = built && o.ending == "exit 0" &&
			o.longestFrame <= FRAME_FACTOR * c.longestFrame + FRAME_SLACK;
		const bool peakMet = built && o.ending == "exit 0" && o.peakMB <= PEAK_FACTOR * c.peakMB + PEAK_SLACK_MB;
		std::printf("%-8s %14s %9.0f | %8.2f %8.2f %7.1f %4s | %7.0f %7.0f %6.1f %4s | %-16s | %-32s %s\n",
			row.shape.c_str(), row.count.c_str(), row.levelBytes, o.longestFrame, c.longestFrame,
			ratio(o.longestFrame, c.longestFrame), yesNo(frameMet), o.peakMB, c.peakMB, ratio(o.peakMB, c.peakMB),
			yesNo(peakMet), sigtermText(o).c_str(), endingText(o).c_str(), endingText(c).c_str());
	}
	printAnchors();
	return 0;
}
