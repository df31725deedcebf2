/*
 * Defines the one shared pointer, which is null before any constructor runs.
 */
#include "kit/IGlobalData.h"

IGlobalData* gpGlobalData = nullptr;
