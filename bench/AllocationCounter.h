#pragma once
// Counts heap allocations made through operator new in this program.
#include <cstdint>

uint64_t HeapAllocationCount();
