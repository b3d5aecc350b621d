// The MIDI file writer read back by an independent reader (python3-mido):
// the header, the tempo, the time signature, the track's name and every
// note as the progression plays it. And where the files go.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "midifile/ChoiceTakes.h"
#include "midifile/MidiFolders.h"
#include "midifile/StandardMidiFile.h"
#include "support/MidiFileReader.h"
#include "support/ScopedVariable.h"

namespace vl {
namespace {

namespace fs = std::filesystem;
using test::ReadMidiFile;
using test::ReadNote;

// Pitches go in as given, unsorted, and share one velocity; the strum cases count on that order,
// and a case that needs mixed velocities changes the notes afterwards. The length is narrowed to
// eight bits, so `beats` has to stay within 0 to 255.
TakeChord chord(std::vector<int> pitches, int beats, int velocity = 100) {
    TakeChord c;
    for (int p : pitches) c.notes.push_back(test::savedNote(p, velocity));
    c.beats = static_cast<std::uint8_t>(beats);
    return c;
}
// Note-ons of `pitches` at the ticks given (one per pitch), velocity 100.
void ons(std::vector<ReadNote>& out, std::vector<int> pitches, std::vector<std::uint32_t> ticks, int velocity = 100) {
    // `ticks` is read at each pitch's index, so it needs at least as many entries as `pitches`; a
    // shorter one would be read past its end.
    for (std::size_t i = 0; i < pitches.size(); ++i) out.push_back({ticks[i], true, 0, pitches[i], velocity});
}
// A chord's notes end together even when a strum started them apart, so one tick serves for the
// whole list. Pitches must come in the order the file ends them, since the lists are compared
// entry by entry.
void offs(std::vector<ReadNote>& out, std::vector<int> pitches, std::uint32_t tick) {
    for (int p : pitches) out.push_back({tick, false, 0, p, 0});
}
// Fills the tick list for a chord that starts together: at(480, 8) is eight entries of 480. The
// count has to match the pitches handed to ons().
std::vector<std::uint32_t> at(std::uint32_t tick, std::size_t n) { return std::vector<std::uint32_t>(n, tick); }

// Gives each test a temporary directory of its own, so files, links and the redirected home folder
// of one test can't be seen by another.
class MidiFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() writes the chosen name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/vela-midi-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        // Set only once the directory exists: if the assertion above fails, TearDown still runs,
        // but has no path to remove.
        dir = name;
    }
    // Recursive, so it also takes subfolders the tests made. Symbolic links are removed themselves
    // and not followed.
    void TearDown() override { fs::remove_all(dir); }
    // The round trip behind the note and tempo tests: midiFileOf() makes the bytes, they go to
    // disk, and the reader parses them back. A parse failure shows in `error`, which callers check
    // before they look at the other fields.
    ReadMidiFile written(const ProgressionTake& take) {
        const std::string path = dir + "/take.mid";
        test::writeBytes(path, midiFileOf(take));
        return test::readMidiFile(path);
    }
    std::string dir;
};

struct TakeCase {
    const char* name;
    ProgressionTake take;
    // Compared whole, so the order at a shared tick counts too: where one chord ends and the next
    // begins, the offs of the first stand before the ons of the second.
    std::vector<ReadNote> expected;  // in file order
};

ProgressionTake takeOf(std::vector<TakeChord> chords, double bpm = 120.0, std::uint8_t strumMs = 0,
                       StrumDirection direction = StrumDirection::kUp, bool lead = false) {
    ProgressionTake t;
    t.chords = std::move(chords);
    t.tempoBpm = bpm;
    t.play.strumMs = strumMs;
    t.play.direction = direction;
    t.play.lead = lead;
    // Set to a non-zero value in each take built here, so a writer that began to apply it would
    // move notes off their expected ticks.
    t.play.humanizeMs = 30;  // never written
    return t;
}

