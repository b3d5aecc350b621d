// One connection to the X server held from before the editor opens until
// the process ends. An X server resets when its last client leaves, which
// renews every atom, while the editor's toolkit keeps the atoms it looked
// up for the life of the process; with this connection open, the window's
// own connection and the editor's can come and go safely.
#pragma once

typedef struct _XDisplay Display;

namespace vl::host {

class DisplayKeeper {
public:
    // [main] Opens a connection to the display named by the environment.
    DisplayKeeper();
    // [main] Closes it.
    ~DisplayKeeper();
    DisplayKeeper(const DisplayKeeper&) = delete;
    DisplayKeeper& operator=(const DisplayKeeper&) = delete;

    bool ok() const noexcept { return connection != nullptr; }

private:
    Display* connection = nullptr;
};

}  // namespace vl::host
