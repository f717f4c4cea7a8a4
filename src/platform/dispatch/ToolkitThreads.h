#pragma once

namespace dispatch {

// Qt waits on the main thread for threads of its own that the system may refuse: its
// raster painting splits a large fill or scaling over Qt's global thread pool and waits
// for the pieces, and every D-Bus call waits on Qt's D-Bus thread. A refused thread never
// starts, and that wait never ends. Called once at launch, on the main thread, before
// anything is painted or asked on a bus: these threads are made now and kept for good,
// and the pool never asks for another, so painting and D-Bus go on whatever the system
// gives later. Throws std::system_error when the system refuses one now.
void keepToolkitThreads();

}  // namespace dispatch
