#pragma once

#include <cstddef>

// A test program linked with FailingOperatorNew.cpp gets an operator new that throws
// std::bad_alloc whenever this, defined by the test, says the allocation fails.
bool AllocationFailsNow(std::size_t size);
