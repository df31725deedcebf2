#pragma once

#include <cstddef>

// A test program linked with FailingOperatorNew.cpp gets an operator new (every form: plain,
// array, aligned, and those that answer null) that fails whenever this, defined by the test,
// says the allocation fails.
bool AllocationFailsNow(std::size_t size);
