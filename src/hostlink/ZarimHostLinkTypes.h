#pragma once

#include "core/ZarimApiRecords.h"
#include "core/ZarimDllTypes.h"

#include <string>

// Argument types of the request signals: each points at a local of the decoder that lives
// until the reply is built.
typedef eDllReturn* RETVAL_PTR;
typedef std::string* STDSTR_PTR;
typedef bool* BOOL_PTR;
typedef float* FLOAT_PTR;
