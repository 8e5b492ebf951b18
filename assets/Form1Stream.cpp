/*
 * Pairs the linked byte array with its size, copying nothing.
 */
#include "assets/Form1Stream.h"

extern const unsigned char kForm1Stream[];
extern const unsigned long kForm1StreamSize;

std::span<const uint8_t> Form1Stream() { return {kForm1Stream, kForm1StreamSize}; }
