// The editor's blocks: building a scale block against parsing its scale
// document, and one full draw of the grid and the saved chord bar (eight
// chords) into a texture of the default editor size against a frame that
// only clears and displays. glFinish makes the software renderer finish the
// frame inside the measured time.
#include <benchmark/benchmark.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/OpenGL.hpp>

#include "FrameCounters.h"
#include "blocks/EditorContext.h"
#include "blocks/ScaleBlock.h"
#include "config/JsonConfigLoader.h"
#include "controller/VSTStateContext.h"
#include "gui/VSTPluginScene.h"

namespace vl::bench {
namespace {

void BM_ParseMajorScaleDocument(benchmark::State& state) {
    const DocumentText& major = compiledInDocuments().scales[0];
    for (auto _ : state) benchmark::DoNotOptimize(JsonConfigLoader::parse(major.text, major.size));
}

void BM_BuildScaleBlock(benchmark::State& state) {
    sf::RenderTexture target;  // glyphs are rendered into textures: a GL context must exist
    if (!target.create(64, 64)) return state.SkipWithError("no OpenGL context (no X display?)");
    VSTStateContext plugin;
    EditorContext context(plugin);
    for (auto _ : state) {
        ScaleBlock block(context);
        benchmark::DoNotOptimize(&block);
    }
}

struct Frame {
    sf::RenderTexture target;
    VSTStateContext context;
    std::unique_ptr<VSTPluginScene> scene;

    bool create() {
        if (!target.create(1280, 768)) return false;
        context.getCameraState().view.setSize(1280, 768);
        scene = std::make_unique<VSTPluginScene>(context);
        scene->init(target);
        for (int i = 0; i < 8; ++i) context.getChoices().addSavedChord("Cmaj:" + std::to_string(i), {});
        return true;
    }
    void clearAndDisplay() {
        target.clear(sf::Color(32, 32, 32));
        target.display();
        glFinish();
    }
    void drawScene() {
        scene->update(target, sf::Time::Zero);
        target.clear(sf::Color(32, 32, 32));
        scene->draw(target);
        target.display();
        glFinish();
    }
};

void BM_ClearAndDisplayTexture(benchmark::State& state) {
    Frame frame;
    if (!frame.create()) return state.SkipWithError("no OpenGL context (no X display?)");
    for (auto _ : state) frame.clearAndDisplay();
}

void BM_DrawScaleBlockAndBar(benchmark::State& state) {
    Frame frame;
    if (!frame.create()) return state.SkipWithError("no OpenGL context (no X display?)");
    frame.drawScene();  // the first frame builds the bar and the glyph pages
    measureFrames(state, [&] { frame.drawScene(); });
}

BENCHMARK(BM_ParseMajorScaleDocument)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildScaleBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearAndDisplayTexture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawScaleBlockAndBar)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vl::bench
