#pragma once

// The render library is static: its images are registered explicitly before first use. Safe to
// call any number of times.
void RegisterRenderResources();
