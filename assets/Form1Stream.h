#pragma once
// The clock window's form stream, linked into native programs (Windows programs carry it as the
// RCDATA resource "TFORM1").
#include <cstdint>
#include <span>

std::span<const uint8_t> Form1Stream();
