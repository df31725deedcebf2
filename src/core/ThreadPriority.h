#pragma once

// Runs the calling thread ten nice steps below where it started (19 at most), so that its
// background work gives way to the program's interactive work. A thread may not raise its
// priority again.
void LowerThreadPriority();
