// The start-up and shut-down steps that every program shares around a device
// surface: putting the engine's views on the surface, and taking the engine
// down again in the order it expects. ApplicationHost (a program's main())
// and the tests' headless application are built on them; applications use
// ApplicationHost, not these.
//
// Main thread only.
#pragma once

namespace kite {

namespace device {
class RunLoop;
class Surface;
} // namespace device

class GLViewImpl;

namespace shell {

// Start-up as the platform shell does it: asks the running application (if
// any) for its GL context attributes, fixes the view formats from them, makes
// a surface view over the whole `surface` and attaches it to `loop` (which
// makes the view the loop's input handler; the attachment retains the view),
// wraps it in a GLViewImpl, hands that to the director (which retains it; the
// director is created if needed) and lays the view out once.
// Returns the GL view, valid while the director holds it, or null with a log
// line (nothing is left attached then). `surface` must outlive the views.
GLViewImpl* attachGLView(device::Surface& surface, device::RunLoop& loop);

// Shut-down with the surface's context current (when a surface is given):
// drains the current autorelease pool, purges the director (its GL view ends
// and detaches the surface view), drains again, destroys the frame driver and
// resets `loop`. A director that something asked for while being drained is
// purged as well, so none is left. The surface itself stays with its owner,
// who destroys it afterwards.
void shutDownEngine(device::Surface* surface, device::RunLoop& loop);

} // namespace shell
} // namespace kite