// Expected ticks are worked out by hand at 480 a beat: a chord starts at 480 times the beats
// before it, and its notes end where the next chord's span starts. Tempo matters only where a
// strum in milliseconds has to be turned into ticks.
std::vector<TakeCase> takeCases() {
    std::vector<TakeCase> cases;
    {
        // Triads of 4, 2 and 2 beats at 90 BPM, their velocities as saved.
        TakeCase c{"triads of different lengths",
                   takeOf({chord({60, 64, 67}, 4), chord({65, 69, 72}, 2, 70), chord({67, 71, 74}, 2, 127)}, 90.0),
                   {}};
        // One note differs from the rest of its chord, to show that velocities are kept per note.
        // The expected list is patched at index 1 as well, because the ons are pushed in pitch
        // order.
        c.take.chords[0].notes[1].velocity = 90;
        ons(c.expected, {60, 64, 67}, at(0, 3));
        c.expected[1].velocity = 90;
        // 4 beats × 480 = 1920. The two chords of 2 beats then end at 1920 + 960 = 2880 and at
        // 3840; the 90 BPM changes none of these.
        offs(c.expected, {60, 64, 67}, 1920);
        ons(c.expected, {65, 69, 72}, at(1920, 3), 70);
        offs(c.expected, {65, 69, 72}, 2880);
        ons(c.expected, {67, 71, 74}, at(2880, 3), 127);
        offs(c.expected, {67, 71, 74}, 3840);
        cases.push_back(c);
    }
    {
        TakeCase c{"a seventh, then eight notes",
                   takeOf({chord({60, 64, 67, 71}, 1), chord({48, 52, 55, 60, 64, 67, 71, 74}, 16)}),
                   {}};
        ons(c.expected, {60, 64, 67, 71}, at(0, 4));
        offs(c.expected, {60, 64, 67, 71}, 480);
        ons(c.expected, {48, 52, 55, 60, 64, 67, 71, 74}, at(480, 8));
        // The second chord spans 16 × 480 = 7680 ticks from 480, so it ends at 8160.
        offs(c.expected, {48, 52, 55, 60, 64, 67, 71, 74}, 480 + 16 * 480);
        cases.push_back(c);
    }
    {
        // Lead: the first chord as saved, each next one nearest the one before as placed.
        TakeCase c{"lead",
                   takeOf({chord({60, 64, 67}, 1), chord({65, 69, 72}, 1), chord({67, 71, 74}, 1)}, 120.0, 0,
                          StrumDirection::kUp, true),
                   {}};
        ons(c.expected, {60, 64, 67}, at(0, 3));
        offs(c.expected, {60, 64, 67}, 480);
        // The saved 72 comes down an octave to 60, a note the first chord already holds; 65 and 69
        // stay. The result is listed from the lowest pitch up.
        ons(c.expected, {60, 65, 69}, at(480, 3));
        offs(c.expected, {60, 65, 69}, 960);
        // Measured from {60, 65, 69} as just placed: 71 and 74 come down an octave to 59 and 62,
        // and 67 stays where it was.
        ons(c.expected, {59, 62, 67}, at(960, 3));
        offs(c.expected, {59, 62, 67}, 1440);
        cases.push_back(c);
    }
    {
        // 20 ms at 120 BPM is 19.2 ticks: each note's offset rounded on its own.
        TakeCase c{"strum up", takeOf({chord({67, 60, 64}, 4)}, 120.0, 20, StrumDirection::kUp), {}};
        // A beat lasts 500 ms here, so 20 ms is 20 / 500 × 480 = 19.2 ticks and two steps are
        // 38.4, giving 19 and 38. The chord is saved as 67, 60, 64, so this also shows that an
        // upward strum sorts by pitch.
        ons(c.expected, {60, 64, 67}, {0, 19, 38});
        offs(c.expected, {60, 64, 67}, 1920);
        cases.push_back(c);
    }
    {
        TakeCase c{"strum down", takeOf({chord({60, 67, 64}, 4)}, 120.0, 20, StrumDirection::kDown), {}};
        // Highest first, again whatever the saved order. The offs follow the same order, though
        // they share one tick.
        ons(c.expected, {67, 64, 60}, {0, 19, 38});
        offs(c.expected, {67, 64, 60}, 1920);
        cases.push_back(c);
    }
    {
        TakeCase c{"strum alternate",
                   takeOf({chord({60, 64, 67}, 1), chord({62, 65, 69}, 1), chord({60, 64, 67}, 1)}, 60.0, 50,
                          StrumDirection::kAlternate),
                   {}};
        // At 60 BPM a beat lasts 1000 ms, so 50 ms is 24 ticks. The direction turns with each
        // chord: up, down, then up again, each strum counted from its own chord's start.
        ons(c.expected, {60, 64, 67}, {0, 24, 48});
        offs(c.expected, {60, 64, 67}, 480);
        ons(c.expected, {69, 65, 62}, {480, 504, 528});
        offs(c.expected, {69, 65, 62}, 960);
        ons(c.expected, {60, 64, 67}, {960, 984, 1008});
        offs(c.expected, {60, 64, 67}, 1440);
        cases.push_back(c);
    }
    {
        // A random strum is left out: the notes start together, as saved.
        TakeCase c{"strum random", takeOf({chord({64, 60, 67}, 2)}, 120.0, 100, StrumDirection::kRandom), {}};
        // Saved order is kept here, 64 before 60, unlike the up and down strums, which sort.
        ons(c.expected, {64, 60, 67}, at(0, 3));
        offs(c.expected, {64, 60, 67}, 960);
        cases.push_back(c);
    }
    {
        // 100 ms a note at 120 BPM is 96 ticks: the sixth note would start at the span's end.
        TakeCase c{"a strum longer than its span",
                   takeOf({chord({48, 52, 55, 60, 64, 67, 71, 74}, 1), chord({50}, 1)}, 120.0, 100),
                   {}};
        // Five notes fit, the last at 4 × 96 = 384. The sixth would fall on 5 × 96 = 480, so it
        // and the two after it are left out entirely, with neither an on nor an off.
        ons(c.expected, {48, 52, 55, 60, 64}, {0, 96, 192, 288, 384});
        offs(c.expected, {48, 52, 55, 60, 64}, 480);
        // The next chord still starts on its beat, whatever the strum before it had to drop.
        ons(c.expected, {50}, {480});
        offs(c.expected, {50}, 960);
        cases.push_back(c);
    }
    {
        // A pitch twice sounds once; a velocity of 0 would end the note it starts.
        TakeCase c{"a shared pitch and velocity 0", takeOf({chord({60, 60, 64}, 1), chord({}, 1), chord({60}, 1)}), {}};
        c.take.chords[0].notes[0].velocity = 0;
        // The first of the two 60s decides: its 0 is raised to 1, and the second one's 100 isn't
        // used.
        c.expected.push_back({0, true, 0, 60, 1});
        c.expected.push_back({0, true, 0, 64, 100});
        offs(c.expected, {60, 64}, 480);
        // The empty chord writes no notes but keeps its beat, so this one starts at 960 and not at
        // 480.
        ons(c.expected, {60}, {960});
        offs(c.expected, {60}, 1440);
        cases.push_back(c);
    }
    return cases;
}

