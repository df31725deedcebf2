#pragma once

// The kit lives in a static library: the images of its list box, combo box and drag button are
// registered explicitly before first use. Safe to call any number of times.
void RegisterKit3Resources();
