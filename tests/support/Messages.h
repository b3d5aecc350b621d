// Messages built the way the controller builds them, sent straight to a
// connection point.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/common/HostMessage.h"
#include "processor/NoteMessages.h"
#include "processor/PlaySettings.h"
#include "vst3/vst/IConnectionPoint.h"

namespace vl::test {

inline MidiNote note(int pitch, int velocity = 100, int channel = 0) {
    MidiNote n;
    n.pitch = static_cast<std::uint8_t>(pitch);
    n.velocity = static_cast<std::uint8_t>(velocity);
    n.channel = static_cast<std::uint8_t>(channel);
    return n;
}

// A message with one binary attribute (none when `bytes` is null).
inline host::Ref<host::HostMessage> binaryMessage(const char* id, const char* attr,
                                                  const std::vector<std::uint8_t>* bytes) {
    auto message = host::Ref<host::HostMessage>::adopt(new host::HostMessage);
    message->setMessageID(id);
    if (bytes != nullptr)
        message->getAttributes()->setBinary(attr, bytes->data(), static_cast<Steinberg::uint32>(bytes->size()));
    return message;
}

inline Steinberg::tresult sendChord(Steinberg::Vst::IConnectionPoint& to, const std::vector<MidiNote>& notes) {
    const auto bytes = encodeEnvelope(notes);
    return to.notify(binaryMessage(kNoteMessageId, kNoteMessageAttr, &bytes).get());
}

inline host::Ref<host::HostMessage> playSettingsMessage(const PlaySettings& settings) {
    std::uint8_t bytes[kPlaySettingsSize];
    settings.encode(bytes);
    const std::vector<std::uint8_t> payload(bytes, bytes + kPlaySettingsSize);
    return binaryMessage(kPlaySettingsMessageId, kPlaySettingsMessageAttr, &payload);
}

inline Steinberg::tresult sendPlaySettings(Steinberg::Vst::IConnectionPoint& to, const PlaySettings& settings) {
    return to.notify(playSettingsMessage(settings).get());
}

inline Steinberg::tresult sendStop(Steinberg::Vst::IConnectionPoint& to) {
    const std::vector<std::uint8_t> one{0x5A};
    return to.notify(binaryMessage(kStopMessageId, kStopMessageAttr, &one).get());
}

}  // namespace vl::test