TEST_F(MidiFileTest, ProgressionsReadBackAsTheyPlay) {
    for (const TakeCase& c : takeCases()) {
        SCOPED_TRACE(c.name);
        const ReadMidiFile file = written(c.take);
        // Ends the whole test at the first file that can't be read, since the other fields would
        // then say nothing about the writer.
        ASSERT_EQ(file.error, "");
        EXPECT_EQ(file.type, 0);
        EXPECT_EQ(file.trackCount, 1u);
        EXPECT_EQ(file.ticksPerBeat, 480);
        EXPECT_EQ(file.trackName, "vela.blocks");
        // Microseconds per beat, rounded to the nearest: 90 BPM gives 666666.67, so 666667.
        EXPECT_EQ(file.tempo, static_cast<int>(std::lround(60000000.0 / c.take.tempoBpm)));
        EXPECT_EQ(file.numerator, 4);
        EXPECT_EQ(file.denominator, 4);
        EXPECT_EQ(file.notes, c.expected);
        std::uint32_t beats = 0;
        for (const TakeChord& ch : c.take.chords) beats += ch.beats;
        // The track's end comes from the chord lengths and not from the last note, so an empty
        // chord counts as well: the case with one ends at 3 × 480 = 1440.
        EXPECT_EQ(file.endTick, beats * 480u);
    }
}

TEST_F(MidiFileTest, TheLongestProgressionStaysAValidFile) {
    std::vector<TakeChord> chords;
    // Eight different pitches per chord, the lowest moving through twelve values. At 300 BPM a
    // beat is 200 ms, so a 100 ms strum step is 240 ticks and the eighth note starts at 1680, well
    // inside the 7680 of its span. No note is dropped, which the exact count below relies on.
    for (int i = 0; i < 255; ++i) chords.push_back(chord({36 + i % 12, 48, 52, 55, 59, 62, 65, 69}, 16));
    const ReadMidiFile file = written(takeOf(chords, 300.0, 100, StrumDirection::kAlternate, true));
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.tempo, 200000);
    EXPECT_EQ(file.endTick, 255u * 16u * 480u);
    // 4080 events, an on and an off for each note. Being an assertion, it also keeps back() from
    // being called on an empty list.
    ASSERT_EQ(file.notes.size(), 255u * 8u * 2u);
    EXPECT_EQ(file.notes.back().tick, 255u * 16u * 480u);
    int sounding = 0;
    for (const ReadNote& n : file.notes) sounding += n.on ? 1 : -1;
    // Shows that ons and offs are equal in number, not that each pitch is paired.
    EXPECT_EQ(sounding, 0);
}

