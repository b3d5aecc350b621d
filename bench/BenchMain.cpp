#include "RatioReporter.h"
#include "processor/VSTProcessor.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    vl::bench::RatioReporter reporter(
        {
            // The event-heavy cases against the block copy, as they always
            // were, and against their floors, where their targets are.
            {"BM_ProcessNothingPending/manual_time", "BM_CopyStereoBlock/manual_time", 1.0},
            {"BM_ProcessPassThrough16/manual_time", "BM_CopyStereoBlock/manual_time", 0.0},
            {"BM_ProcessPassThrough16/manual_time", "BM_ProcessPassThrough16Floor/manual_time", 1.2, true},
            {"BM_ProcessChordChange8/manual_time", "BM_CopyStereoBlock/manual_time", 0.0},
            {"BM_ProcessChordChange8/manual_time", "BM_ProcessChordChange8Floor/manual_time", 1.5, true},
            {"BM_ProcessControllers64/manual_time", "BM_CopyStereoBlock/manual_time", 0.0},
            {"BM_ProcessControllers64/manual_time", "BM_ProcessControllers64Floor/manual_time", 1.3, true},
            {"BM_ProcessAutomation16/manual_time", "BM_ProcessPassThrough16/manual_time", 1.5},
            {"BM_ProcessStrumInFlight/manual_time", "BM_CopyStereoBlock/manual_time", 2.0},
            {"BM_ProcessKeys16Chords/manual_time", "BM_CopyStereoBlock/manual_time", 0.0},
            {"BM_ProcessKeys16Chords/manual_time", "BM_ProcessKeys16ChordsFloor/manual_time", 1.5, true},
            {"BM_ProcessFollowSpanBoundary/manual_time", "BM_ProcessChordChange8/manual_time", 1.5},
            {"BM_LoadDefaults", "BM_ParseDefaultDocuments", 0.0},
            {"BM_SelectNextScale", "BM_ParseNextScaleDocument", 0.0},
            {"BM_BuildChordNotesLargest", "BM_EightNotesByHand", 0.0},
            {"BM_BuildChordVoicingLead", "BM_BuildChordVoicingOff", 3.0},
            {"BM_SendNotesThroughHost", "BM_EightNotesByHand", 0.0},
            {"BM_BuildKeyTableChords", "BM_BuildChordNotesLargest", 0.0},
            {"BM_BuildScaleBlock", "BM_ParseMajorScaleDocument", 0.0},
            {"BM_DrawScaleBlockAndBar", "BM_ClearAndDisplayTexture", 0.0},
            {"BM_EditorRunFrame", "BM_ClearAndPresentEditorFrame", 4.0},
            {"BM_StateSaveAndRestore", "BM_ParseStateJsonAlone", 2.0},
        },
        {
            // An idle open editor sleeps: under 0.1 % of one core for the whole process.
            {"BM_EditorIdleCpu/120/iterations:1", "process_cpu_per_s", 0.001},
            {"BM_EditorIdleCpu/60/iterations:1", "process_cpu_per_s", 0.001},
        },
        {
            // Everything the audio thread works with (the sounding notes, the
            // strum queue, the key tables, the controller values) lives inside
            // the processor's instance, which allocates nothing more for it:
            // a session of a hundred instances stays small.
            {"audio-side state", "per instance", sizeof(vl::VSTProcessor), 64 * 1024},
        });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
