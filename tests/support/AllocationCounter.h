#pragma once
// Counts the heap allocations of the program that links AllocationCounter.cpp, which replaces the
// global operator new for the whole program (so it goes into its own test program).
#include <cstdint>

uint64_t HeapAllocationCount();