TEST_F(MidiFileTest, AHostTempoOutsideWhatAFileCarriesIsKeptWithin) {
    // Zero, negative and NaN fall back to 120 BPM. 1 BPM would need 60000000 microseconds, more
    // than the tempo event's three bytes hold (16777215), so it is kept at 15000000, which is 4
    // BPM. 5000 BPM would be 12000 and is kept at 60000, or 1000 BPM.
    for (const auto& [bpm, tempo] : std::vector<std::pair<double, int>>{
             {0.0, 500000}, {-5.0, 500000}, {std::nan(""), 500000}, {1.0, 15000000}, {5000.0, 60000}}) {
        SCOPED_TRACE(bpm);
        const ReadMidiFile file = written(takeOf({chord({60}, 1)}, bpm));
        ASSERT_EQ(file.error, "");
        EXPECT_EQ(file.tempo, tempo);
    }
}

// The saved chords in bar order, each as saved, under the choices' strum.
TEST_F(MidiFileTest, TheChoicesGiveTheSavedChordsInOrder) {
    ChoiceState choices;
    // No length is given here, so the 4 beats expected below are the saved chord's default; the
    // second chord sets 7.
    choices.savedChords.push_back({"C", {test::savedNote(60, 11), test::savedNote(64, 12), test::savedNote(67, 13)}});
    choices.savedChords.push_back({"G", {test::savedNote(67, 21), test::savedNote(71, 22)}, 7});
    choices.strumMs = 40;
    choices.strumDirection = static_cast<std::uint8_t>(StrumDirection::kDown);
    choices.voicing = kVoicingModeLead;
    const ProgressionTake whole = progressionTake(choices, 100.0);
    ASSERT_EQ(whole.chords.size(), 2u);
    // Notes come over untouched even though lead is chosen: a take carries lead as a flag, and the
    // placing shows up only in the written file, as in the lead case above.
    EXPECT_EQ(whole.chords[1].notes, choices.savedChords[1].notes);
    EXPECT_EQ(whole.chords[0].beats, 4);
    EXPECT_EQ(whole.chords[1].beats, 7);
    EXPECT_EQ(whole.tempoBpm, 100.0);
    EXPECT_TRUE(whole.play.lead);
    EXPECT_EQ(whole.play.strumMs, 40);
    EXPECT_EQ(whole.play.direction, StrumDirection::kDown);
    const ProgressionTake one = chordTake(choices, 1, 100.0);
    ASSERT_EQ(one.chords.size(), 1u);
    EXPECT_EQ(one.chords[0].notes, choices.savedChords[1].notes);
    EXPECT_EQ(one.chords[0].beats, 7);
    // Indices count from 0, so 2 is one past the end and gives a take without chords.
    EXPECT_TRUE(chordTake(choices, 2, 100.0).chords.empty());
}

