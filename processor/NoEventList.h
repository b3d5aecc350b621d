// The output of a block in which the host gave no event list: it takes no
// event, so whatever would have left is refused as a full list refuses it
// (a note-on does not sound; a note-off is owed to the next block).
#pragma once

#include "../vst3/vst/IEventList.h"

namespace vl {

// [any] Stateless, so one serves every instance; not reference counted.
// Defined out of sight of the processing code, which thus sees no list of
// its own among the host's.
Steinberg::Vst::IEventList& noEventList() noexcept;

}  // namespace vl
