// The progression out of the editor as MIDI files: the E key's file in the
// music folder, read back by python3-mido, and what the status column says.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "blocks/ScaleBlock.h"
#include "support/EditorFixture.h"
#include "support/MidiFileReader.h"

// X11 after SFML (through the view's header).
#include <X11/keysym.h>

#include "hosts/common/XTestInput.h"

namespace vl::test {
namespace {

namespace fs = std::filesystem;
using namespace Steinberg;
using host::Ref;

// An environment variable set for one test and put back after it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name(name) {
        if (const char* old = std::getenv(name)) saved = old, had = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() { had ? ::setenv(name, saved.c_str(), 1) : ::unsetenv(name); }

private:
    const char* name;
    std::string saved;
    bool had = false;
};

std::string makeTemporaryFolder() {
    char name[] = "/tmp/vela-export-XXXXXX";
    return ::mkdtemp(name) != nullptr ? name : "";
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class EditorExportTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(input.ok()) << "no XTest on the display";
        ASSERT_FALSE(home.empty());
        // The music folder as the user's directories file names it.
        fs::create_directories(home + "/config");
        std::ofstream(home + "/config/user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Songs\"\n";
    }
    void TearDown() override {
        fs::remove_all(home);
        EditorTest::TearDown();
    }
    MidiNote note(int pitch, int velocity) {
        MidiNote n;
        n.pitch = static_cast<std::uint8_t>(pitch);
        n.velocity = static_cast<std::uint8_t>(velocity);
        return n;
    }
    // Opens the editor and waits for its first frames.
    LinuxX11TimerView* open(IPlugView* view) {
        EXPECT_TRUE(window->attach(view));
        EXPECT_TRUE(runFrames(2));
        return viewObject(view);
    }
    void pressE(LinuxX11TimerView* view) {
        input.moveTo(view->childWindow(), 600, 300);
        input.tap(XK_e);
        loop->runFor(60ms);
    }
    std::string exportRow(IPlugView* view) {
        return sceneOf(view)->scaleBlock()->statusText(ScaleBlock::kExportRow).getString().toAnsiString();
    }

    std::string home = makeTemporaryFolder();
    ScopedVariable homeVariable{"HOME", home};
    ScopedVariable configVariable{"XDG_CONFIG_HOME", home + "/config"};
    host::XTestInput input;
};

TEST_F(EditorExportTest, EWritesANewFileEachTimeAndNamesIt) {
    ChoiceModel& choices = context().getChoices();
    ASSERT_TRUE(choices.addSavedChord("Am", {note(57, 99), note(60, 88), note(64, 77)}));
    ASSERT_TRUE(choices.addSavedChord("F", {note(53, 66), note(57, 55), note(60, 44)}));
    ASSERT_TRUE(choices.setStrumMs(50));
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = open(view.get());
    const fs::path folder = home + "/Songs/vela.blocks";

    pressE(object);
    ASSERT_EQ(filesIn(folder), std::vector<std::string>{"progression-001.mid"});
    EXPECT_EQ(exportRow(view.get()), "progression-001.mid [e]");
    const ReadMidiFile file = readMidiFile(folder / "progression-001.mid");
    ASSERT_EQ(file.error, "");
    // 50 ms at 120 BPM is 48 ticks a note, upwards; four beats a chord.
    const std::vector<ReadNote> expected{{0, true, 0, 57, 99},    {48, true, 0, 60, 88},   {96, true, 0, 64, 77},
                                         {1920, false, 0, 57, 0}, {1920, false, 0, 60, 0}, {1920, false, 0, 64, 0},
                                         {1920, true, 0, 53, 66}, {1968, true, 0, 57, 55}, {2016, true, 0, 60, 44},
                                         {3840, false, 0, 53, 0}, {3840, false, 0, 57, 0}, {3840, false, 0, 60, 0}};
    EXPECT_EQ(file.notes, expected);

    // A second press: a second file beside the first, which stays as it was.
    const auto firstSize = fs::file_size(folder / "progression-001.mid");
    pressE(object);
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"progression-001.mid", "progression-002.mid"}));
    EXPECT_EQ(exportRow(view.get()), "progression-002.mid [e]");
    EXPECT_EQ(fs::file_size(folder / "progression-001.mid"), firstSize);
    EXPECT_EQ(readMidiFile(folder / "progression-002.mid").notes, expected);

    // The row goes after its few seconds, with no input to draw a frame for.
    const std::uint64_t drawn = object->sceneDriver().framesDrawn();
    EXPECT_TRUE(loop->runUntil([&] { return exportRow(view.get()).empty(); },
                               ScaleBlock::kExportMessageTime + std::chrono::seconds(2)));
    EXPECT_GT(object->sceneDriver().framesDrawn(), drawn);
    window->remove();
}

TEST_F(EditorExportTest, NothingToWriteOrNowhereToWriteItSaysWhy) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = open(view.get());
    pressE(object);
    EXPECT_EQ(exportRow(view.get()), "no chords to export [e]");
    EXPECT_FALSE(fs::exists(home + "/Songs"));

    // A music folder no one may write in, also not root.
    std::ofstream(home + "/config/user-dirs.dirs") << "XDG_MUSIC_DIR=\"/proc\"\n";
    ASSERT_TRUE(context().getChoices().addSavedChord("C", {note(60, 100)}));
    pressE(object);
    EXPECT_EQ(exportRow(view.get()), "folder not writable [e]");
    EXPECT_FALSE(fs::exists("/proc/vela.blocks"));
    window->remove();
}

}  // namespace
}  // namespace vl::test