TEST_F(MidiFileTest, TheMusicFolderIsTheOneTheUserDirsFileNames) {
    // Home and config both point into the temporary directory, so the settings of whoever runs the
    // test play no part. The music folders named below are never created: musicFolder() gives a
    // path whether or not it exists.
    const test::ScopedVariable home("HOME", dir);
    const test::ScopedVariable config("XDG_CONFIG_HOME", dir + "/config");
    fs::create_directories(dir + "/config");
    EXPECT_EQ(musicFolder(), dir + "/Music");  // no file
    // Each text is the whole user-dirs.dirs file, paired with the folder it should give. The
    // second shows a commented line skipped, leading spaces accepted and the trailing slash
    // dropped. In the fourth, the last quote is escaped, so that value never closes and the valid
    // line before it stands.
    const std::vector<std::pair<std::string, std::string>> lines{
        {"XDG_MUSIC_DIR=\"$HOME/Musik\"\n", dir + "/Musik"},
        {"# XDG_MUSIC_DIR=\"/nowhere\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_MUSIC_DIR=\"/srv/my music/\"\n",
         "/srv/my music"},
        // Quotes and backslashes inside the value come escaped.
        {"XDG_MUSIC_DIR=\"$HOME/My \\\"Best\\\" \\\\ \\$Music\"\n", dir + "/My \"Best\" \\ $Music"},
        {"XDG_MUSIC_DIR=\"$HOME/Musik\"\nXDG_MUSIC_DIR=\"$HOME/unclosed\\\"\n", dir + "/Musik"},
        {"XDG_MUSIC_DIR=Music\n", dir + "/Music"},  // neither absolute nor $HOME: not taken
    };
    for (const auto& [text, folder] : lines) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before musicFolder() reads it. Opening truncates, so nothing of the previous text
        // remains.
        std::ofstream(dir + "/config/user-dirs.dirs") << text;
        EXPECT_EQ(musicFolder(), folder) << text;
    }
    // The last text is still in place, and its value isn't taken, so this builds on the fallback
    // $HOME/Music.
    EXPECT_EQ(exportFolder(), dir + "/Music/vela.blocks");
    const test::ScopedVariable cache("XDG_CACHE_HOME", dir + "/cache");
    EXPECT_EQ(dragFolder(), dir + "/cache/vela.blocks/drag");
}

TEST_F(MidiFileTest, NumberedFilesNeverReplaceOne) {
    // Neither `a` nor `b` exists yet, so the first write has to create both levels.
    const std::string folder = dir + "/a/b";
    const FileWrite first = writeNumberedFile(folder, "progression", {1, 2, 3});
    ASSERT_TRUE(first.written) << first.reason;
    EXPECT_EQ(first.path, folder + "/progression-001.mid");
    // Number 002 is taken by a file the writer didn't make, so the next write has to move on to
    // 003. Its 14 bytes are checked afterwards to show it was left alone.
    std::ofstream(folder + "/progression-002.mid") << "someone else's";
    const FileWrite next = writeNumberedFile(folder, "progression", {4});
    ASSERT_TRUE(next.written) << next.reason;
    EXPECT_EQ(next.path, folder + "/progression-003.mid");
    EXPECT_EQ(fs::file_size(first.path), 3u);
    EXPECT_EQ(fs::file_size(folder + "/progression-002.mid"), 14u);
    // No temporary left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);

    // A folder no one may write in (also not root): the reason, and no file.
    const FileWrite refused = writeNumberedFile("/proc/vela.blocks", "progression", {1});
    EXPECT_FALSE(refused.written);
    EXPECT_NE(refused.reason.find("/proc/vela.blocks"), std::string::npos) << refused.reason;
}

// A file replaced through a link: the file the link names takes the bytes, the link stays.
TEST_F(MidiFileTest, AReplacedFileKeepsTheLinkToIt) {
    fs::create_directories(dir + "/songs");
    std::ofstream(dir + "/songs/take.mid") << "old";
    // The target is relative, so it is resolved from the link's own folder and not from the
    // working directory.
    fs::create_symlink("songs/take.mid", dir + "/current.mid");
    const FileWrite written = replaceFile(dir + "/current.mid", {1, 2, 3, 4});
    ASSERT_TRUE(written.written) << written.reason;
    EXPECT_TRUE(fs::is_symlink(dir + "/current.mid"));
    EXPECT_EQ(fs::file_size(dir + "/songs/take.mid"), 4u);
    // One entry means that nothing temporary stays beside the target, the folder where the bytes
    // ended up.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/songs"), fs::directory_iterator()), 1);
}

TEST_F(MidiFileTest, ALabelBecomesAFileName) {
    // A slash and a line break each become an underscore, while #, brackets and digits stay. A
    // label of just dots and slashes, or an empty one, gives no usable name and falls back to
    // "chord".
    for (const auto& [label, stem] : std::vector<std::pair<std::string, std::string>>{{"Cmaj7", "Cmaj7"},
                                                                                      {"F#m7(b5)", "F#m7(b5)"},
                                                                                      {"G/B\nsus4", "G_B_sus4"},
                                                                                      {"../..", "chord"},
                                                                                      {"", "chord"}})
        EXPECT_EQ(fileStemOf(label), stem) << label;
}

}  // namespace
}  // namespace vl
